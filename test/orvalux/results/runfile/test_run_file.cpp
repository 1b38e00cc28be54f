/*
 * Tests saving and loading whole run files: a list of results followed by the grading tables.
 * Measured makes results that survive reading unchanged, and SaveToString gives the bytes that the
 * tests compare, shorten or patch at known offsets. The rule behind most checks is all or nothing:
 * a refused load leaves the list and the logo global as they were, and a failed save leaves the
 * earlier file. Tests that change process-wide state, such as the program directory or the
 * file-size limit, put it back before they assert on the outcome.
 */
#include "RunFile.h"

#include "GradingGlobals.h"
#include "SpecDataList.h"
#include "record_bytes.h"
#include "sample_grading.h"

#include <platform/appdir.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

CSpecData Measured(int i) {
    CSpecData d;
    d.m_bElecValid = d.m_bPhValid = d.m_bSpecValid = d.m_bColorValid = 1;
    d.m_fU = 220.0f + static_cast<float>(i);
    d.m_fPh = 100.0f * static_cast<float>(i + 1);
    d.m_fx = 0.31f + 0.01f * static_cast<float>(i);
    d.m_fy = 0.33f;
    // Reading replaces u', v' by values derived from x, y, so the record needs matching ones to
    // compare equal after a round trip.
    const float den = -2.0f * d.m_fx + 12.0f * d.m_fy + 3.0f;
    d.m_fu = 4.0f * d.m_fx / den;
    d.m_fv = 9.0f * d.m_fy / den;
    d.m_fCCT = 6000.0f - 500.0f * static_cast<float>(i);
    d.m_fInterval = 0.1f;
    d.m_fSpect1 = 380.0f;
    d.m_fSpect2 = 780.0f;
    // 380 to 780 nm at 0.1 nm is 400 / 0.1 + 1 = 4001 points.
    d.m_arSpectrum.resize(4001);
    for (size_t k = 0; k < d.m_arSpectrum.size(); ++k)
        d.m_arSpectrum[k] = static_cast<float>((k * 7 + static_cast<size_t>(i)) % 1000) / 1000.0f;
    // The spectrum values stay within 0 to 0.999, below the limit of 1.0 applied on reading, and
    // differ with i: point 1 is 0.007 for i = 0 and 0.008 for i = 1.
    d.m_fAbsK = 1.5f;
    d.m_strModel = "型号-" + std::to_string(i);
    d.m_strNumber = "N-0000" + std::to_string(i);
    d.m_strRemark = std::string(300, 'r');  // a text past the one-byte length prefix
    d.m_strFilter = "Filter B";
    d.m_strColorCorrect = "Set " + std::to_string(i);
    d.m_fRi[3] = 55.5f;
    return d;
}

std::string SaveToString(const CSpecDataList& list, const ScratchDir& dir) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(SaveRunFile(dir / "tmp.orva", list));
    return ReadFileBytes(dir / "tmp.orva");
}

}  // namespace

TEST(RunFile, ThreeResultsRoundTripExactly) {
    ScratchDir dir;
    CSpecDataList list;
    FillGrading(list);
    for (int i = 0; i < 3; ++i) list.Add(Measured(i));
    ASSERT_TRUE(SaveRunFile(dir / "run.orva", list));
    const std::string first = ReadFileBytes(dir / "run.orva");
    // Each text is a length byte plus its characters: the list tag takes 9 bytes, type and count
    // 8, the element tag 14, so the first record begins at 31.
    EXPECT_EQ(first.substr(0, 9), std::string("\x08KMR410_B"));
    EXPECT_EQ(first.substr(9, 8), Bytes().i32(6).i32(3).b);
    EXPECT_EQ(first.substr(17, 14), std::string("\x0DKMR410_DATA_A"));
    EXPECT_EQ(first.substr(31, 12), std::string("\x0BORVA_2000_O"));

    CSpecDataList back;
    ASSERT_EQ(LoadRunFile(dir / "run.orva", back), RunFileStatus::Ok);
    EXPECT_EQ(back.m_iListType, 6);
    ASSERT_EQ(back.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CSpecData& a = list.GetAt(i)->m_Data;
        const CSpecData& b = back.GetAt(i)->m_Data;
        EXPECT_EQ(b.m_arSpectrum, a.m_arSpectrum);
        EXPECT_EQ(b.m_strModel, a.m_strModel);
        EXPECT_EQ(b.m_strRemark, a.m_strRemark);
        EXPECT_EQ(b.m_strColorCorrect, a.m_strColorCorrect);
        EXPECT_EQ(b.m_fRi[3], 55.5f);
        EXPECT_EQ(b.m_fCCT, a.m_fCCT);
        EXPECT_FLOAT_EQ(b.m_fu, a.m_fu);
    }
    EXPECT_EQ(back.m_Option.m_bShowdC, 1);
    EXPECT_EQ(back.m_Option.m_fExportStep, 5.0f);
    EXPECT_EQ(back.m_LevelTable.m_arLimit.size(), 1u);
    EXPECT_EQ(back.m_WhiteZones.m_arZone[0].m_strName, "Z");
    EXPECT_EQ(back.m_NewLEDClass.m_arChannel, std::vector<int>{22});
    // Saved again, the file is the same byte for byte.
    EXPECT_EQ(SaveToString(back, dir), first);
}

