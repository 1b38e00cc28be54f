// Service page 3 on the fake USB head: the instrument number with its baud
// code, the cooler, the information texts.
#include <QLineEdit>

#include "Debug3.h"
#include "fake_head.h"
#include "pages_fixture.h"
#include "platform/profile.h"

namespace {

// Drives CDebug3 through its control ids against a fake head whose identity bytes, cooler flag and
// failure switch the tests read or set directly. The fixture sets the head up on the engine before
// a test builds its page. A click travels from the page to the head or the engine, and the checks
// look at both ends: fields and collected messages on one side, stored bytes and engine members on
// the other. Head, engine and m_messages keep their state through a test, so later steps build on
// earlier ones.
class Debug3Test : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        head.SetUp(*env.eng);
    }
    void TearDown() override {
        // The head was set up on the engine that the base fixture provides, so it goes first, in
        // the reverse order of SetUp.
        head.TearDown();
        PageTest::TearDown();
    }
    FakeHeadEnv head;
};

}  // namespace

TEST_F(Debug3Test, WritesSevenCharactersWithTheBaudCode) {
    CDebug3 page(*env.eng);
    EXPECT_EQ(FieldText(page, "1052"), "0910001");
    EXPECT_EQ(Child<QComboBox>(page, "1161")->currentIndex(), 5);
    // A value other than the one code 5 stands for, so the 115200 checked below can only come from
    // the write.
    env.eng->m_iBaudRate = 9600;
    Click(page, "1051");
    // The eighth byte is the combo box index as a raw 5, not the digit '5', and no zero ends the
    // text.
    const uint8_t want[8] = {'0', '9', '1', '0', '0', '0', '1', 5};
    EXPECT_EQ(std::vector<uint8_t>(head.head->identity, head.head->identity + 8), std::vector<uint8_t>(want, want + 8));
    EXPECT_EQ(env.eng->m_iBaudRate, 115200);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "0910001");
    EXPECT_EQ(m_messages[1], "序列号修改成功!  ");

    // Another length, or a character the head cannot show, never reaches the head.
    m_messages.clear();
    // Index 2 differs from the stored 5, so a refused write that still got through would show in
    // the eighth byte or in m_iBaudRate.
    Pick(page, "1161", 2);
    // Six characters, eight, and seven with a tab inside: the last has the right length and fails
    // only on its character.
    for (const char* text : {"091000", "09100012", "0910\t01"}) {
        Type(page, "1052", text);
        Click(page, "1051");
    }
    EXPECT_EQ(std::vector<uint8_t>(head.head->identity, head.head->identity + 8), std::vector<uint8_t>(want, want + 8));
    EXPECT_EQ(env.eng->m_iBaudRate, 115200);
    EXPECT_EQ(Count("The instrument number must be 7 characters (letters, digits or signs)!"), 3);
}

TEST_F(Debug3Test, ReadShowsTheNumberBytesOnly) {
    CDebug3 page(*env.eng);
    const uint8_t rec[8] = {'A', 'B', 'C', '1', '2', '3', '4', 2};
    std::copy(rec, rec + 8, head.head->identity);
    Click(page, "1053");
    EXPECT_EQ(FieldText(page, "1052"), "ABC1234");
    EXPECT_EQ(m_messages.front(), "ABC1234");
    EXPECT_EQ(m_messages.back(), "序列号读取成功!  ");
    // A zero byte ends the number early, so the Z bytes behind it stay out of the field.
    const uint8_t shortRec[8] = {'X', 'Y', 0, 'Z', 'Z', 'Z', 'Z', 5};
    std::copy(shortRec, shortRec + 8, head.head->identity);
    Click(page, "1053");
    EXPECT_EQ(FieldText(page, "1052"), "XY");
    auto* read = Child<QComboBox>(page, "1160");
    ASSERT_EQ(read->count(), 2);
    EXPECT_EQ(read->itemText(0), "XY") << "the latest read at the top";
    EXPECT_EQ(read->itemText(1), "ABC1234");

    // A failed read empties the field instead of leaving XY there, and adds nothing to the list of
    // reads.
    head.head->failVendor = true;
    m_messages.clear();
    Click(page, "1053");
    EXPECT_EQ(FieldText(page, "1052"), "");
    EXPECT_EQ(m_messages.back(), "序列号读取失败!  ");
    EXPECT_EQ(read->count(), 2);
}

TEST_F(Debug3Test, CoolerAndInformationTexts) {
    CDebug3 page(*env.eng);
    Click(page, "1060");
    EXPECT_TRUE(head.head->cooler);
    EXPECT_EQ(m_messages.back(), "制冷已打开!  ");
    Click(page, "1061");
    EXPECT_FALSE(head.head->cooler);
    EXPECT_EQ(m_messages.back(), "制冷已关闭!  ");
    EXPECT_EQ(env.eng->m_bCoolOn, 1) << "the engine's remembered state is not the page's";

    EXPECT_EQ(FieldText(page, "1062"), QString::fromStdString(env.eng->m_strSN));
    Type(page, "1062", "0910002");
    Type(page, "1063", "VER 9");
    Click(page, "1213");
    EXPECT_EQ(env.eng->m_strSN, "0910002");
    EXPECT_EQ(env.eng->m_strVer, "VER 9");
    EXPECT_EQ(env.eng->m_strDriver, "ORVA2000_vis USB DRIVER V3.00");
    // Opened afresh, so the version comes from what the click stored and not from the engine's
    // member.
    platform::Profile p = OpenAppProfile();
    EXPECT_EQ(p.GetString("Debug3_A", "SoftVer", ""), "VER 9");
    // A calibration file saved afterwards carries the texts.
    ASSERT_EQ(env.eng->SaveGainCal(env.eng->m_strSN), 1);
    EXPECT_NE(env.Read("cal/FluxK.dat").find("SN.:0910002\r\nVER:VER 9\r\n"), std::string::npos);

    // Changed behind the page, the coefficient shows once OnSetActive has run. 0.375 is exact in
    // binary, so its text has no rounding tail.
    env.eng->m_dWLCoef[1] = 0.375;
    page.OnSetActive();
    EXPECT_EQ(FieldText(page, "1055"), "0.375");
}

TEST_F(Debug3Test, Screenshots) {
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CDebug3 page(*env.eng);
        ExpectNothingCut(page, english ? "page 3 en" : "page 3 zh");
        // The coefficients and the calibration file's texts show whole.
        for (const char* id : {"1054", "1055", "1056", "1057", "1062", "1063", "1064", "1065"}) {
            QLineEdit* e = Child<QLineEdit>(page, id);
            EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), e->width() - 8) << id << " " << english;
        }
        Shot(page, std::string("CDebug3_") + (english ? "en" : "zh") + ".png");
    }
}
