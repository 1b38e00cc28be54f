// Photometric and auxiliary files, the self-absorption record and the WLCOR table.
#include <cstring>

#include "WLCorTable.h"
#include "fixture.h"
#include "platform/archive.h"

namespace {

TEST_F(EngFilesTest, FluxCalRoundTripsAndIgnoresItsTrailer) {
    eng->m_fStaFlux[0] = 1234.5f;
    eng->m_fCalIntTime[0] = 250.25f;
    // Small enough to need the nine decimals this factor is written with; the other two values in
    // the block have three. The 1e-8 tolerance used after reading matches that.
    eng->m_fFluxK[0] = 0.000123456f;
    eng->m_fStaFlux[1] = 88.125f;
    eng->m_fFluxK[1] = 2.5f;
    eng->m_iFluxRange[1] = 2;
    eng->m_fStaFlux[2] = 500;
    eng->m_fFluxK[2] = 0.75f;
    eng->m_iFluxRange[2] = 3;
    eng->m_strSN = "SN77";
    // The path uses backslashes and "CAL", yet the file is read back below as cal/Flux.cal: the
    // engine has to map separators and find the existing folder whatever its case.
    ASSERT_EQ(eng->WriteFluxCal(dir + "CAL\\Flux.cal"), 1);
    std::string text = Read("cal/Flux.cal");
    EXPECT_NE(text.find("StaFlux:1234.500\r\nIntTime:250.250\r\nFluxK  :0.000123456\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nSN.:SN77\r\nVER:\r\n"), std::string::npos);
    // A fresh engine, so the non-default values compared below can only have come from the file.
    auto r = std::make_unique<CSpecEngine>();
    ASSERT_EQ(r->ReadFluxCal(dir + "Cal\\Flux.cal"), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(r->m_fStaFlux[i], eng->m_fStaFlux[i]);
        EXPECT_NEAR(r->m_fFluxK[i], eng->m_fFluxK[i], 1e-8);
    }
    EXPECT_FLOAT_EQ(r->m_fCalIntTime[0], 250.25f);
    EXPECT_EQ(r->m_iFluxRange[1], 2);
    EXPECT_EQ(r->m_iFluxRange[2], 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(EngFilesTest, GainPhoAndTemperatureFilesRoundTrip) {
    eng->m_fZero[2] = 0.125f;
    eng->m_fK23 = 9.875f;
    eng->m_fCorrectAD = 12000;
    eng->m_fCorrectK = 0.02f;
    // Takes no path: the file lands in the program directory, where ReadGainCal finds it below as
    // CAL\FluxK.dat. It also reports success to the user, while WriteFluxCal stays silent.
    ASSERT_EQ(eng->WriteGainCal(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Succeed!");
    eng->m_fPhoseK[2] = 1.5f;
    eng->m_fPhoTime[1] = 33;
    ASSERT_EQ(eng->WritePhoCal(dir + "CAL\\Pho.cal"), 1);
    // Written by hand, with numbers counted from 1 in the file and from 0 in the engine: R3 ends
    // in m_fTmpR[2] and AD2 in m_iTmpAD[1].
    Write("cal/TMP.dat", "R1:1.5 AD1:21000\r\nR2:1.7 AD2:41000\r\nR3:2.5 AD3:60000\r\n");
    auto r = std::make_unique<CSpecEngine>();
    EXPECT_EQ(r->ReadGainCal(dir + "CAL\\FluxK.dat"), 1);
    EXPECT_FLOAT_EQ(r->m_fZero[2], 0.125f);
    EXPECT_FLOAT_EQ(r->m_fK23, 9.875f);
    EXPECT_FLOAT_EQ(r->m_fCorrectAD, 12000);
    EXPECT_FLOAT_EQ(r->m_fCorrectK, 0.02f);
    EXPECT_EQ(r->ReadPhoCal(dir + "CAL\\Pho.cal"), 1);
    EXPECT_FLOAT_EQ(r->m_fPhoseK[2], 1.5f);
    EXPECT_FLOAT_EQ(r->m_fPhoTime[1], 33);
    EXPECT_EQ(r->ReadTmpCal(dir), 1);
    EXPECT_FLOAT_EQ(r->m_fTmpR[2], 2.5f);
    EXPECT_EQ(r->m_iTmpAD[1], 41000);
}

TEST_F(EngFilesTest, MissingPhotometricFilesTakeTheirDefaultsAndSaySo) {
    // Values that differ from the defaults, so the checks can tell a field that was set to its
    // default from one left alone.
    eng->m_fK12 = 3;
    eng->m_fModeFluxK = 5;
    eng->m_fFluxK[1] = 7;
    eng->m_fPhoseK[0] = 9;
    EXPECT_EQ(eng->ReadGainCal(dir + "CAL\\FluxK.dat"), 0);
    EXPECT_EQ(eng->ReadFluxCal(dir + "CAL\\Flux.cal"), 0);
    EXPECT_EQ(eng->ReadPhoCal(dir + "CAL\\Pho.cal"), 0);
    EXPECT_EQ(eng->ReadTmpCal(dir), 0);
    // A missing gain or flux file overwrites the fields with defaults, here 3 becomes 10 and 7
    // becomes 1. A missing Pho.cal leaves its factors as they were.
    EXPECT_FLOAT_EQ(eng->m_fK12, 10);
    EXPECT_FLOAT_EQ(eng->m_fCorrectAD, 15000);
    EXPECT_FLOAT_EQ(eng->m_fModeFluxK, 1);
    EXPECT_FLOAT_EQ(eng->m_fFluxK[1], 1);
    EXPECT_FLOAT_EQ(eng->m_fStaFlux[2], 100);
    EXPECT_FLOAT_EQ(eng->m_fPhoseK[0], 9);  // unchanged
    // One message for each of the four reads, in call order. The flux message repeats the path as
    // the caller passed it, backslashes included.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "Open the file fail!");
    EXPECT_EQ(messages[1], "Open the file 'Flux.cal' fail!\r\n" + dir + "CAL\\Flux.cal");
    EXPECT_EQ(messages[2], "Can't creat file.");
    EXPECT_EQ(messages[3], "'TMP.dat' can't open!");
}

TEST_F(EngFilesTest, PairTablesEndAtTheEndMarkOrTheEndOfTheFile) {
    // The pair after "-1 -1" must not appear in the table. The second file has neither an end mark
    // nor a final line break, and its last pair still counts.
    Write("cal/ModePhe.dat", "100 1.01\n2000 1.002\n-1 -1\n5 5\n");
    Write("cal/ModePhe_high.dat", "10 0.9\n20 0.95\n30 0.99");
    ASSERT_EQ(eng->ReadModePhe(dir), 1);
    ASSERT_EQ(eng->ReadModePheHigh(dir), 1);
    EXPECT_EQ(eng->m_arModePheAD, (std::vector<float>{100, 2000}));
    EXPECT_EQ(eng->m_arModePheHighK, (std::vector<float>{0.9f, 0.95f, 0.99f}));
    EXPECT_EQ(eng->ReadDetectorK(dir), 0);  // missing: table unchanged (empty)
    EXPECT_TRUE(eng->m_arDetectorWL.empty());

    std::string big;
    // 2002 pairs, one more than the tables hold. The two-line file is read first so that the
    // refusal can be seen to leave a loaded table untouched.
    for (int i = 0; i < 2002; ++i) big += std::to_string(380 + i) + " 1\n";
    Write("cal/DetctorK.dat", "380 0.5\n390 0.6\n");
    ASSERT_EQ(eng->ReadDetectorK(dir), 1);
    EXPECT_EQ(eng->m_nDetectorNum, 2);
    // The value passes through a float on its way into the double, so it equals 0.6f widened and
    // not the double 0.6.
    EXPECT_DOUBLE_EQ(eng->m_dDetectorK[1], 0.6f);
    Write("cal/DetctorK.dat", big);  // longer than its 2001-entry tables: refused
    EXPECT_EQ(eng->ReadDetectorK(dir), 0);
    EXPECT_EQ(eng->m_nDetectorNum, 2);
    EXPECT_EQ(eng->m_arDetectorWL.size(), 2u);
}

TEST_F(EngFilesTest, BadPixelsAngleViewAndTimeTestRefuseWhatDoesNotFit) {
    Write("cal/badp.dat", "NUM:0\nTIME:77\n");
    EXPECT_EQ(eng->ReadBadPixels(dir + "Cal\\badp.dat"), 1);
    EXPECT_EQ(eng->m_nBadPix, 0);
    EXPECT_EQ(eng->m_iBadPixTime, 77);
    // 4095 is the highest pixel index accepted; the list below shows 4096 refused.
    Write("cal/badp.dat", "NUM:2\n5\n4095\nTIME:9\n");
    EXPECT_EQ(eng->ReadBadPixels(dir + "Cal\\badp.dat"), 1);
    EXPECT_EQ(eng->m_nBadPix, 2);
    EXPECT_EQ(eng->m_iBadPix[1], 4095);
    // Wrong counts, fewer lines than the count promises, an index on either side of the range and
    // a misspelt keyword.
    for (const char* bad : {"NUM:3649\n", "NUM:-1\n", "NUM:3\n1\n2\n", "NUM:1\n4096\n", "NUM:1\n-3\n", "NUX:1\n1\n"}) {
        Write("cal/badp.dat", bad);
        EXPECT_EQ(eng->ReadBadPixels(dir + "Cal\\badp.dat"), 0) << bad;
        // A refused file leaves no bad pixels at all: the two loaded before are gone after the
        // first case. The angle table further down behaves the other way and keeps its old
        // contents.
        EXPECT_EQ(eng->m_nBadPix, 0) << bad;
    }

    eng->m_nAngleView = 3;
    eng->m_strAngleView[0] = "A1";
    eng->m_strAngleView[1] = "10deg";
    eng->m_strAngleView[2] = "0.5";
    ASSERT_EQ(eng->WriteAngleView(dir + "CAL\\AngleView.dat"), 1);
    EXPECT_NE(Read("cal/AngleView.dat").find("\r\n\r\n\r\n"), std::string::npos);
    auto r = std::make_unique<CSpecEngine>();
    ASSERT_EQ(r->ReadAngleView(dir + "CAL\\AngleView.dat"), 1);
    EXPECT_EQ(r->m_nAngleView, 3);
    EXPECT_EQ(r->m_strAngleView[1], "10deg");
    // r still holds the three entries read above, and each refused file has to leave them in
    // place, even the one that supplies two good names before it runs out.
    for (const char* bad : {"Num:101\n", "Num:-2\n", "Num:3\na\nb\n", "Nun:1\na\n"}) {
        Write("cal/AngleView.dat", bad);
        EXPECT_EQ(r->ReadAngleView(dir + "CAL\\AngleView.dat"), 0) << bad;
        EXPECT_EQ(r->m_nAngleView, 3);
        EXPECT_EQ(r->m_strAngleView[2], "0.5");
    }

    eng->m_iTimeTest = 2;
    eng->m_arTimeTest = {10, 20, 300};
    ASSERT_EQ(eng->WriteTimeTest(dir + "MutiTime.dat"), 1);
    ASSERT_EQ(r->ReadTimeTest(dir + "MutiTime.dat"), 1);
    EXPECT_EQ(r->m_iTimeTest, 2);
    EXPECT_EQ(r->m_arTimeTest, eng->m_arTimeTest);
    // Promises five times and supplies two. The three times loaded before stay; the missing file
    // after it sets m_iTimeTest to 0.
    Write("MutiTime.dat", "TimeTest:1\nNUM:5\n1\n2\n");
    EXPECT_EQ(r->ReadTimeTest(dir + "MutiTime.dat"), 0);
    EXPECT_EQ(r->m_arTimeTest.size(), 3u);
    EXPECT_EQ(r->ReadTimeTest(dir + "none.dat"), 0);
    EXPECT_EQ(r->m_iTimeTest, 0);

    Write("cal/TrigTime.dat", "OkTime:100\nOkNum:2\nFailTime:300\nFailNum:4\n");
    // A free function that fills globals, so the results are checked on g_iFailTime and g_iFailNum
    // and not on the engine.
    EXPECT_EQ(ReadTrigTime(dir + "Cal\\TrigTime.dat"), 1);
    EXPECT_EQ(g_iFailTime, 300);
    EXPECT_EQ(g_iFailNum, 4);
}

// ---- self-absorption record ----

TEST_F(EngFilesTest, SelfCorrectRecordLayoutAndRoundTrip) {
    CSelfCorrectData empty;
    ASSERT_EQ(empty.Save(dir + "Cal\\selfCal.dat"), 1);
    std::string bytes = Read("cal/selfCal.dat");
    // A length byte, the 18 characters of the tag, then three 32-bit integers: the mode, the
    // number of test pairs and the number of standard pairs. All three are 0 in a new record.
    ASSERT_EQ(bytes.size(), 1u + 18u + 12u);
    EXPECT_EQ(bytes.substr(1, 18), "CSelfCorrectData_A");
    EXPECT_EQ(bytes.substr(19), std::string(12, '\0'));

    auto d = std::make_unique<CSelfCorrectData>();
    d->m_iMode = 1;
    d->m_nTestNum = 2;
    d->m_fTestWL[1] = 380.1f;
    d->m_fTestValue[1] = 0.25f;
    // 4001 pairs is a full table with 4000 as its last index; the malformed cases below refuse a
    // count of 4002.
    d->m_nStdNum = 4001;
    d->m_fStdValue[4000] = 9;
    ASSERT_EQ(d->Save(dir + "cal/a.slf"), 1);
    // The tag takes 19 bytes, the mode and the test count 4 each, two test pairs 16, the standard
    // count 4 and its pairs 8 bytes each: 32055 in all.
    EXPECT_EQ(Read("cal/a.slf").size(), 19u + 4 + 4 + 16 + 4 + 4001u * 8);
    auto r = std::make_unique<CSelfCorrectData>();
    ASSERT_EQ(r->Load(dir + "cal/a.slf"), 1);
    EXPECT_EQ(r->m_iMode, 1);
    EXPECT_EQ(r->m_nTestNum, 2);
    EXPECT_FLOAT_EQ(r->m_fTestWL[1], 380.1f);
    EXPECT_EQ(r->m_nStdNum, 4001);
    EXPECT_FLOAT_EQ(r->m_fStdValue[4000], 9);
}

TEST_F(EngFilesTest, SelfCorrectRecordRefusesMalformedFilesWhole) {
    // The count written and the number of pairs that follow are separate arguments, so a file can
    // promise more than it holds.
    auto make = [](const char* tag, int mode, int nTest, int pairs) {
        platform::ArchiveWriter w;
        w.WriteString(tag);
        w.WriteInt32(mode);
        w.WriteInt32(nTest);
        for (int i = 0; i < pairs; ++i) {
            w.WriteFloat(400);
            w.WriteFloat(1);
        }
        w.WriteInt32(0);
        return std::string(w.Data().begin(), w.Data().end());
    };
    // A foreign tag gives result 1 although nothing is taken over, so the result alone does not
    // tell that a record was read. The file cut to 25 bytes ends inside the test count: 19 for the
    // tag, 4 for the mode and 2 more.
    struct Case {
        std::string bytes;
        int result;
    } cases[] = {
        {make("CSelfCorrectData_A", 2, 4002, 0), 0},  // absurd count
        {make("CSelfCorrectData_A", 2, -1, 0), 0},
        {make("CSelfCorrectData_A", 2, 3, 2), 0},  // pairs missing
        {make("CSelfCorrectData_B", 2, 1, 1), 1},  // another tag: nothing read
        {make("CSelfCorrectData_A", 2, 1, 1).substr(0, 25), 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        Write("cal/x.slf", c.bytes);
        auto r = std::make_unique<CSelfCorrectData>();
        // The tagged files carry mode 2, and the mode comes first in the file. Storing it before
        // the rest has been checked would show here as a changed 1.
        r->m_iMode = 1;
        r->m_nTestNum = 1;
        EXPECT_EQ(r->Load(dir + "cal/x.slf"), c.result);
        EXPECT_EQ(r->m_iMode, 1);
        EXPECT_EQ(r->m_nTestNum, 1);
    }
}

// ---- WLCOR table ----

TEST_F(EngFilesTest, WLCorTableAddPointReplacesAndSorts) {
    CWLCorTable t;
    t.AddPoint(546.1f, 420);
    t.AddPoint(435.8f, 140);
    t.AddPoint(404.7f, 60);
    EXPECT_EQ(t.m_arWL, (std::vector<float>{404.7f, 435.8f, 546.1f}));
    t.AddPoint(435.8f, 141);  // same wavelength
    EXPECT_EQ(t.m_arPix, (std::vector<float>{60, 141, 420}));
    // A new point removes an old one that shares its wavelength or its pixel, so 500 takes the
    // place of 546.1 at pixel 420.
    t.AddPoint(500, 420);  // same pixel
    EXPECT_EQ(t.m_arWL, (std::vector<float>{404.7f, 435.8f, 500}));
    // 404.7 matches the point at pixel 60 and 141 matches the one at 435.8, so one call turns
    // three points into two.
    t.AddPoint(404.7f, 141);  // one by wavelength, another by pixel: both go
    EXPECT_EQ(t.m_arWL, (std::vector<float>{404.7f, 500}));
    EXPECT_EQ(t.m_arPix, (std::vector<float>{141, 420}));
}

TEST_F(EngFilesTest, WLCorTableFitsAndWritesItsReport) {
    CWLCorTable t;
    t.m_nPixN = 8;
    t.AddPoint(400, 0);
    t.AddPoint(500, 10);
    ASSERT_EQ(t.WriteFile(dir + "two.WLC", true), 1);
    // Two points are too few for a fit: the space between the dashed lines stays empty, no listing
    // follows, and the write still succeeds without a message.
    EXPECT_EQ(Read("two.WLC"), Crlf("WLCOR\nPixN=8\n   400.000   0.0\n   500.000   10.0\n-1 -1\n\n\n" +
                                     std::string(61, '-') + "\n\n" + std::string(61, '-') + "\n\n"));
    EXPECT_TRUE(messages.empty());

    // Three points with an end wavelength of 400 nm: a quadratic, c3 = 0.
    CWLCorTable q;
    q.AddPoint(200, 0);
    q.AddPoint(300, 100);
    q.AddPoint(400, 200);
    // Filled with 9 so that the zero expected in c[3] must have been written by Fit. The count is
    // 4 for a quadratic too.
    double c[4] = {9, 9, 9, 9};
    int count = 0;
    q.Fit(c, &count, false, 400.0f);
    ASSERT_EQ(count, 4);
    EXPECT_NEAR(c[0], 200, 1e-6);
    EXPECT_NEAR(c[1], 1, 1e-9);
    EXPECT_EQ(c[3], 0.0);

    // Pixels that fall with rising wavelength.
    CWLCorTable f;
    f.m_nPixN = 4;
    f.AddPoint(400, 300);
    f.AddPoint(500, 200);
    f.AddPoint(600, 100);
    f.AddPoint(700, 50);
    // count still holds 4 from the fit before, so the 0 below shows that a failed fit resets it.
    f.Fit(c, &count, true, 780);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Correct fail!");

    // A polynomial that falls inside the pixel range marks its listing lines.
    messages.clear();
    CWLCorTable h;
    h.m_nPixN = 6;
    // Set directly because AddPoint would sort 455 before 460 and remove the fall this case needs.
    h.m_arWL = {400, 450, 460, 455};
    h.m_arPix = {1, 2, 3, 4};  // a pixel of 0 would end the table on reading
    // The table is written and the result is 1 even though the polynomial falls; the user learns
    // of it from the marked lines and the message.
    ASSERT_EQ(h.WriteFile(dir + "h.WLC", true), 1);
    std::string text = Read("h.WLC");
    EXPECT_NE(text.find(" Error\r\n"), std::string::npos);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Fail!");
    CWLCorTable back;
    ASSERT_EQ(back.ReadFile(dir + "h.WLC"), 1);
    EXPECT_EQ(back.m_arWL, h.m_arWL);  // file order kept, report ignored
    EXPECT_EQ(back.m_nPixN, 6);
}

TEST_F(EngFilesTest, WLCorTableReaderRefusesForeignFiles) {
    CWLCorTable t;
    t.AddPoint(500, 100);
    // A pair that cannot be parsed ends the table just as the end line does, and the points before
    // it count. PixN is accepted at 4096 and refused at 4097 and at 0.
    struct Case {
        const char* text;
        int result;
        size_t size;
    } cases[] = {
        {"WLCOR\nPixN=1024\n400 10\n500 20\n", 1, 2},  // no end line: read to the end
        {"WLCOR\nPixN=1024\n400 10\n500 x\n", 1, 1},
        {"WLCOX\nPixN=1024\n400 10\n", 0, 2},
        {"WLCOR\nPixN=99999\n400 10\n", 0, 2},
        {"WLCOR\nPixN=4097\n400 10\n", 0, 2},
        {"WLCOR\nPixN=0\n400 10\n", 0, 2},
        {"WLCOR\nPixN=4096\n400 10\n", 1, 1},
        {"WLCOR\nPixN=1024\n400 10\n-1 -1\n500 20\n", 1, 1},  // the end line ends the table
        {"WLCOR\nPix=1024\n400 10\n", 0, 2},
        {"", 0, 2},
    };
    for (const auto& c : cases) {
        CWLCorTable r;
        // Two points held beforehand: a refused file has to leave both, while an accepted one
        // replaces them. The first case also ends with two, so there the result makes the
        // difference.
        r.AddPoint(1, 1);
        r.AddPoint(2, 2);
        Write("t.WLC", c.text);
        EXPECT_EQ(r.ReadFile(dir + "t.WLC"), c.result) << c.text;
        EXPECT_EQ(r.m_arWL.size(), c.size) << c.text;
    }
}

TEST_F(EngFilesTest, WLCorTableFitsAnyNumberOfPoints) {
    // 150 lines on a known cubic: the fit finds it again.
    const double c[4] = {350.0, 0.45, -2.0e-5, 1.5e-9};
    auto wl = [&](double p) { return c[0] + c[1] * p + c[2] * p * p + c[3] * p * p * p; };
    CWLCorTable t;
    t.m_nPixN = 2048;
    for (int i = 0; i < 150; ++i) {
        // The pixels run from 10 to 10 + 149 x 13.5 = 2021.5, so the checks at 0 and 2047 lie just
        // outside the fitted points. The 0.01 nm tolerance leaves room for the rounding to float.
        const double p = 10.0 + i * 13.5;
        t.m_arPix.push_back(float(p));
        t.m_arWL.push_back(float(wl(p)));
    }
    double fit[4] = {0, 0, 0, 0};
    int count = 0;
    t.Fit(fit, &count, true, 780);
    ASSERT_EQ(count, 4);
    for (double p : {0.0, 1000.0, 2047.0}) {
        const double got = fit[0] + fit[1] * p + fit[2] * p * p + fit[3] * p * p * p;
        EXPECT_NEAR(got, wl(p), 0.01) << p;
    }
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(t.WriteFile(dir + "wavecor/big.WLC", false), 0);  // no such folder: not written
    std::filesystem::create_directories(dir + "wavecor");
    ASSERT_EQ(t.WriteFile(dir + "wavecor/big.WLC", false), 1);
    CWLCorTable back;
    ASSERT_EQ(back.ReadFile(dir + "wavecor/big.WLC"), 1);
    EXPECT_EQ(back.GetSize(), 150);
}

TEST_F(EngFilesTest, WLCorTableWritesTheQuadraticOfThreePoints) {
    // Three points on 248 + 2p + p^2 with an end wavelength of 400 nm.
    const float savedWL2 = g_SpecEngine.m_fWL2;
    // WriteFile has no parameter for the end wavelength and takes it from the global engine. The
    // old value is put back before the first ASSERT, since a failing one would leave the test with
    // 400 still set.
    g_SpecEngine.m_fWL2 = 400;
    CWLCorTable t;
    t.m_nPixN = 3;
    // Added out of order, while the file lists them by wavelength. Pixel 8 gives 248 + 16 + 64 =
    // 328.
    t.AddPoint(328, 8);
    t.AddPoint(256, 2);
    t.AddPoint(272, 4);
    const int written = t.WriteFile(dir + "q.WLC", true);
    g_SpecEngine.m_fWL2 = savedWL2;
    ASSERT_EQ(written, 1);
    const std::string dashes(61, '-');
    // The listing covers pixels 0 to PixN - 1, and its last column is the step from the pixel
    // before: 251 - 248 = 3, then 256 - 251 = 5.
    EXPECT_EQ(Read("q.WLC"), Crlf("WLCOR\nPixN=3\n   256.000   2.0\n   272.000   4.0\n   328.000   8.0\n-1 -1\n\n\n" +
                                   dashes + "\n2.480000e+02 2.000000e+00 1.000000e+00 0.000000e+00 \n" + dashes +
                                   "\n\nWL: 248.00nm-256.00nm\n\n    0   248.00    0.00\n    1   251.00    3.00\n"
                                   "    2   256.00    5.00\n"));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
