// The head over USB, through the entry points, against the fake backend.
#include "FakeUsb.h"
#include "HeadDevice.h"
#include "OrvaBus.h"
#include "platform/message.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace orvabus;

namespace {

// Runs the library's entry points against a fake USB backend. Head() and State() outlive a single
// test, so SetUp puts back what an earlier test may have changed, and TearDown undoes what it
// installed.
struct OrvaUsb : ::testing::Test {
    void SetUp() override {
        usb::SetDefaultBackend(backend);
        Timing t;
        t.closePauseMs = 0;
        State().timing = t;
        ORVA_GetCommMode(1, "");
        int fs, px;
        // The last argument picks the message language: 1 gives the English texts expected below,
        // and MissingOrWrongDeviceIsReported passes 0 to get Chinese ones.
        ORVA_GetType(&fs, &px, 1);
        // Drops a head left open by an earlier test, so the first command has to open one from
        // this test's backend.
        Head().Close();
        Head().m_iFilterPos = 0;
        // The sink captures this, so TearDown must remove it before the fixture is destroyed.
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return 1;
        });
    }
    void TearDown() override {
        // Closes while the fake backend is still installed; the backend is detached only
        // afterwards.
        Head().Close();
        platform::SetMessageSink(nullptr);
        usb::SetDefaultBackend(nullptr);
        State().timing = Timing{};
    }
    // The backend and the test share the same object, so a test can change the head's data or make
    // it fail after it was added.
    std::shared_ptr<sim::FakeHead> AddHead() {
        auto h = std::make_shared<sim::FakeHead>();
        backend->Add(h);
        return h;
    }
    std::shared_ptr<sim::FakeUsbBackend> backend = std::make_shared<sim::FakeUsbBackend>();
    std::vector<std::string> messages;
};

}  // namespace

