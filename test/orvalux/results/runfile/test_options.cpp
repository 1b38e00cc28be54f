/*
 * Pins the stored form of the options record, both as the file op.dat and as a record read from an
 * archive. OptionsBytes builds layouts A to G by hand, so reading is checked against bytes that
 * the class did not write itself. Reading a record also sets the global g_bPrintLogo, so the tests
 * that check it give it a known value first.
 */
#include "OptionData.h"

#include "grading_test_util.h"

#include <platform/archive.h>

namespace {
// An options record of layout letter v (0 = "OP_A") with every stored int
// field set to 7 and the step 2.5.
std::string OptionsBytes(char letter) {
    Bytes b;
    b.str(std::string("OP_") + letter);
    for (int i = 0; i < 21; ++i) b.i32(7);
    b.f32(2.5f);
    for (int i = 0; i < 4; ++i) b.i32(7);
    // Running totals, not fields per letter: F is the step that adds two. For G the size is 5 tag
    // bytes + 21 ints + the step + 4 ints + 7 fields = 5 + 33 * 4 = 137.
    const int extra[] = {0, 1, 2, 3, 4, 6, 7};  // fields added by B .. G
    b.raw(std::string(4 * extra[letter - 'A'], '\0'));
    return b.b;
}
}  // namespace

TEST(Options, OpDatIs137BytesOfTheNewestLayout) {
    ScratchDir dir;
    COptionData op;
    op.m_bShowColorCorrect = 1;
    op.m_fExportStep = 0.1f;
    ASSERT_EQ(op.Save(dir / "op.dat"), 1);
    const std::string bytes = ReadFileBytes(dir / "op.dat");
    ASSERT_EQ(bytes.size(), 137u);
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x04OP_G"));
    EXPECT_EQ(bytes.substr(5, 4), Bytes().i32(0).b);          // report diagram
    EXPECT_EQ(bytes.substr(5 + 21 * 4, 4), Bytes().f32(0.1f).b);  // export step after the 21 ints
    EXPECT_EQ(bytes.substr(133, 4), Bytes().i32(1).b);        // colour-correction column last

    COptionData back;
    // Cleared so that the 1 expected below can only come from the file.
    back.m_bShowColorCorrect = 0;
    ASSERT_EQ(back.Load(dir / "op.dat"), 1);
    EXPECT_EQ(back.m_bShowColorCorrect, 1);
    EXPECT_EQ(back.m_fExportStep, 0.1f);
    EXPECT_EQ(back.m_iSdcm2, 6);
}

TEST(Options, OlderLayoutsKeepOrResetTheFieldsTheyLack) {
    for (char letter = 'A'; letter <= 'G'; ++letter) {
        COptionData op;
        // 9 occurs neither in the bytes (7 and 0) nor as a reset value, so a 9 afterwards means
        // the field was left alone.
        op.m_bShowTestInfo = op.m_bShowRi = op.m_bShowPhosphor = op.m_bShowScotopic = 9;
        op.m_bShowdC = op.m_bShowRiList = op.m_bShowColorCorrect = 9;
        g_bPrintLogo = 3;
        const std::string bytes = OptionsBytes(letter);
        platform::ArchiveReader ar(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(op.Serialize(ar)) << letter;
        EXPECT_EQ(op.m_iSdcm1, 7);
        EXPECT_EQ(op.m_fExportStep, 2.5f);
        EXPECT_EQ(g_bPrintLogo, 7) << "the report's logo switch follows the options read";
        const int v = letter - 'A';
        EXPECT_EQ(op.m_bShowTestInfo, v >= 1 ? 0 : 9) << letter;
        EXPECT_EQ(op.m_bShowRi, v >= 2 ? 0 : 9) << letter;
        EXPECT_EQ(op.m_bShowPhosphor, v >= 3 ? 0 : 9) << letter;
        EXPECT_EQ(op.m_bShowScotopic, 0) << letter;  // absent: off
        EXPECT_EQ(op.m_bShowdC, v >= 5 ? 0 : 9) << letter;
        EXPECT_EQ(op.m_bShowRiList, v >= 5 ? 0 : 9) << letter;
        EXPECT_EQ(op.m_bShowColorCorrect, 0) << letter;  // absent: off
    }
}

TEST(Options, RefusedFilesLeaveEveryField) {
    ScratchDir dir;
    const std::string good = OptionsBytes('G');
    std::string newer = good;
    // Byte 0 is the length prefix, so the layout letter sits at index 4.
    newer[4] = 'H';  // a layout this program does not know
    const std::string cases[] = {"", newer, Bytes().str("OP_").b, good.substr(0, 136), good.substr(0, 40)};
    for (const std::string& bytes : cases) {
        WriteFileBytes(dir / "op.dat", bytes);
        COptionData op;
        op.m_bShowdC = 1;
        // The record holds 7 here; the 136-byte case breaks only in its last field, after the logo
        // value has gone by.
        g_bPrintLogo = 1;
        EXPECT_EQ(op.Load(dir / "op.dat"), 0) << bytes.size();
        EXPECT_EQ(op.m_bShowdC, 1);
        EXPECT_EQ(op.m_iSdcm1, 5);
        EXPECT_EQ(g_bPrintLogo, 1);
    }
    COptionData op;
    EXPECT_EQ(op.Load(dir / "missing.dat"), 0);
    EXPECT_EQ(op.Save(dir / "no/such/folder/op.dat"), 0);
}
