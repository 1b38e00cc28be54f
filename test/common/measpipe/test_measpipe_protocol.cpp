// Reading a request: which one it is, and the values of a sample request.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "measpipe/MeasPipe.h"
#include "measpipe/MeasPipeProtocol.h"
#include "scratch.h"

using namespace measpipe;

TEST(MeasPipeProtocol, FirstTwelveCharactersSelectTheRequest) {
    EXPECT_EQ(ClassifyRequest("[Sample    ] 0 250.0 0 0 0"), RequestKind::Sample);
    EXPECT_EQ(ClassifyRequest("[Sample    ]"), RequestKind::Sample);
    EXPECT_EQ(ClassifyRequest("[ReadData  ]"), RequestKind::ReadData);
    EXPECT_EQ(ClassifyRequest("[ReadData  ]xyz"), RequestKind::ReadData);
    EXPECT_EQ(ClassifyRequest("[ClearAll  ]"), RequestKind::ClearAll);
    EXPECT_EQ(ClassifyRequest("[ReadData ]"), RequestKind::Other);  // 11 characters
    EXPECT_EQ(ClassifyRequest("[Sample]    "), RequestKind::Other);
    EXPECT_EQ(ClassifyRequest("[sample    ]"), RequestKind::Other);
    EXPECT_EQ(ClassifyRequest(""), RequestKind::Other);
}

TEST(MeasPipeProtocol, SampleValuesReadLikeTheClientWritesThem) {
    GermanLocale comma;  // '.' is the decimal point whatever the locale says
    const SampleArgs previous{1, 40.0f, 7, 8, 9};
    struct Case {
        const char* text;
        SampleArgs expected;
    } cases[] = {
        {"[Sample    ] 0 250.0 0 0 0", {0, 250.0f, 0, 0, 0}},
        {"[Sample    ] 1 10.0 0 1 0", {1, 10.0f, 0, 1, 0}},
        {"[Sample    ] 0 12.5 3 4 5 6", {0, 12.5f, 3, 4, 5}},  // a sixth value is ignored
        {"[Sample    ] 0 12.5 3 4 101", {0, 12.5f, 3, 4, 0}},  // group out of range
        {"[Sample    ] 0 12.5 3 4 -1", {0, 12.5f, 3, 4, 0}},
        {"[Sample    ] 0 12.5 3 4 100", {0, 12.5f, 3, 4, 100}},
        {"[Sample    ]", {1, 40.0f, 7, 8, 0}},                // nothing: the previous values, group 0
        {"[Sample    ] ", {1, 40.0f, 7, 8, 0}},
        {"[Sample    ] 0", {0, 40.0f, 7, 8, 0}},              // the rest keep theirs
        {"[Sample    ] 0 x 1 1 1", {0, 40.0f, 7, 8, 0}},
        {"[Sample    ] 0 nan 1 1 1", {0, 40.0f, 7, 8, 0}},    // no time that is not a number
        {"[Sample    ] 0 -5 1 1 1", {0, 40.0f, 7, 8, 0}},
        {"[Sample    ] 0 1e40 1 1 1", {0, 40.0f, 7, 8, 0}},
        {"[Sample    ] 99999999999 1 1 1 1", {1, 40.0f, 7, 8, 0}},  // flag out of range
        {"[Sample    ] +0 +2.5e1 -2 3 4", {0, 25.0f, -2, 3, 4}},
        {"[Sample    ] 0 250,5 1 1 1", {0, 250.0f, 7, 8, 0}},  // a comma ends the number
        {"[Sample    ]x1\t20.0\n0 0 2", {1, 20.0f, 0, 0, 2}},   // any separator, any white space
        {"[Sample    ]1 20.0 0 0 2", {20, 0.0f, 0, 0, 2}},      // the character after the tag is skipped
    };
    for (const Case& c : cases) {
        SampleArgs a = ParseSampleArgs(c.text, previous);
        EXPECT_EQ(a.autoTime, c.expected.autoTime) << c.text;
        EXPECT_FLOAT_EQ(a.intTimeMs, c.expected.intTimeMs) << c.text;
        EXPECT_EQ(a.spare1, c.expected.spare1) << c.text;
        EXPECT_EQ(a.spare2, c.expected.spare2) << c.text;
        EXPECT_EQ(a.group, c.expected.group) << c.text;
    }
}

TEST(MeasPipeProtocol, WaitOfASampleRequest) {
    EXPECT_EQ(SampleWaitMs({1, 0.0f, 0, 0, 0}), 180000);
    EXPECT_EQ(SampleWaitMs({1, 5000.0f, 0, 0, 0}), 180000);
    EXPECT_EQ(SampleWaitMs({0, 250.0f, 0, 0, 0}), 10500);
    EXPECT_EQ(SampleWaitMs({0, 250.9f, 0, 0, 0}), 10500);  // whole milliseconds
    EXPECT_EQ(SampleWaitMs({0, 0.0f, 0, 0, 0}), 10000);
    EXPECT_EQ(SampleWaitMs({0, 3e38f, 0, 0, 0}), 2000000010000LL);  // bounded, no overflow
}