// The photometer is added first, so simply taking the first device found would fail here.
TEST_F(OrvaUsb, PicksTheHeadAmongTwoAndReadsItsVersion) {
    backend->Add(std::make_shared<sim::FakePhotometer>());
    AddHead();
    char version[16] = {};
    ASSERT_EQ(ORVA_GetDriverVer(version, sizeof version), 1);
    EXPECT_STREQ(version, "V2.15A");
    // Four bytes hold three characters and the terminator, so the version is cut to "V2." and the
    // call still succeeds.
    char tiny[4];
    ASSERT_EQ(ORVA_GetDriverVer(tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "V2.");
    EXPECT_TRUE(messages.empty());
}

// The photometer and temperature commands do not look at their request's
// outcome; a head that cannot be opened is still reported once per command.
TEST_F(OrvaUsb, ReadingsWithoutAHeadReportItOnce) {
    float v = 0;
    int ad = 0;
    EXPECT_EQ(ORVA_SamplePH(0, &v, 0), 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(ORVA_TestTMP(1, 3, &v, &ad), 0);
    EXPECT_EQ(messages.size(), 2u);
    // Now a device is present but it is the wrong one; each command again adds exactly one
    // message, 2 + 2 = 4.
    backend->Add(std::make_shared<sim::FakePhotometer>());
    EXPECT_EQ(ORVA_SamplePH(0, &v, 0), 0);
    EXPECT_EQ(ORVA_TestTMP(1, 3, &v, &ad), 0);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[3], "Error!");
}

TEST_F(OrvaUsb, MissingOrWrongDeviceIsReported) {
    EXPECT_EQ(ORVA_SetCool(1), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The Instrument not connect!");
    char v[8];
    EXPECT_EQ(ORVA_GetDriverVer(v, 8), 0);
    EXPECT_EQ(messages.size(), 1u) << "no message when not asked for";
    backend->Add(std::make_shared<sim::FakePhotometer>());
    EXPECT_EQ(ORVA_GetDriverVer(v, 8), 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Error!") << "a wrong device is always reported";
    int fs, px;
    // Switches the messages to Chinese; the same wrong device then gives the translated text.
    ORVA_GetType(&fs, &px, 0);
    EXPECT_EQ(ORVA_SetCool(1), 0);
    EXPECT_EQ(messages.back(), "设备类型错误!");
}

TEST_F(OrvaUsb, SampleReturnsLightMinusDark) {
    auto head = AddHead();
    std::vector<float> pixels(1024, -1.0f);
    int sat = -1;
    ASSERT_EQ(ORVA_Sample(0, 1, 2, 3, pixels.data(), &sat), 1);
    EXPECT_EQ(sat, 0);
    for (int j = 0; j < 1024; ++j) {
        // Each pair is dark, then light. Pixel 0 comes from pair 10 and pixel 1023 from pair 1033;
        // the pairs around them are not returned as pixels.
        const auto p = head->pair(10 + j);
        ASSERT_EQ(pixels[j], float(p.second) - float(p.first)) << j;
    }
    const auto reqs = head->Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].bmRequestType, 0x40);
    EXPECT_EQ(reqs[0].request, 0xB5);
    EXPECT_EQ(reqs[0].value, 5) << "integration time raised to 5";
    EXPECT_EQ(reqs[0].index, 1 * 256 + 2);
    EXPECT_EQ(reqs[1].request, 0xB6);
    // The index counts words: 1044 pairs of two words, so pairs run from 0 to 1043.
    EXPECT_EQ(reqs[1].index, 2088);
    float ph = 0;
    ORVA_GetLastPhAD(&ph);
    EXPECT_EQ(ph, float(head->pair(0).first)) << "word 0 of the exposure";
}

// Pairs 5 to 1039 count for saturation, both ends included, which is wider than the pairs 10 to
// 1033 returned as pixels. The cases sit on each edge and just outside it.
TEST_F(OrvaUsb, SaturationWindow) {
    auto head = AddHead();
    struct Case {
        int pair;
        bool dark;
        int saturated;
    } cases[] = {{4, false, 0}, {1040, false, 0}, {5, false, 1}, {1039, false, 1}, {500, true, 1}, {1043, true, 0}};
    for (const auto& c : cases) {
        head->pair = [c](int i) {
            // A dark case fills both words, so light minus dark is 0 and the pixel alone would not
            // show the saturation.
            if (i == c.pair) return c.dark ? std::make_pair(uint16_t(65535), uint16_t(65535)) : std::make_pair(uint16_t(0), uint16_t(65535));
            return std::make_pair(uint16_t(10), uint16_t(20));
        };
        std::vector<float> pixels(1024);
        int sat = -1;
        ASSERT_EQ(ORVA_Sample(0, 0, 0, 10, pixels.data(), &sat), 1);
        EXPECT_EQ(sat, c.saturated) << "pair " << c.pair;
    }
}

TEST_F(OrvaUsb, FilterWheelRequests) {
    auto head = AddHead();
    ASSERT_EQ(ORVA_SeleColor(2, 1), 1);  // home
    ASSERT_EQ(ORVA_SeleColor(0, 0), 1);
    ASSERT_EQ(ORVA_SeleColor(3, 0), 1);
    ASSERT_EQ(ORVA_SeleColor(4, 0), 1);
    ASSERT_EQ(ORVA_SeleColor(4, 0), 1);
    const auto r = head->Requests();
    ASSERT_EQ(r.size(), 5u);
    // Moves are relative, 25 steps a filter and 200 a turn: 113 from home to filter 0, 3 * 25 = 75
    // to filter 3, 25 to filter 4. Asking for filter 4 again costs a full turn, not zero steps.
    const uint16_t want[] = {0x5501, 0x5100 + 113, 0x5100 + 75, 0x5100 + 25, 0x5100 + 200};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i].request, 0xB1);
        EXPECT_EQ(r[i].value, want[i]) << i;
        EXPECT_EQ(r[i].index, 128);
    }
    // The position wraps at 200: 113, 188, 213 - 200 = 13, and the full turn comes back to 13.
    EXPECT_EQ(Head().m_iFilterPos, 13);
}

TEST_F(OrvaUsb, IdentityRecord) {
    auto head = AddHead();
    char rec[8];
    // Byte 7 of the record is the baud code, and reading the record also updates State().baud. The
    // serial number has only the seven bytes before it.
    head->identity[7] = 9;
    ASSERT_EQ(ORVA_SN_Read(rec), 1);
    EXPECT_EQ(State().baud, 115200);
    head->identity[7] = 2;
    ASSERT_EQ(ORVA_SN_Read(rec), 1);
    EXPECT_EQ(State().baud, 9600);
    EXPECT_EQ(std::string(rec, 7), "SN00123");

    ASSERT_EQ(ORVA_SN_Write("AB12", 38400), 1);
    EXPECT_EQ(std::vector<uint8_t>(head->identity, head->identity + 8), (std::vector<uint8_t>{'A', 'B', '1', '2', 0, 0, 0, 4}));
    EXPECT_EQ(State().baud, 38400);
    // Both refusals must come before anything is sent, so the request count may not move.
    const size_t before = head->Requests().size();
    EXPECT_EQ(ORVA_SN_Write("ABCDEFGH", 9600), 0) << "would overwrite the baud code";
    EXPECT_EQ(ORVA_SN_Write("ABC", 57600), 0) << "a rate the head does not know";
    EXPECT_EQ(head->Requests().size(), before);
    head->stallBulk = true;
    EXPECT_EQ(ORVA_SN_Write("ABC", 9600), 0) << "a failed bulk write is a failure";
    EXPECT_EQ(State().baud, 38400);
}