TEST(RunFile, OlderListWithoutClassSetKeepsTheOneInMemory) {
    ScratchDir dir;
    CSpecDataList src;
    src.Add(Measured(0));
    std::string bytes = SaveToString(src, dir);
    // A "KMR410_A" file ends after the white-light zones.
    bytes[8] = 'A';
    // src has no classes, so its class set is just the tag (15 bytes) and two zero counts: 23
    // bytes off the end.
    bytes.resize(bytes.size() - Bytes().str("CNewLEDClass_A").i32(0).i32(0).b.size());
    WriteFileBytes(dir / "old.orva", bytes);
    CSpecDataList list;
    // Gives the list a zone and a channel beforehand: the zone must give way to the file's empty
    // table, while the channel must stay because the file has no class set.
    FillGrading(list);
    ASSERT_EQ(LoadRunFile(dir / "old.orva", list), RunFileStatus::Ok);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.m_NewLEDClass.m_arChannel, std::vector<int>{22});
    EXPECT_TRUE(list.m_WhiteZones.m_arZone.empty());
}

TEST(RunFile, MalformedFilesChangeNothing) {
    ScratchDir dir;
    CSpecDataList one;
    one.Add(Measured(1));
    // A short spectrum keeps the cut loop quick and gives the count a known value to search for.
    one.GetAt(0)->m_Data.m_arSpectrum.resize(3);
    const std::string good = SaveToString(one, dir);
    const size_t recordAt = 31;
    const size_t optionsAt = good.find(std::string("\x04OP_G"));
    const size_t levelAt = good.find(std::string("\x07LEVEL A"));
    const size_t zonesAt = good.find(std::string("\x04WZ A"));
    // The literal is split because C is a hex digit and would otherwise be taken into the \x0E
    // escape.
    const size_t classAt = good.find(std::string("\x0E" "CNewLEDClass_A"));
    ASSERT_NE(classAt, std::string::npos);
    // The record's leading numbers end at byte 56, so starting at 100 keeps them out of the
    // search.
    const size_t countAt = good.find(Bytes().i32(3).b, recordAt + 100);  // the spectrum count
    // The model text follows the 12-byte tag and eleven 4-byte fields.
    const size_t modelAt = recordAt + 12 + 4 * 11;
    ASSERT_EQ(good.substr(modelAt, 7), std::string("\x06\xD0\xCD\xBA\xC5-1"));  // GBK on disk

    // Patches a fresh copy, so each case departs from the good file in one place. Offset 13 in the
    // cases is the result count: 9 tag bytes plus the 4-byte list type.
    auto with = [&](size_t at, size_t n, const std::string& bytes) {
        std::string s = good;
        s.replace(at, n, bytes);
        return s;
    };
    // A null message means the message is not checked. The text length case fills the model's 7
    // bytes with 0xFF: one length byte, then two, then four, each full value passing on to the
    // wider form.
    struct Case {
        const char* name;
        std::string bytes;
        RunFileStatus status;
        const char* message;
    } cases[] = {
        {"other file", Bytes().str("KMR410_C").i32(0).i32(0).b, RunFileStatus::NotRunFile, "The file isn't Orvalux files"},
        {"empty file", "", RunFileStatus::NotRunFile, nullptr},
        {"element tag", with(17, 14, Bytes().str("KMR410_DATA_B").b), RunFileStatus::Damaged, nullptr},
        {"record tag", with(recordAt, 12, Bytes().str("ORVA_2000_Z").b), RunFileStatus::Damaged,
         "Can not open this file!\nORVA_2000_Z"},
        {"options tag", with(optionsAt, 5, Bytes().str("OP_Z").b), RunFileStatus::Damaged, nullptr},
        {"level tag", with(levelAt, 8, Bytes().str("LEVEL Z").b), RunFileStatus::Damaged, "Can not open file!\nLEVEL Z"},
        {"zone tag", with(zonesAt, 5, Bytes().str("WZ Z").b), RunFileStatus::Damaged, nullptr},
        {"class tag", with(classAt, 15, Bytes().str("CNewLEDClass_Z").b), RunFileStatus::Damaged, nullptr},
        {"absurd result count", with(13, 4, Bytes().i32(0x7FFFFFFF).b), RunFileStatus::Damaged, nullptr},
        {"negative result count", with(13, 4, Bytes().i32(-1).b), RunFileStatus::Damaged, nullptr},
        {"spectrum count 2^31", with(countAt, 4, Bytes().i32(INT32_MIN).b), RunFileStatus::Damaged, nullptr},
        {"spectrum count 2^31-1", with(countAt, 4, Bytes().i32(INT32_MAX).b), RunFileStatus::Damaged, nullptr},
        {"text length 2^32-1", with(modelAt, 7, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7)),
         RunFileStatus::Damaged, nullptr},
        {"more results than stored", with(13, 4, Bytes().i32(2).b), RunFileStatus::Damaged, nullptr},
    };
    // The expected messages are the English ones.
    g_bEnglish = 1;
    for (const auto& c : cases) {
        CSpecDataList list;
        FillGrading(list);
        // Differs from the result in the files, so a partial load would show in the model text.
        list.Add(Measured(7));
        // Reading options sets this global, and the class tag comes after the options, so that
        // case fails when they have already been read.
        g_bPrintLogo = 0;
        list.m_Option.m_bPrintLogo = 0;
        MessageRecorder rec;
        WriteFileBytes(dir / "bad.orva", c.bytes);
        EXPECT_EQ(LoadRunFile(dir / "bad.orva", list), c.status) << c.name;
        ASSERT_EQ(list.GetCount(), 1) << c.name;
        EXPECT_EQ(list.GetAt(0)->m_Data.m_strModel, "型号-7") << c.name;
        EXPECT_EQ(list.m_iListType, 6) << c.name;
        EXPECT_EQ(list.m_Option.m_fExportStep, 5.0f) << c.name;
        EXPECT_EQ(list.m_Option.m_bPrintLogo, 0) << c.name;
        EXPECT_EQ(g_bPrintLogo, 0) << c.name;
        EXPECT_EQ(list.m_WhiteZones.m_arZone.size(), 1u) << c.name;
        EXPECT_EQ(list.m_NewLEDClass.m_arChannel, std::vector<int>{22}) << c.name;
        if (c.message) {
            ASSERT_EQ(rec.texts.size(), 1u) << c.name;
            EXPECT_EQ(rec.texts[0], c.message) << c.name;
        }
    }
    // Cut anywhere, the file is refused.
    for (size_t n = 0; n < good.size(); n += (n < 200 ? 1 : 7)) {
        // Steps of 1 cover each cut through the headers and the start of the record; steps of 7
        // keep the rest short.
        CSpecDataList list;
        list.Add(Measured(7));
        MessageRecorder rec;
        WriteFileBytes(dir / "cut.orva", good.substr(0, n));
        // Which refusal applies depends on where the cut falls, so only Ok is ruled out.
        EXPECT_NE(LoadRunFile(dir / "cut.orva", list), RunFileStatus::Ok) << n;
        EXPECT_EQ(list.GetCount(), 1) << n;
    }
    CSpecDataList list;
    EXPECT_EQ(LoadRunFile(dir / "missing.orva", list), RunFileStatus::CannotOpen);
}

