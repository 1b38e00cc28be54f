// Service page 5 on the fake USB head: zeros and readings of the four ranges
// at known inputs, the ratios with their refusals, and "Cal\FluxK.dat".
#include "Debug5.h"
#include "fake_head.h"
#include "pages_fixture.h"

namespace {

// Takes CDebug5 through a whole gain calibration: zeros, lit readings, inputs, ratios, save.
// Measure does the first two for all four ranges, and the ratios are then built from each reading
// less its zero, divided by the typed input. The tests follow the results from the fields into the
// engine and the saved file, and check that a refused ratio changes neither of these.
class Debug5Test : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        head.SetUp(*env.eng);
    }
    void TearDown() override {
        head.TearDown();
        PageTest::TearDown();
    }
    // Zeros with the light off, then the readings at the inputs.
    void Measure(CDebug5& page, const int zeros[4], const int lit[4]) {
        head.Photometer(zeros[0], zeros[1], zeros[2], zeros[3]);
        for (int r = 0; r < 4; ++r) {
            // The fake head holds values for all four ranges at once; the combo box decides which
            // one the next click reads.
            Pick(page, "1226", r);
            Click(page, "1206");
        }
        // Loaded only after all four zeros are taken, or a later zero would be read with the light
        // on.
        head.Photometer(lit[0], lit[1], lit[2], lit[3]);
        for (int r = 0; r < 4; ++r) {
            Pick(page, "1226", r);
            Click(page, "1229");
        }
    }
    FakeHeadEnv head;
};

}  // namespace

TEST_F(Debug5Test, RatiosFromKnownInputsAndTheFileThroughTheEngine) {
    CDebug5 page(*env.eng);
    // The zeros differ, so a mixed-up range or a forgotten subtraction shows. Less their zeros,
    // the lit values are 10000, 1000, 1000 and 2000.
    const int zeros[4] = {100, 200, 300, 400};
    const int lit[4] = {10100, 1200, 1300, 2400};
    Measure(page, zeros, lit);
    EXPECT_EQ(FieldText(page, "1233"), "400");
    EXPECT_EQ(FieldText(page, "1091"), "2400");
    // Divided by inputs of 1, 1, 2 and 2 the readings become 10000, 1000, 500 and 1000, and each
    // ratio is one of these over the next: 10, 2 and 0.5.
    Type(page, "1307", "1");
    Type(page, "1187", "1");
    Type(page, "1188", "2");
    Type(page, "1306", "2");
    Click(page, "1047");
    EXPECT_EQ(FieldText(page, "1222"), "10.000000");  // 10000 x 1 / (1000 x 1)
    EXPECT_EQ(FieldText(page, "1223"), "2.000000");   // 1000 x 2 / (1000 x 1)
    EXPECT_EQ(FieldText(page, "1224"), "0.500000");   // 1000 x 2 / (2000 x 2)

    env.eng->m_fCorrectAD = 2222.0f;
    env.eng->m_strVer = "V";
    // The %s would be replaced or misread if the number were ever used as a format string.
    Type(page, "1074", "SN%s 7");
    Click(page, "1098");
    EXPECT_EQ(m_messages.back(), "Save succeed!");
    EXPECT_EQ(env.eng->m_fZero[3], 400.0f);
    EXPECT_EQ(env.eng->m_fK34, 0.5f);
    const std::vector<std::string> lines = env.Lines("cal/FluxK.dat");
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[4], "K12: 10.000000");
    EXPECT_EQ(lines[8], "correct:AD=2222.000000  k=0.000000") << "the correction line is kept";
    EXPECT_EQ(lines[11], "SN.:SN%s 7") << "the number exactly as typed";
    EXPECT_EQ(lines[12], "VER:V");
}

TEST_F(Debug5Test, ZeroDenominatorIsRefusedAndNeverWritten) {
    CDebug5 page(*env.eng);
    const int zeros[4] = {100, 200, 300, 400};
    // Less the zeros this is 1000, 0, 1000 and 1000, so K12 would be 1000 / 0.
    const int lit[4] = {1100, 200, 1300, 1400};  // range 2 reads its zero
    Measure(page, zeros, lit);
    for (const char* id : {"1307", "1187", "1188", "1306"}) Type(page, id, "1");
    Click(page, "1047");
    EXPECT_EQ(m_messages.back(), "K12: the denominator is 0; the ratio was not taken.\n");
    // Three decimals mark the text the page opened with; a calculated ratio is shown with six.
    EXPECT_EQ(FieldText(page, "1222"), "10.000") << "the refused ratio keeps its field";
    EXPECT_EQ(FieldText(page, "1223"), "1.000000") << "range 2 at its zero: K23 is 1";
    EXPECT_EQ(FieldText(page, "1224"), "1.000000");

    const std::string before = env.Read("cal/FluxK.dat");
    // The save checks the fields as they stand, so a 0 typed by hand is refused too, and the file
    // and the engine keep their values.
    Type(page, "1222", "0.000");
    Click(page, "1098");
    EXPECT_EQ(m_messages.back(), "K12: a ratio must be a number above 0; nothing was saved.");
    EXPECT_EQ(env.Read("cal/FluxK.dat"), before);
    EXPECT_EQ(env.eng->m_fK12, 10.0f);
}

TEST_F(Debug5Test, Screenshots) {
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CDebug5 page(*env.eng);
        ExpectNothingCut(page, english ? "page 5 en" : "page 5 zh");
        Shot(page, std::string("CDebug5_") + (english ? "en" : "zh") + ".png");
    }
}
