// The engine's defaults, cal\set.dat, the profile sections, the flux-lamp
// self-calibration record and the option files.
#include <functional>

#include "OptionFiles.h"
#include "fixture.h"
#include "platform/archive.h"
#include "platform/events.h"
#include "platform/profile.h"

namespace {

// One row of the defaults table. The getter returns double so that int, float and flag fields can
// share one list, and the name identifies the row when a check fails.
struct Default {
    const char* name;
    std::function<double(const CSpecEngine&)> get;
    // Compared exactly, so a float field needs a float literal: 0.92f widened to double equals the
    // widened field, while 0.92 would not.
    double expected;
};

TEST_F(EngFilesTest, DefaultConstructedEngineHoldsTheDocumentedDefaults) {
    // Sets three globals to values other than their defaults before the engine is built. The last
    // rows of the table then show that the constructor resets them.
    g_bDemo = true;
    g_bOverAtMinTime = 1;
    g_iPeakPix = 7;
    auto e = std::make_unique<CSpecEngine>();
    const std::vector<Default> table = {
        {"m_iDark", [](auto& e) { return e.m_iDark; }, 0},
        {"m_fOverK", [](auto& e) { return e.m_fOverK; }, 0.92f},
        {"m_fWLK", [](auto& e) { return e.m_fWLK; }, 0.1f},
        {"m_fWL1", [](auto& e) { return e.m_fWL1; }, 380},
        {"m_fWL2", [](auto& e) { return e.m_fWL2; }, 780},
        {"m_fIntTimeMin", [](auto& e) { return e.m_fIntTimeMin; }, 1},
        {"m_fIntTimeMax", [](auto& e) { return e.m_fIntTimeMax; }, 60000},
        {"m_iBinMode", [](auto& e) { return e.m_iBinMode; }, 0},
        {"m_iCCDMode", [](auto& e) { return e.m_iCCDMode; }, 0},
        {"m_iEdition", [](auto& e) { return e.m_iEdition; }, 0},
        {"m_iBaudRate", [](auto& e) { return e.m_iBaudRate; }, 9600},
        {"m_iTestType", [](auto& e) { return e.m_iTestType; }, 1},
        {"m_iAutoLimit", [](auto& e) { return e.m_iAutoLimit; }, 60000},
        {"m_iBin", [](auto& e) { return e.m_iBin; }, 1},
        {"m_iPar", [](auto& e) { return e.m_iPar; }, 0},
        {"m_iMode", [](auto& e) { return e.m_iMode; }, 0},
        {"m_bBATT", [](auto& e) { return e.m_bBATT; }, 0},
        {"m_iIATT", [](auto& e) { return e.m_iIATT; }, 0},
        {"m_iLamp", [](auto& e) { return e.m_iLamp; }, 0},
        {"m_bPE", [](auto& e) { return e.m_bPE; }, 0},
        {"m_bTrig", [](auto& e) { return e.m_bTrig; }, 0},
        {"m_iTrigMode", [](auto& e) { return e.m_iTrigMode; }, 0},
        {"m_fDistance", [](auto& e) { return e.m_fDistance; }, 0.1f},
        {"m_fIntK", [](auto& e) { return e.m_fIntK; }, 1},
        {"m_fPulseTime", [](auto& e) { return e.m_fPulseTime; }, 10},
        {"m_iPulseNum", [](auto& e) { return e.m_iPulseNum; }, 1},
        {"m_fSetLEDTMP", [](auto& e) { return e.m_fSetLEDTMP; }, 30},
        {"m_iDateType", [](auto& e) { return e.m_iDateType; }, 1},
        {"m_bDarkNoFilter", [](auto& e) { return e.m_bDarkNoFilter; }, 0},
        {"m_iMaxAD", [](auto& e) { return e.m_iMaxAD; }, 65536},
        {"m_nPixNum", [](auto& e) { return e.m_nPixNum; }, 1024},
        {"m_fDarkTime", [](auto& e) { return e.m_fDarkTime; }, 0},
        {"m_bCoolOn", [](auto& e) { return e.m_bCoolOn; }, 1},
        {"m_nBadPix", [](auto& e) { return e.m_nBadPix; }, 0},
        {"m_fStep", [](auto& e) { return e.m_fStep; }, 0.1f},
        {"m_fCal[0]", [](auto& e) { return e.m_fCal[0]; }, 1},
        {"m_fCal[10000]", [](auto& e) { return e.m_fCal[10000]; }, 1},
        {"m_fCal[10001]", [](auto& e) { return e.m_fCal[10001]; }, 0},
        {"m_fDark[4095]", [](auto& e) { return e.m_fDark[4095]; }, 0},
        {"m_fTmpR[0]", [](auto& e) { return e.m_fTmpR[0]; }, 1.0f},
        {"m_fTmpR[1]", [](auto& e) { return e.m_fTmpR[1]; }, 1.2f},
        {"m_fTmpR[2]", [](auto& e) { return e.m_fTmpR[2]; }, 0},
        {"m_iTmpAD[0]", [](auto& e) { return e.m_iTmpAD[0]; }, 20000},
        {"m_iTmpAD[1]", [](auto& e) { return e.m_iTmpAD[1]; }, 40000},
        {"m_iTmpAD[2]", [](auto& e) { return e.m_iTmpAD[2]; }, 0},
        {"m_nAngleView", [](auto& e) { return e.m_nAngleView; }, 4},
        {"m_FluxLampSelfCal.m_fStaValue", [](auto& e) { return e.m_FluxLampSelfCal.m_fStaValue; }, 100},
        {"m_FluxLampSelfCal.m_fTestValue", [](auto& e) { return e.m_FluxLampSelfCal.m_fTestValue; }, 100},
        {"m_FluxLampSelfCal.m_fSelfCalK", [](auto& e) { return e.m_FluxLampSelfCal.m_fSelfCalK; }, 1},
        {"m_SelfCorrect.m_iMode", [](auto& e) { return e.m_SelfCorrect.m_iMode; }, 0},
        {"m_SelfCorrect.m_nTestNum", [](auto& e) { return e.m_SelfCorrect.m_nTestNum; }, 0},
        {"m_SelfCorrect.m_nStdNum", [](auto& e) { return e.m_SelfCorrect.m_nStdNum; }, 0},
        {"g_bDemo", [](auto&) { return g_bDemo ? 1 : 0; }, 0},
        {"g_bOverAtMinTime", [](auto&) { return g_bOverAtMinTime.load(); }, 0},
        {"g_iPeakPix", [](auto&) { return g_iPeakPix; }, -1},
    };
    // The rows for the globals ignore the engine passed in and read the global at the time of this
    // call, after construction.
    for (const auto& d : table) EXPECT_EQ(d.get(*e), d.expected) << d.name;
    EXPECT_EQ(e->m_strSpecType, "ORVA2000_V1_USB");
    EXPECT_EQ(e->m_strSN, "0612001");
    EXPECT_EQ(e->m_strSpecCom, "COM1");
    EXPECT_EQ(e->m_strLEDTMPCom, "COM5");
    const char* angles[] = {"0.1", "0.2", "1.0", "2.0"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->m_strAngleView[i], angles[i]);
    EXPECT_TRUE(e->m_FluxLampSelfCal.m_strName.empty());
}

// Sets fields and globals that differ from the defaults, writes them and compares the result with
// a stored file. Any change in spacing, number format, line ends or order of lines in WriteSetDat
// makes it fail.
TEST_F(EngFilesTest, WriteSetDatMatchesTheGoldenFileByteForByte) {
    eng->m_iDark = 20000;
    eng->m_fIntTimeMin = 0.5f;
    eng->m_iBinMode = 3;
    eng->m_iCCDMode = 128;
    eng->m_iEdition = 3;
    eng->m_iBaudRate = 115200;
    eng->m_strSpecName = "Lab head 2";
    g_fCalSmallADWL = 450;
    g_fCalSmallAD = 0.5f;
    ASSERT_EQ(eng->WriteSetDat(dir + "cal\\set.dat"), 1);
    // Binary mode keeps the line ends as stored, which a byte comparison depends on.
    std::ifstream golden(ORVA_SOURCE_DIR "test/orvalux/engine/engfiles/golden_set.dat", std::ios::binary);
    // The empty braces stand for the end-of-stream iterator, so the string takes the whole file.
    std::string want(std::istreambuf_iterator<char>(golden), {});
    // A golden file that could not be opened gives an empty string. Stopping here makes the
    // failure point at that file and not at a difference in content.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Read("cal/set.dat"), want);
    // These two are globals and outlive the engine, so they are put back to 0 for the tests that
    // run later.
    g_fCalSmallADWL = g_fCalSmallAD = 0;
}

// Reads the same golden file that the write test compares against, so reader and writer are held
// to one layout. The name "Lab head 2" shows that the value runs to the end of its line and does
// not stop at the first blank.
TEST_F(EngFilesTest, GoldenSetDatReadsBackWithANameHoldingBlanks) {
    std::ifstream golden(ORVA_SOURCE_DIR "test/orvalux/engine/engfiles/golden_set.dat", std::ios::binary);
    Write("cal/set.dat", std::string(std::istreambuf_iterator<char>(golden), {}));
    ASSERT_EQ(eng->ReadSetDat(dir + "cal\\set.dat"), 1);
    EXPECT_EQ(eng->m_strSpecName, "Lab head 2");
    EXPECT_EQ(eng->m_iDark, 20000);
    EXPECT_FLOAT_EQ(eng->m_fIntTimeMin, 0.5f);
    EXPECT_EQ(eng->m_iBaudRate, 115200);
    EXPECT_FLOAT_EQ(g_fCalSmallADWL, 450);
    EXPECT_FLOAT_EQ(g_fCalSmallAD, 0.5f);
    g_fCalSmallADWL = g_fCalSmallAD = 0;
}

// Builds a set.dat with its lines in the order ReadSetDat expects. The caller varies the levels,
// the range and everything from BAUDRATE on. Lines end in a bare LF unless the caller wraps the
// text in Crlf, and the tests read both forms.
std::string SetDat(const std::string& binMode, const std::string& ccdMode, const std::string& wl = "380-780",
                   const std::string& tail = "BAUDRATE       :9600\nNAME           :Head\nCAL_SMALL_AD   :500nm 12\n") {
    return "Set\nMODE           :VRN3000_V3_USB\nSN.            :X1\nDark           :5\nOverK          :0.90\n"
           "WLK            :0.20\nWL             :" + wl + "\nIntTime        :2-30000\nBIN MODE       :" + binMode +
           "\nCCD MODE       :" + ccdMode + "\nEDITION        :V2\n" + tail;
}

// The number of levels is capped according to the CCD mode: at 3 for mode 64 and at 4 for mode
// 128. So 4 levels with mode 64 become 3, 6 with mode 128 become 4, and a count at or below the
// cap, such as 2 or 3, is kept.
TEST_F(EngFilesTest, ReadSetDatLimitsTheSensitivityLevels) {
    struct Case {
        const char* binMode;
        const char* ccdMode;
        int want;
    } cases[] = {{"4", "64", 3}, {"6", "128", 4}, {"2", "128", 2}, {"3", "64", 3}};
    for (const auto& c : cases) {
        Write("cal/set.dat", Crlf(SetDat(c.binMode, c.ccdMode)));
        ASSERT_EQ(eng->ReadSetDat(dir + "cal\\set.dat"), 1);
        EXPECT_EQ(eng->m_iBinMode, c.want) << c.binMode << " " << c.ccdMode;
    }
    // These fields are the same in every case, so they are checked once, on what the last read
    // left.
    EXPECT_EQ(eng->m_strSpecType, "VRN3000_V3_USB");
    EXPECT_EQ(eng->m_strSN, "X1");
    EXPECT_EQ(eng->m_iEdition, 2);
    EXPECT_FLOAT_EQ(eng->m_fIntTimeMax, 30000);
}

// With a BIN MODE of 2 only levels 0 and 1 exist. Level 2 falls back to 0, not to the highest
// level left, and level 1 is kept.
TEST_F(EngFilesTest, ReadSetDatResetsALevelThatNoLongerExists) {
    Write("cal/set.dat", SetDat("2", "128"));
    eng->m_iBin = 2;
    eng->ReadSetDat(dir + "cal/set.dat");
    EXPECT_EQ(eng->m_iBin, 0);
    eng->m_iBin = 1;
    eng->ReadSetDat(dir + "cal/set.dat");
    EXPECT_EQ(eng->m_iBin, 1);
}

// The WL line of set.dat reaches beyond the engine's own fields: it also pulls in the global range
// g_fWL1 to g_fWL2, here to 400 and 700.
TEST_F(EngFilesTest, ReadSetDatNarrowsTheResultRange) {
    Write("cal/set.dat", SetDat("2", "128", "400-700"));
    eng->ReadSetDat(dir + "cal/set.dat");
    EXPECT_FLOAT_EQ(g_fWL1, 400);
    EXPECT_FLOAT_EQ(g_fWL2, 700);
}

// The lines from BAUDRATE on may be missing or blank. An absent or blank name falls back to the
// instrument type, and a name is taken whole, with its double blank and its "#". A blank name
// still uses up its line, so CAL_SMALL_AD after it is read as 500.
TEST_F(EngFilesTest, NameLinesNeverShiftTheFieldsAfterThem) {
    struct Case {
        const char* tail;
        const char* name;
        int baud;
        float smallWL;
    } cases[] = {
        {"BAUDRATE       :19200\n", "VRN3000_V3_USB", 19200, 0},                                  // ends after BAUDRATE
        {"BAUDRATE       :19200\nNAME           :\nCAL_SMALL_AD   :500nm 12\n", "VRN3000_V3_USB", 19200, 500},
        {"BAUDRATE       :19200\nNAME           :My head  #2\nCAL_SMALL_AD   :510nm 12\n", "My head  #2", 19200, 510},
        {"NAME           :early\n", "VRN3000_V3_USB", 9600, 0},  // no BAUDRATE: 9600, and nothing after it read
    };
    for (const auto& c : cases) {
        // Set to 99 so that the 0 expected in the first and last case can only come from the read
        // clearing it. In the same way the last case expects 9600 although the case before left
        // 19200 in this engine.
        g_fCalSmallADWL = 99;
        Write("cal/set.dat", Crlf(SetDat("2", "128", "380-780", c.tail)));
        ASSERT_EQ(eng->ReadSetDat(dir + "cal/set.dat"), 1);
        EXPECT_EQ(eng->m_strSpecName, c.name) << c.tail;
        EXPECT_EQ(eng->m_iBaudRate, c.baud) << c.tail;
        EXPECT_FLOAT_EQ(g_fCalSmallADWL, c.smallWL) << c.tail;
    }
    g_fCalSmallADWL = g_fCalSmallAD = 0;
}

// The reader goes line by line and stops at the first one that does not fit. In the third case
// "Dark :x" is no number, so the OverK of 0.5 after it is ignored and 0.92 stays. Missing padding
// before the colon is accepted, as "OverK:0.5" shows, but the wrong key "OverX" is not.
TEST_F(EngFilesTest, MalformedSetDatKeepsTheDefaultsAfterTheFirstBadLine) {
    struct Case {
        const char* text;
        const char* type;
        int dark;
        float overK;
    } cases[] = {
        {"", "ORVA2000_V1_USB", 0, 0.92f},
        {"Set\n", "ORVA2000_V1_USB", 0, 0.92f},
        {"Set\nMODE           :SOMETHING_NEW\nSN.            :1\nDark           :x\nOverK          :0.5\n", "SOMETHING_NEW",
         0, 0.92f},
        {"Tes\nMODE           :VRN3000_V2\n", "ORVA2000_V1_USB", 0, 0.92f},
        {"Set\nMODE           :VRN3000_V2\nSN.            :1\nDark           :7\nOverK:0.5\n", "VRN3000_V2", 7, 0.5f},
        {"Set\nMODE           :VRN3000_V2\nSN.            :1\nDark           :7\nOverX          :0.5\n", "VRN3000_V2", 7,
         0.92f},
    };
    for (const auto& c : cases) {
        // A new engine for each case, because fields set by an earlier case would hide a default
        // that was not kept.
        auto e = std::make_unique<CSpecEngine>();
        Write("cal/set.dat", c.text);
        // The result is 1 even for an empty file. It tells that the file could be opened, not that
        // every line was understood.
        ASSERT_EQ(e->ReadSetDat(dir + "cal/set.dat"), 1);
        EXPECT_EQ(e->m_strSpecType, c.type) << c.text;
        // The name follows the type even when reading stopped long before the NAME line.
        EXPECT_EQ(e->m_strSpecName, c.type) << c.text;
        EXPECT_EQ(e->m_iDark, c.dark) << c.text;
        EXPECT_FLOAT_EQ(e->m_fOverK, c.overK) << c.text;
        EXPECT_EQ(e->m_iBaudRate, 9600);
        EXPECT_EQ(g_fCalSmallAD, 0);
    }
}

TEST_F(EngFilesTest, MissingSetDatChangesNothingAndWriteGoesThroughARename) {
    // A missing file returns 0 and leaves type and level alone. In particular level 1 is not reset
    // to 0, as it would be after reading a file with too few levels.
    EXPECT_EQ(eng->ReadSetDat(dir + "cal/none.dat"), 0);
    EXPECT_EQ(eng->m_strSpecType, "ORVA2000_V1_USB");
    EXPECT_EQ(eng->m_iBin, 1);
    EXPECT_EQ(eng->WriteSetDat(dir + "nofolder/set.dat"), 0);
    ASSERT_EQ(eng->WriteSetDat(dir + "CAL\\Set.dat"), 1);  // lands in the existing "cal" folder
    // Either spelling is accepted, since the name the file ends up with can depend on whether the
    // file system tells upper from lower case.
    EXPECT_TRUE(Exists("cal/Set.dat") || Exists("cal/set.dat"));
    // The temporary file must be gone after the rename, so no name in the folder may contain
    // "tmp".
    for (auto& f : std::filesystem::directory_iterator(dir + "cal"))
        EXPECT_EQ(f.path().filename().string().find("tmp"), std::string::npos);
}

// Reads an empty profile, writes changed settings, and reads them into a second engine. Fields,
// globals and the stored text are checked along the way, since some values are kept in a different
// form or altered when they come back.
TEST_F(EngFilesTest, ProfileDefaultsRoundTripAndTheTriggerIsNeverResumed) {
    eng->ReadSettings();
    // ReadSettings has fallbacks of its own that differ from the constructor's: 5000 here against
    // 60000, and level 0 against level 1. An engine therefore changes on its first ReadSettings
    // even when nothing is stored.
    EXPECT_EQ(eng->m_iAutoLimit, 5000);
    EXPECT_EQ(eng->m_iBin, 0);
    EXPECT_EQ(eng->m_iTestType, 1);
    EXPECT_FLOAT_EQ(eng->m_fDistance, 0.1f);
    EXPECT_FLOAT_EQ(g_fWL1, 380);
    EXPECT_FALSE(g_bDemo);

    eng->m_iTestType = 4;
    eng->m_iBin = 2;
    eng->m_bTrig = 1;
    eng->m_fDistance = 3.25f;
    eng->m_fPulseTime = 2.5f;
    eng->m_iPulseNum = 7;
    g_bDemo = true;
    g_fWL1 = 400;
    g_fWL2 = 700;
    eng->WriteSettings();
    platform::Profile p = OpenAppProfile();
    // Floats are stored as text with six decimals, so 3.25 becomes "3.250000".
    EXPECT_EQ(p.GetString("Vesmar SETUP", "Distance", ""), "3.250000");
    // The trigger flag is written as 1. It is the read that drops it, which is why the second
    // engine has m_bTrig at 0.
    EXPECT_EQ(p.GetInt("Vesmar SETUP", "bTrig", 0), 1);

    // The constructor clears g_bDemo, so the true expected after ReadSettings must come from the
    // profile. The fields of this engine likewise start from defaults and not from the values
    // written above.
    auto e = std::make_unique<CSpecEngine>();
    e->m_fWL1 = 390;  // the instrument's range clamps the stored one
    e->ReadSettings();
    EXPECT_EQ(e->m_iTestType, 4);
    EXPECT_EQ(e->m_iBin, 2);
    EXPECT_EQ(e->m_bTrig, 0);
    EXPECT_FLOAT_EQ(e->m_fDistance, 3.25f);
    EXPECT_FLOAT_EQ(e->m_fPulseTime, 2.5f);
    EXPECT_EQ(e->m_iPulseNum, 7);
    EXPECT_TRUE(g_bDemo);
    // The stored 400 lies above the instrument's lower limit of 390, so it comes back unchanged.
    EXPECT_FLOAT_EQ(g_fWL1, 400);
    EXPECT_FLOAT_EQ(g_fWL2, 700);
    // Puts the global back, as demo mode would otherwise stay on after this test.
    g_bDemo = false;
}

// The seed returns true only when it created the profile, and the next ReadSettings then turns
// demo mode on.
TEST_F(EngFilesTest, DemoSeedCreatesANewProfileOnly) {
    ASSERT_TRUE(CSpecEngine::SeedDemoProfile());
    eng->ReadSettings();
    EXPECT_TRUE(g_bDemo);
    // An existing profile is left alone, even one with demo mode off.
    OpenAppProfile().WriteInt("Vesmar SETUP", "DEMO", 0);
    // The false result and the DEMO value of 0 read afterwards both show that the existing profile
    // was not written over.
    EXPECT_FALSE(CSpecEngine::SeedDemoProfile());
    eng->ReadSettings();
    EXPECT_FALSE(g_bDemo);
}

// Checks the bytes on disk as well as the round trip, since a reader and writer changed together
// would still agree with each other but no longer read existing files.
TEST_F(EngFilesTest, FluxLampSelfCalRecordRoundTripsInItsArchiveLayout) {
    CFluxLampSelfCalData d;
    d.m_strName = "标准灯 A";
    d.m_fStaValue = 1500;
    d.m_fTestValue = 1200;
    d.m_fSelfCalK = 1.25f;
    d.m_strTime = "2024-05-01 13:45";
    ASSERT_EQ(d.Save(dir + "Cal\\FluxLampSelfCal.dat"), 1);
    std::string bytes = Read("cal/FluxLampSelfCal.dat");
    ASSERT_GE(bytes.size(), 22u);
    EXPECT_EQ(bytes[0], 21);
    // A string is stored as a length byte followed by its characters. The tag has 21 characters
    // and fills bytes 1 to 21, so byte 22 is the length of the name.
    EXPECT_EQ(bytes.substr(1, 21), "FluxLampSelfCalData_A");
    EXPECT_EQ(uint8_t(bytes[22]), 8u);  // "标准灯 A" in GBK: 3 x 2 bytes + 2
    CFluxLampSelfCalData r;
    ASSERT_EQ(r.Load(dir + "cal/FluxLampSelfCal.dat"), 1);
    // The name is converted to GBK on saving and back on loading, so it must equal the original
    // text again.
    EXPECT_EQ(r.m_strName, d.m_strName);
    EXPECT_FLOAT_EQ(r.m_fSelfCalK, 1.25f);
    EXPECT_EQ(r.m_strTime, d.m_strTime);
}

// In every case the factor must stay at its default of 1.0, even though the file was saved with
// 1.1. A truncated file may hold the factor intact, so fields must not be taken over before the
// whole record has been read.
TEST_F(EngFilesTest, FluxLampSelfCalRefusesForeignAndTruncatedFiles) {
    CFluxLampSelfCalData d;
    d.m_fSelfCalK = 1.1f;
    d.Save(dir + "cal/full.dat");
    std::string full = Read("cal/full.dat");
    // Makes a well-formed archive that carries another tag, to tell a foreign file apart from a
    // damaged one.
    platform::ArchiveWriter other;
    other.WriteString("SomethingElse_A");
    other.WriteFloat(3);
    other.SaveToFile(dir + "cal/other.dat");
    struct Case {
        std::string bytes;
        int result;
    } cases[] = {{Read("cal/other.dat"), 1}, {full.substr(0, full.size() - 3), 0}, {full.substr(0, 10), 0}, {"", 0}};
    for (const auto& c : cases) {
        Write("cal/x.dat", c.bytes);
        CFluxLampSelfCalData r;
        EXPECT_EQ(r.Load(dir + "cal/x.dat"), c.result);
        EXPECT_FLOAT_EQ(r.m_fSelfCalK, 1.0f);
    }
    EXPECT_EQ(CFluxLampSelfCalData().Load(dir + "cal/missing.dat"), 0);
}

TEST_F(EngFilesTest, OptionFilesSwitchFeatures) {
    // Starts with values opposite to those mod.dat will set later. The first call finds no files
    // and must leave them alone; the second must change them.
    eng->m_bUseColorCorrect = 0;
    eng->m_bUseListCal = 1;
    eng->m_iListCalSele = 3;
    EXPECT_EQ(ReadOptionFiles(dir, *eng), 0);
    EXPECT_EQ(g_bDebug, 0);
    EXPECT_EQ(eng->m_bUseColorCorrect, 0);  // forcing needs a readable mod.dat
    EXPECT_EQ(eng->m_bUseListCal, 1);

    Write("Orvalux.pas", "DEBUG:on\r\n");
    Write("cal/Ra.cal", "RaShowNeg:ON\r\n");
    // The file mixes two styles of switch, "ON" or "OFF" in the first lines and 1 or 0 in the
    // later ones. The order matters, because the reader expects each key in its place.
    Write("mod.dat", Crlf("POWER MODIFIC:ON\nFLUX  MODIFIC:OFF\nFLUX GROUP:ON\nSELF MODEK:ON\nUseHLK:ON\n"
                          "FLUX_PL_MODIFIC:ON\nLevel:1\nFluxDec:1\nTMPDec:1\nCRI:1\nKV80_or_90:1\n"
                          "Use_FluxLamp_SelfCal:1\nOpenColorCorrectXY:0\nOpenMultiCalSpectrum:0\nUseExTestBox:1\n"
                          "OpenWaitLamp:1\nOpenColorCorrect:1\nFormatTool:1\n"));
    EXPECT_EQ(ReadOptionFiles(dir, *eng), 1);
    EXPECT_EQ(g_bDebug, 0);  // only "ON" counts
    EXPECT_EQ(g_bRaShowNeg, 1);
    EXPECT_EQ(g_bPowerModific, 1);
    EXPECT_EQ(g_bFluxModific, 0);
    // UseHLK in the file sets this option flag, which is a different global from the g_bUseHLK
    // that picks the response file.
    EXPECT_EQ(g_bHLKOption, 1);
    EXPECT_EQ(g_iLevelMode, 1);
    EXPECT_EQ(g_bShowCRI, 1);
    EXPECT_EQ(g_bUseFluxLampSelfCal, 0);  // a photometer detector excludes it
    EXPECT_EQ(eng->m_bUseColorCorrect, 1);
    EXPECT_EQ(eng->m_bUseListCal, 0);
    EXPECT_EQ(eng->m_iListCalSele, 0);
    EXPECT_EQ(g_bFormatToolOption, 1);

    // A line out of order leaves the reads after it out of step.
    Write("mod.dat", "POWER MODIFIC:ON\nLevel:1\n");
    // Set to 1 beforehand so that the 0 below shows the effect of the read. "Level:1" stands where
    // FLUX MODIFIC is expected, so it is used up there and the later read for the level finds
    // nothing.
    g_iLevelMode = 1;
    ReadOptionFiles(dir, *eng);
    EXPECT_EQ(g_bPowerModific, 1);
    EXPECT_EQ(g_bFluxModific, 0);
    EXPECT_EQ(g_iLevelMode, 0);
    EXPECT_EQ(g_bFormatToolOption, 1);  // not reached: keeps its value
}

// Posts one status text and checks both ways to get it: the stored copy from CurrentStatusText and
// the event passed to the sink. It uses TEST and not TEST_F because no engine or folder is needed.
TEST(EngFilesStatusText, KeepsTheColourAndReachesTheSink) {
    std::string got;
    // Other kinds of event are ignored, so only a status text can fill got.
    platform::SetEventSink([&](platform::Event e) {
        if (e.message == platform::kMsgStatusText) got = e.text;
    });
    PostStatusText("Testing 1...", 1, kStatusMagenta);
    uint32_t colour = 0;
    int use = 0;
    EXPECT_EQ(CurrentStatusText(&colour, &use), "Testing 1...");
    EXPECT_EQ(colour, 0xFF00FFu);
    EXPECT_EQ(use, 1);
    EXPECT_EQ(got, "Testing 1...");
    // The sink holds a reference to the local got. It has to be removed before the test returns,
    // or a later event would write to a string that no longer exists.
    platform::SetEventSink(nullptr);
}

}  // namespace