TEST(RunFile, FailedSaveKeepsThePreviousFile) {
    ScratchDir dir;
    CSpecDataList small;
    small.Add(Measured(0));
    small.GetAt(0)->m_Data.m_arSpectrum.resize(10);
    ASSERT_TRUE(SaveRunFile(dir / "run.orva", small));
    const std::string before = ReadFileBytes(dir / "run.orva");

    CSpecDataList big;
    for (int i = 0; i < 3; ++i) big.Add(Measured(i));
    // A file-size limit below the new file's size makes the write fail half way.
    std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process; ignored, the write past the limit returns an error
    // instead.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lim = old;
    // Only the soft limit is lowered, which lets the process raise it again. Three spectra alone
    // take 3 * 4001 * 4 = 48012 bytes, well past the extra 1000.
    lim.rlim_cur = before.size() + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const bool saved = SaveRunFile(dir / "run.orva", big);
    // Restored before any check, since the limit holds for every file the process writes, test
    // output included.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(dir / "run.orva"), before);
    EXPECT_FALSE(SaveRunFile(dir / "no/such/folder/run.orva", big));
}

TEST(RunFile, AutomaticSaveMakesTheFilesFolderOfAFreshProgramDirectory) {
    ScratchDir dir;
    const std::string oldDir = platform::ProgramDir();
    platform::SetProgramDir(dir.path);
    CSpecDataList list;
    list.Add(Measured(0));
    const bool saved = SaveTempRunFile(list);
    const bool again = SaveTempRunFile(list);  // the folder exists now
    // Put back before the ASSERTs, which leave the function when they fail.
    platform::SetProgramDir(oldDir);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(again);
    CSpecDataList back;
    ASSERT_EQ(LoadRunFile(dir / "Files/temp.orva", back), RunFileStatus::Ok);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetAt(0)->m_Data.m_arSpectrum, list.GetAt(0)->m_Data.m_arSpectrum);
}
