// The heads' calibration and setting files: where each reader stops, the
// pairs it keeps, the defaults and messages of missing files, and installed
// files that the user may not write.
#include "photometer_fixture.h"
#include "talvex/TalvexEngine.h"

using namespace talvex;

// The same object loads one table after another, so each load has to replace the count of the one
// before: the fourth case leaves 1 pair where the third left 3.
TEST_F(PhotometerTest, TemperatureTableStops) {
    Write("temcal.dat", "3.5\n");
    std::string many;
    // 1200 pairs whose first numbers run from 1000 to 2199. The table takes 1000 of them, so the
    // last one kept is 1999.
    for (int i = 0; i < 1200; ++i) many += std::to_string(1000 + i) + " " + std::to_string(i) + "\n";
    const struct {
        std::string text;
        int count;
        float lastR;
    } cases[] = {
        {"1000 0\r\n1100 25\r\n1200 50\r\n-123 -123\r\n1300 75\r\n", 3, 1200},  // the end pair
        {"1000 0\n1100 25\n1200 50\n", 3, 1200},                               // the end of the file
        {"1000 0\n-123 5\n1200 50\n", 3, 1200},                                // -123 alone is a pair
        {"1000 0\n1100 oops\n1200 50\n", 1, 1000},                             // a line that is no pair
        {many, 1000, 1999},                                                    // the room of the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Write("temp.sta", c.text);
        EXPECT_EQ(ph->LoadTempCal(), 1);
        EXPECT_EQ(ph->m_nTempCount, c.count);
        // The first number of the last pair kept shows where reading stopped. In the fourth case
        // that is 1000, so the good pair after the bad line is not taken.
        EXPECT_EQ(ph->m_fTempR[c.count - 1], c.lastR);
        EXPECT_FLOAT_EQ(ph->m_fTempOffset, 3.5f);
    }
    // Neither a line that is no pair nor a table that is full is reported to the user.
    EXPECT_TRUE(m_messages.empty());

    // With both files gone, the table and the offset of the last load must not remain: the count
    // falls from 1000 to 0 and the offset from 3.5 to 0. A missing temp.sta does not end the load,
    // so both messages appear, in that order.
    std::filesystem::remove(m_dir + "temp.sta");
    std::filesystem::remove(m_dir + "temcal.dat");
    EXPECT_EQ(ph->LoadTempCal(), 0);
    EXPECT_EQ(ph->m_nTempCount, 0);
    EXPECT_EQ(ph->m_fTempOffset, 0.0f);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"file temp.sta can not find!", "File temcal.dat can not find!"}));
    g_bEnglish = 0;
    ClearMessages();
    ph->LoadTempCal();
    EXPECT_EQ(Messages()[0], "文件\"temp.sta\"未找到！\n\n请与澄栖公司联系!");
}

TEST_F(PhotometerTest, GainAndFluxFilesOfTheZelHeads) {
    const std::string gain =
        "RefZero1: 1.5\nRefZero2: 2.5\nRefZero3: 3.5\nRefZero4: 4.5\nRefK12  : 9.5\nRefK23  : 8.5\nRefK34  : 7.5\n";
    // Installed files that may not be written are read all the same.
    Write("Gain.cal", gain, true);
    Write("Flux.cal", "K: 1.25\n", true);
    ASSERT_EQ(ph->LoadGainFluxCal(), 1);
    EXPECT_FLOAT_EQ(ph->m_RefA.zero[3], 4.5f);
    EXPECT_FLOAT_EQ(ph->m_RefA.k34, 7.5f);
    EXPECT_FLOAT_EQ(ph->m_RefA.F, 1.25f);

    // A line that does not match leaves its value and those after it.
    Write("Gain.cal", "RefZero1: 11\nRefZero2 = 12\nRefZero3: 13\n");
    // The load still succeeds. The second line has "=" where ":" is expected, so only RefZero1
    // changes, to 11; RefZero2 and RefK12 keep 2.5 and 9.5 from the load above.
    ASSERT_EQ(ph->LoadGainFluxCal(), 1);
    EXPECT_FLOAT_EQ(ph->m_RefA.zero[0], 11);
    EXPECT_FLOAT_EQ(ph->m_RefA.zero[1], 2.5f);
    EXPECT_FLOAT_EQ(ph->m_RefA.k12, 9.5f);

    std::filesystem::remove(m_dir + "Flux.cal");
    EXPECT_EQ(ph->LoadGainFluxCal(), 0);
    // One message covers both files, and the star marks the one that is missing.
    EXPECT_EQ(Messages().back(), "Can not find files!!\n\n  1.Gain.cal find .\n* 2.Flux.cal can not find.");
    g_bEnglish = 0;
    std::filesystem::remove(m_dir + "Gain.cal");
    EXPECT_EQ(ph->LoadGainFluxCal(), 0);
    EXPECT_EQ(Messages().back(), "未找到对仪器定标文件,\n请与澄栖公司联系!!\n\n* 1.Gain.cal 未找到.\n* 2.Flux.cal 未找到.");
}