TEST_F(OrvaUsb, TemperatureAndPhotometer) {
    auto head = AddHead();
    // Word 0 is set far off the others to show that it is left out of the average. Words 1 to 4
    // alternate 49152 and 49153, and the integer mean drops the half: 49152.
    head->tempWord = [](int i) { return uint16_t(i == 0 ? 60000 : (i % 2 ? 98304 / 2 : 98304 / 2 + 1)); };
    float t = 0;
    int ad = 0;
    ASSERT_EQ(ORVA_TestTMP(3, 4, &t, &ad), 1);
    EXPECT_EQ(head->Requests().back().index, 5) << "count + 1 words";
    EXPECT_EQ(ad, (49152 * 2 + 49153 * 2) / 4);
    EXPECT_EQ(ORVA_TestTMP(3, 0, &t, &ad), 0);
    // 305 readings need 306 words and still pass; 306 would need 307.
    EXPECT_EQ(ORVA_TestTMP(3, 305, &t, &ad), 1);
    EXPECT_EQ(ORVA_TestTMP(3, 306, &t, &ad), 0) << "more words than the head sends";
    float ph = 0;
    ASSERT_EQ(ORVA_SamplePH(0, &ph, 0), 1);
    // The sum of 501 to 510 is 5055; times 0.1 that is the mean, 505.5.
    EXPECT_FLOAT_EQ(ph, (501 + 510) * 10 / 2 * 0.1f);
    EXPECT_EQ(head->Requests().back().request, 0xB9);
    EXPECT_EQ(head->Requests().back().value, 1);
    // The request carries the channel plus one: 0 became 1 above, and 7 becomes 8.
    ORVA_SamplePH(7, &ph, 0);
    EXPECT_EQ(head->Requests().back().value, 8);
}

TEST_F(OrvaUsb, AFailedCommandLetsGoAndTheNextOpensAgain) {
    auto head = AddHead();
    ASSERT_EQ(ORVA_SetCool(1), 1);
    EXPECT_TRUE(head->cooler);
    // Only growth is checked later, so the test does not depend on how many opens one command
    // takes.
    const int opens = backend->opens;
    head->failVendor = true;
    EXPECT_EQ(ORVA_SetCool(0), 0);
    EXPECT_EQ(Head().m_iOpened, 0);
    head->failVendor = false;
    EXPECT_EQ(ORVA_SetCool(0), 1);
    EXPECT_GT(backend->opens, opens);
    EXPECT_FALSE(head->cooler);
}

TEST_F(OrvaUsb, FailedSampleLeavesZerosAndNeverHangs) {
    auto head = AddHead();
    State().timing.bulkReadMs = 300;
    // Non-zero start values, here and in sat, prove that the failed call itself writes the zeros.
    std::vector<float> pixels(1024, 5.0f);
    int sat = 1;
    head->stallBulk = true;
    EXPECT_EQ(ORVA_Sample(0, 0, 0, 10, pixels.data(), &sat), 0);
    EXPECT_EQ(pixels[0], 0.0f);
    EXPECT_EQ(pixels[1023], 0.0f);
    EXPECT_EQ(sat, 0);
    head->stallBulk = false;

    // Bulk transfers that never complete.
    head->pair = [](int) { return std::make_pair(uint16_t(1), uint16_t(2)); };
    // Opens the head while requests still complete, so the timed call below starts with an open
    // device.
    ASSERT_EQ(ORVA_SetCool(1), 1);
    head->neverComplete = true;
    // Vendor requests hang too; give them the same short limit.
    State().timing.controlMs = 300;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ORVA_Sample(0, 0, 0, 10, pixels.data(), &sat), 0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // Room for one 300 ms limit but not for two in a row: the call must give up after the first
    // request that hangs.
    EXPECT_LT(ms, 400);
    EXPECT_TRUE(messages.empty()) << "mode 0 fails silently";
}

TEST_F(OrvaUsb, TriggerWaitEndsWithItsMessage) {
    auto head = AddHead();
    State().timing.bulkReadMs = 100;
    State().timing.triggerMs = 350;
    ASSERT_EQ(ORVA_SetCool(1), 1);
    head->stallBulk = true;
    std::vector<float> pixels(1024);
    int sat;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ORVA_Sample(1, 0, 0, 10, pixels.data(), &sat), 0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, 1000);
    // Request 0 is SetCool's, so this is the first one of the triggered sample: 0xB7, where an
    // untriggered sample starts with 0xB5.
    EXPECT_EQ(head->Requests()[1].request, 0xB7);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "触发等待超时!");
}
