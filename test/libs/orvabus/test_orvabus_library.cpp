// The built library: its entry points answer without any instrument.
#include "OrvaBus.h"

#include <gtest/gtest.h>

TEST(OrvaBusLibrary, TypeAndSettingsNeedNoHead) {
    int fullScale = 0, pixels = 0;
    EXPECT_EQ(ORVA_GetType(&fullScale, &pixels, 1), 1);
    EXPECT_EQ(fullScale, 65536);
    EXPECT_EQ(pixels, 1024);
    EXPECT_EQ(ORVA_GetCommMode(0, "/nonexistent/tty"), 1);
    EXPECT_EQ(ORVA_SetCommBaud(9600), 1);
    char rec[8];
    EXPECT_EQ(ORVA_SN_Read(rec), 0) << "serial line: no identity record";
    // Starting values of 3 and 1 let the checks below tell that a failed sample writes zeros to
    // both the pixels and the flag.
    std::vector<float> px(1024, 3.0f);
    int sat = 1;
    EXPECT_EQ(ORVA_Sample(0, 0, 0, 10, px.data(), &sat), 0) << "the port does not exist";
    EXPECT_EQ(px[0], 0.0f);
    EXPECT_EQ(sat, 0);
    // The -1 is replaced by 0: the call succeeds even though no exposure has delivered a value.
    float ph = -1;
    EXPECT_EQ(ORVA_GetLastPhAD(&ph), 1);
    EXPECT_EQ(ph, 0.0f);
    EXPECT_EQ(ORVA_TestTMP(1, 0, &ph, &sat), 0);
}