TEST_F(PhotometerTest, Zel700Files) {
    // No file has been written yet. TMP.dat comes first and its absence ends the load, so Gain.cal
    // and Flux.cal are not mentioned.
    EXPECT_EQ(ph->LoadZEL700Cal(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"'TMP.dat' can't open!"});  // nothing else checked

    Write("def\\Cal\\TMP.dat", "R1:1.000 AD1:1000\nR2:1.200 AD2:2000\nR3:1.600 AD3:4000\n", true);
    Write("def\\Cal\\Flux.cal", "K: 2.5\n");
    ClearMessages();
    // The load fails for want of the gain file, yet the values of TMP.dat and Flux.cal are already
    // stored, as the checks below show.
    EXPECT_EQ(ph->LoadZEL700Cal(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can not find files!!\n\n* 1.Gain.cal can not find.\n  2.Flux.cal find."});
    EXPECT_EQ(ph->m_nAD3, 4000);
    EXPECT_FLOAT_EQ(ph->m_fR2, 1.2f);
    EXPECT_FLOAT_EQ(ph->m_RefA.F, 2.5f);
    // The file that satisfies the check is Gain_V.cal, although the message calls it Gain.cal. A
    // single line is enough for the load to succeed.
    Write("def\\Cal\\Gain_V.cal", "RefZero1: 5\n");
    EXPECT_EQ(ph->LoadZEL700Cal(), 1);
    EXPECT_FLOAT_EQ(ph->m_RefA.zero[0], 5);
}

TEST_F(PhotometerTest, RangeAndFluxCalibrationOfTheOrvaFiles) {
    Write("CAL\\FluxK.dat", "Zero1:11\nZero2:12\nZero3:13\nZero4:14\nK12:9\nK23:8\nK34:7\n\ncorrect:AD=1 k=2\n");
    // The three blocks fill indexes 0, 1 and 2. The first has no Range line and the second no
    // IntTime line, so a block need not hold each key.
    Write("CAL\\Flux.cal",
          "Flux:\nStaFlux:500.5\nIntTime:20\nFluxK  :0.25\n\nStaFlux:600\nFluxK  :0.5\nRange  :2\n\nLX:\n"
          "StaFlux:700\nFluxK  :0.75\nRange  :3\n\n2026-01-01 10:00\n");
    // Set beforehand to show that a key absent from the file keeps its earlier value instead of
    // taking a default.
    ph->m_fCalIntTime[1] = 42;
    EXPECT_EQ(ph->LoadRangeCal(), 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FLOAT_EQ(ph->m_fZero[3], 14);
    EXPECT_FLOAT_EQ(ph->m_fK34, 7);
    EXPECT_FLOAT_EQ(ph->m_fStaFlux[0], 500.5f);
    EXPECT_FLOAT_EQ(ph->m_fCalIntTime[0], 20);
    EXPECT_FLOAT_EQ(ph->m_fCalIntTime[1], 42);  // not in the file
    EXPECT_FLOAT_EQ(ph->m_fFluxK[1], 0.5f);
    EXPECT_EQ(ph->m_nFluxRange[1], 2);
    EXPECT_FLOAT_EQ(ph->m_fFluxK[2], 0.75f);
    EXPECT_EQ(ph->m_nFluxRange[2], 3);
    EXPECT_FLOAT_EQ(talvex::g_SpecEngine.m_fK34, 7);  // the engine has its copy

    // A missing file still returns 1. The user is told, always under the name Flux.cal, and the
    // values read above give way to defaults: flux 100, factor 1, range 0.
    EXPECT_EQ(ph->LoadFluxCal(m_dir + "CAL/none.cal"), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Open the file 'Flux.cal' fail!"});
    EXPECT_EQ(ph->m_fStaFlux[1], 100.0f);
    EXPECT_EQ(ph->m_fFluxK[2], 1.0f);
    EXPECT_EQ(ph->m_nFluxRange[1], 0);
}

TEST_F(PhotometerTest, ReferenceSetOfTheV1Head) {
    // A value other than the default, so that the 1 found after the load shows it was reset.
    ph->m_RefB.F = 3;
    // Missing files do not fail this load either: each is reported with its full path, and the set
    // falls back to factor 1, gain ratio 10 and zero offsets of 0.
    EXPECT_EQ(ph->LoadRefGain(), 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Can not find " + m_dir + "Ph.cal", "Can not find " + m_dir + "Gain.cal"}));
    EXPECT_EQ(ph->m_RefB.F, 1.0f);
    EXPECT_EQ(ph->m_RefB.k12, 10.0f);
    EXPECT_EQ(ph->m_RefB.zero[0], 0.0f);
    // The line has no newline at its end and is still read.
    Write("Ph.cal", "F: 0.125", true);
    Write("Gain.cal", "RefZero1: 7\nRefZero2: 8\nRefZero3: 9\nRefZero4: 10\nRefK12  : 2\nRefK23  : 3\nRefK34  : 4\n");
    ClearMessages();
    EXPECT_EQ(ph->LoadRefGain(), 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(ph->m_RefB.F, 0.125f);
    EXPECT_EQ(ph->m_RefB.k34, 4.0f);
    // The head type chooses its files.
    ph->m_strLmType = "ZEL-50/80_V1";
    EXPECT_EQ(ph->LoadCalibration(), 1);
}
