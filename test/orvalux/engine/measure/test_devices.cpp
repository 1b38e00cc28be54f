// The device layer: the head over a fake OrvaBus (filter wheel, sensitivity
// levels, multi-filter scans, temperature, photometer), the two outside
// spectrometer libraries through their stand-ins, and the serial probe on a
// pseudo-terminal.
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include "PtyDevice.h"
#include "measure_fixture.h"

namespace {

// A head that records what it is asked and shows its wheel position in every scan.
struct FakeHead {
    std::vector<std::pair<int, int>> sele;
    std::vector<std::vector<int>> samples;  // trigger, ccd, mode, time
    // SeleColor stores the wheel position here and Sample writes it into the pixels, which links
    // each scan to the filter it was taken through.
    int position = 1;
    int saturate = 0;
    int failSample = 0;
    std::function<float(int)> ph = [](int) { return 10000.0f; };
    std::vector<int> phRanges;
    std::vector<int> tmpCodes;
    int tmpAd = 0;
    int coolResult = 1;
};
// The bus functions below capture nothing and find the head through this pointer, so it has to be
// set before any of them is called. SetUp does that.
FakeHead* g_fake = nullptr;

OrvaBusApi FakeBus() {
    OrvaBusApi api;
    api.GetType = [](int* full, int* pixels, int) {
        *full = 65536;
        *pixels = 1024;
        return 1;
    };
    api.GetDriverVer = [](char* v, int size) {
        snprintf(v, size_t(size), "DRV 1.2");
        return 1;
    };
    api.SeleColor = [](int pos, int home) {
        g_fake->sele.push_back({pos, home});
        g_fake->position = pos;
        return 1;
    };
    api.Sample = [](int trig, int ccd, int mode, int time, float* pixels, int* sat) {
        g_fake->samples.push_back({trig, ccd, mode, time});
        // Each pixel carries the wheel position times 1000, so 7000 in a spectrum means it was
        // scanned behind filter 7.
        for (int i = 0; i < 1024; ++i) pixels[i] = float(g_fake->position * 1000);
        *sat = g_fake->saturate;
        return g_fake->failSample ? 0 : 1;
    };
    api.SamplePH = [](int range, float* value, int) {
        g_fake->phRanges.push_back(range);
        *value = g_fake->ph(range);
        // A negative reading stands for a head that does not answer, so a test can cause a failure
        // through ph alone.
        return *value >= 0 ? 1 : 0;
    };
    api.TestTMP = [](int code, int, float* t, int* ad) {
        g_fake->tmpCodes.push_back(code);
        *t = 0;
        *ad = g_fake->tmpAd;
        return 1;
    };
    api.SetCool = [](int) { return g_fake->coolResult; };
    api.SN_Read = [](char* rec) {
        // The zero bytes in the middle are deliberate: ReadSN has to drop them and go on, not stop
        // at the first one.
        const char sn[8] = {'A', 'B', 0, 'C', '7', 0, 0, 3};
        std::copy(sn, sn + 8, rec);
        return 1;
    };
    return api;
}

}  // namespace

class DevicesTest : public MeasureTest {
protected:
    FakeHead fake;
    void SetUp() override {
        // Has to come first, since the lines below already use the engine.
        MeasureTest::SetUp();
        g_fake = &fake;
        OrvaBus() = FakeBus();
        eng->m_strSpecType = "ORVA2000_V1_USB";
        eng->m_iBinMode = 1;
        eng->m_iBin = 0;
    }
    // A head from wl1 to wl2 nm on 1024 pixels.
    void Head(float wl1, float wl2, double step) {
        eng->m_fWL1 = wl1;
        eng->m_fWL2 = wl2;
        eng->m_nPixNum = 1024;
        // The head keeps a pixel count of its own besides the engine's, and the two have to agree.
        eng->m_Head.m_nPixNum = 1024;
        eng->m_dWLCoef[0] = wl1;
        eng->m_dWLCoef[1] = step;
        eng->UpdatePixelWL();
    }
};

TEST_F(DevicesTest, OpeningTheHeadTakesItsSizeVersionAndLightFilter) {
    g_iCommMode = 0;
    ASSERT_EQ(eng->OpenSpectrometer(), 1);
    EXPECT_EQ(eng->m_nPixNum, 1024);
    EXPECT_EQ(eng->m_iMaxAD, 65536);
    EXPECT_EQ(g_strDriverVer, "DRV 1.2");
    // Homed to the light position, then the light filter (1: homing move first).
    const std::vector<std::pair<int, int>> want = {{1, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(fake.sele, want);
    EXPECT_EQ(g_iOrvaFilter, 1);
}

TEST_F(DevicesTest, FilterWheelCachesItsPositionAndHomedMovesForgetIt) {
    // Moves to position 3 go straight there, and the second is answered from the cache. A homed
    // move sets the cached position to -1, so the next call cannot be skipped. Position 0 without
    // homing still starts with a homing move, which is why one call adds both {0, 1} and {0, 0}.
    ASSERT_EQ(eng->m_Head.SeleColor(3, 0), 1);
    EXPECT_EQ(eng->m_Head.m_bHomedFilter, 0);
    ASSERT_EQ(eng->m_Head.SeleColor(3, 0), 1);  // cached: no move
    ASSERT_EQ(eng->m_Head.SeleColor(3, 1), 1);  // homed: always moves
    EXPECT_EQ(g_iOrvaFilter, -1);
    ASSERT_EQ(eng->m_Head.SeleColor(0, 0), 1);
    EXPECT_EQ(eng->m_Head.m_bHomedFilter, 1);
    const std::vector<std::pair<int, int>> want = {{3, 0}, {3, 1}, {0, 1}, {0, 0}};
    EXPECT_EQ(fake.sele, want);
    EXPECT_EQ(g_iOrvaFilter, 0);
}

TEST_F(DevicesTest, SensitivityLevelsChooseTheHeadMode) {
    struct Case {
        // The same level means different head modes depending on m_iBinMode: level 1 gives mode 2,
        // 1, 1 and 0 for bin modes 1 to 4. Combinations marked -1 are refused before the bus is
        // asked.
        int binMode, bin, headMode;  // -1: no sample
    } cases[] = {{1, 0, 2}, {1, 1, 2}, {1, 3, 2}, {2, 0, 2}, {2, 1, 1}, {2, 2, -1}, {3, 0, 2}, {3, 1, 1},
                 {3, 2, 3}, {4, 0, 2}, {4, 1, 0}, {4, 2, 1}, {4, 3, 3}, {5, 0, -1}, {0, 0, -1}};
    Head(380, 780, 0.39);
    eng->m_iCCDMode = 64;
    for (const Case& c : cases) {
        fake.samples.clear();
        eng->m_iBinMode = c.binMode;
        eng->m_iBin = c.bin;
        // Starts at 7 so that the check below shows that the flag is cleared even when the level
        // is refused.
        int sat = 7;
        const int r = eng->SampleDevice(12.7f, 1, 0, &sat, 0);
        EXPECT_EQ(sat, 0);
        if (c.headMode < 0) {
            EXPECT_EQ(r, 0) << c.binMode << "/" << c.bin;
            EXPECT_TRUE(fake.samples.empty());
        } else {
            ASSERT_EQ(r, 1);
            ASSERT_EQ(fake.samples.size(), 1u);
            // The time reaches the head in whole units, cut off and not rounded: 12.7 becomes 12.
            // m_iCCDMode 64 arrives as ccd 0, and 128, tried below, as 1.
            EXPECT_EQ(fake.samples[0], (std::vector<int>{0, 0, c.headMode, 12})) << c.binMode << "/" << c.bin;
        }
    }
    eng->m_iCCDMode = 128;
    eng->m_iBinMode = 1;
    eng->m_iBin = 0;
    int sat = 0;
    fake.saturate = 1;
    ASSERT_EQ(eng->SampleDevice(10, 1, 0, &sat, 0), 1);
    EXPECT_EQ(fake.samples.back()[1], 1);
    EXPECT_EQ(sat, 1);
}

TEST_F(DevicesTest, QuickMultiFilterScanPutsEachBandBehindItsFilter) {
    // Pixel 240 is 200 + 240 * 0.75 = 380 nm exactly. 780 nm falls between pixels 773 and 774, and
    // pixel 774 still belongs to the visible band.
    Head(200, 1000, 0.75);  // 380 nm at pixel 240, 780 nm at pixel 774
    g_fWL1 = 300;
    g_fWL2 = 900;
    g_iOrvaFilter = 2;
    int sat = 0;
    ASSERT_EQ(eng->SampleDevice(20, 2, 0, &sat, 1), 1);
    const float* d = eng->m_fAD;
    EXPECT_EQ(d[0], 1000);
    EXPECT_EQ(d[240], 1000);
    EXPECT_EQ(d[241], 2000);
    EXPECT_EQ(d[774], 2000);
    EXPECT_EQ(d[775], 7000);
    EXPECT_EQ(d[1023], 7000);
    EXPECT_EQ(g_iOrvaFilter, 7);  // the wheel stays at the last segment
    // Three bands, each scanned twice for the average of 2.
    EXPECT_EQ(fake.samples.size(), 6u);
    EXPECT_EQ(statuses.front(), "Testing 1...");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Testing 2..."), statuses.end());
    EXPECT_EQ(statuses.back(), "");

    // With an attenuator, the visible band is behind it; only the visible range asked for.
    fake.sele.clear();
    eng->m_bBATT = 1;
    eng->m_iIATT = 1;
    g_fWL1 = 400;
    g_fWL2 = 700;
    ASSERT_EQ(eng->SampleDevice(20, 1, 0, &sat, 1), 1);
    EXPECT_EQ(fake.sele.back(), (std::pair<int, int>{3, 0}));
    EXPECT_EQ(d[0], 3000);
    EXPECT_EQ(d[774], 3000);
    // The range 400 to 700 nm needs the visible band only, so there is one segment. The pixels
    // above it must read 0 and not the 7000 left by the scan before.
    EXPECT_EQ(d[775], 0);
}

TEST_F(DevicesTest, PreciseScanRunsTheSegmentsOfColorDat) {
    Head(380, 780, 0.39);
    eng->m_iMode = 1;
    eng->m_nModeColor2 = 2;
    eng->m_iModeColor2[0] = 3;
    eng->m_iModeColor2[1] = 5;
    eng->m_HeadSeg.m_iSegStart[0] = 0;
    eng->m_HeadSeg.m_iSegEnd[0] = 499;
    eng->m_HeadSeg.m_iSegStart[1] = 500;
    eng->m_HeadSeg.m_iSegEnd[1] = 1023;
    int sat = 0;
    ASSERT_EQ(eng->SampleDevice(20, 1, 0, &sat, 1), 1);
    EXPECT_EQ(eng->m_fAD[499], 3000);
    EXPECT_EQ(eng->m_fAD[500], 5000);
    // The wheel is homed first, then moves to the filter of each segment, and at the end returns
    // to the light filter with the homing move that position 1 needs.
    const std::vector<std::pair<int, int>> want = {{0, 1}, {3, 0}, {5, 0}, {1, 1}, {1, 0}};
    EXPECT_EQ(fake.sele, want);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Testing Color2..."), statuses.end());

    // A failed scan ends the operation at once.
    fake.failSample = 1;
    fake.sele.clear();
    EXPECT_EQ(eng->SampleDevice(20, 1, 0, &sat, 1), 0);
    // Only the homing move and the first filter: after the failure neither the second segment nor
    // the return to the light filter is run. The status line is still cleared.
    EXPECT_EQ(fake.sele.size(), 2u);
    EXPECT_EQ(statuses.back(), "");
}

TEST_F(DevicesTest, DemoScanIsTheSyntheticCurve) {
    g_bDemo = true;
    eng->Head().m_nPixNum = 1024;
    std::vector<float> data(1024);
    int sat = 0;
    ASSERT_EQ(eng->Head().SampleColor(128, 0, 3, 10, 2, data.data(), 0, &sat, 0), 1);
    EXPECT_FLOAT_EQ(data[0], 10000.0f);
    EXPECT_NEAR(data[1023], 10000.0 + 10000.0 * std::sin(0.3 * M_PI), 0.01);
    EXPECT_TRUE(fake.samples.empty());
    ASSERT_EQ(eng->Head().SampleColor(128, 0, 3, 100, 1, data.data(), 0, &sat, 0), 1);
    // With a time of 100 in place of 10 the curve would pass the top of the scale, so it is held
    // at 65535.
    EXPECT_EQ(data[1023], 65535.0f);
}

TEST_F(DevicesTest, TemperatureConversions) {
    Head(380, 780, 0.39);
    COrvaHead& h = eng->m_Head;
    // Type 4 is a signed 16-bit value in sixteenths of a degree: 0xFFF0 is -16, so -1.0, 0x0190 is
    // 400 / 16 = 25.0 and 0x0198 is 408 / 16 = 25.5.
    EXPECT_FLOAT_EQ(h.ConvertTemperature(4, 0xFFF0), -1.0f);
    EXPECT_FLOAT_EQ(h.ConvertTemperature(4, 0x0190), 25.0f);
    EXPECT_FLOAT_EQ(h.ConvertTemperature(4, 0x0198), 25.5f);
    EXPECT_FLOAT_EQ(h.ConvertTemperature(2, 65535), 2.5f);
    EXPECT_NEAR(h.ConvertTemperature(1, int(3342336.0 / 61.0 + 0.5)), 25.0, 0.05);  // 10 kOhm
    EXPECT_NEAR(h.ConvertTemperature(3, 20000), 0.0, 0.01);                          // 1000 Ohm
    EXPECT_NEAR(h.ConvertTemperature(3, 30000), 25.68, 0.05);                        // 1100 Ohm
    EXPECT_EQ(h.ConvertTemperature(9, 100), 0.0f);

    fake.tmpAd = 0x0190;
    float t = 0;
    int ad = 0;
    ASSERT_EQ(eng->TestTemperature(3, 5, &t, &ad), 1);
    EXPECT_EQ(fake.tmpCodes, (std::vector<int>{4, 4, 4}));
    EXPECT_FLOAT_EQ(t, 25.0f);

    const double x[] = {1, 2, 3}, y[] = {10, 20, 30}, xd[] = {3, 2, 1};
    // Beyond the ends the nearest pair of points is extended as a straight line: at 0 it gives 10
    // - 10 = 0, at 5 it gives 30 + 2 * 10 = 50. Falling x values work too: 2.5 lies midway between
    // 3 and 2, hence 15.
    EXPECT_DOUBLE_EQ(InterpolateD(x, y, 3, 0), 0);
    EXPECT_DOUBLE_EQ(InterpolateD(x, y, 3, 5), 50);
    EXPECT_DOUBLE_EQ(InterpolateD(xd, y, 3, 0), 40);
    EXPECT_DOUBLE_EQ(InterpolateD(xd, y, 3, 2.5), 15);
}

TEST_F(DevicesTest, PhotometerAutomaticRange) {
    // The zero is subtracted before scaling: on range 1 a reading of 30100 leaves 30000. Range 1
    // has factor 1, range 0 divides by 10, and range 3 multiplies by 10 * 10 = 100. The flux
    // factor of 2 applies on top.
    eng->m_fZero[1] = 100;
    eng->m_fK12 = 10;
    eng->m_fK23 = 10;
    eng->m_fK34 = 10;
    eng->m_iTestType = 5;  // above 2: index 2
    eng->m_fFluxK[2] = 2;
    struct Case {
        const char* what;
        std::map<int, float> readings;
        int start;
        float ad, value;
        int endRange;
    } cases[] = {
        {"settles one up", {{0, 60000}, {1, 30100}}, 0, 30100, 2 * 30000, 1},
        {"stays strong: range 3", {{0, 60000}, {1, 60000}, {2, 60000}, {3, 60000}}, 0, 60000, 2 * 60000 * 100, 3},
        {"weak at range 0", {{0, 1000}}, 0, 1000, 2 * 1000 / 10.0f, 0},
        // Range 0 saturates, range 1 is too weak: the less sensitive range's reading.
        {"back and forth", {{0, 60000}, {1, 3100}}, 0, 3100, 2 * 3000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.phRanges.clear();
        // at() throws for a range that the case does not list, so a search that strays to an
        // unexpected range fails the test.
        fake.ph = [&](int r) { return c.readings.at(r); };
        g_iPhRange = g_iPhRangeLast = c.start;
        float ad = 0, value = 0;
        ASSERT_EQ(eng->SamplePhAutoRange(&ad, &value), 1);
        EXPECT_EQ(ad, c.ad);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(g_iPhRange, c.endRange);
        // A bound on the number of readings: two ranges that keep pointing at each other must not
        // make the search go round for long.
        EXPECT_LT(fake.phRanges.size(), 40u);
    }
    fake.ph = [](int) { return -1.0f; };  // the head does not answer
    float ad = 0, value = 0;
    EXPECT_EQ(eng->SamplePhAutoRange(&ad, &value), 0);
}

TEST_F(DevicesTest, CoolerStateFollowsTheHeadsAnswer) {
    fake.coolResult = 0;
    EXPECT_EQ(eng->SetCooler(0), 0);
    // The head refused, so the cooler is still recorded as on. The state changes only with the
    // confirmed call below.
    EXPECT_EQ(eng->m_bCoolOn, 1);
    fake.coolResult = 1;
    EXPECT_EQ(eng->SetCooler(0), 1);
    EXPECT_EQ(eng->m_bCoolOn, 0);
    std::string sn;
    ASSERT_EQ(eng->m_Head.ReadSN(&sn), 1);
    // The length is given explicitly. It shows that the last byte, 3, is kept as a character while
    // the three zero bytes are gone.
    EXPECT_EQ(sn, std::string("ABC7\x03", 5));
}

TEST_F(DevicesTest, MissingOrAbsentV2SpectrometerIsReportedOnce) {
    eng->m_strSpecType = "VRN3000_V2";
    Sim<SimAS161_SetInitResult_t>("libAS161.so", "SimAS161_SetInitResult")(-3);
    EXPECT_EQ(eng->OpenSpectrometer(), 0);
    EXPECT_TRUE(Said("No spectrometer found."));
    // The library is closed again after a failed start, and only once.
    EXPECT_EQ(Sim<SimAS161_Calls_t>("libAS161.so", "SimAS161_Calls")("Close"), 1);

    // Without this the message from the first failure would satisfy the second check.
    messages.clear();
    // A program directory without the library (the one above stays loaded under its own path).
    fs::create_directories(dir + "bare");
    g_strAppPath = dir + "bare/";
    // A new engine is needed because the first one has already loaded the library and would not
    // look in the new directory.
    auto other = std::make_unique<CSpecEngine>();
    other->m_strSpecType = "VRN3000_V2";
    EXPECT_EQ(other->OpenSpectrometer(), 0);
    EXPECT_TRUE(Said("No spectrometer found."));
    float data[4096];
    EXPECT_EQ(other->m_SpecV2.Sample(10, 1, data, 0), 0);

    eng->m_strSpecType = "NO_SUCH_TYPE";
    EXPECT_EQ(eng->OpenSpectrometer(), 0);
}

TEST_F(DevicesTest, V3OverUsbAveragesAndRefusesMoreReadsThanItHolds) {
    eng->m_strSpecType = "VRN3000_V3_USB";
    ASSERT_EQ(eng->OpenSpectrometer(), 1);
    EXPECT_EQ(eng->m_nPixNum, 2048);
    EXPECT_EQ(Sim<SimBwtek_LastTestParam_t>("libbwtekusb.so", "SimBwtek_LastTestParam")(), 20);
    int sat = 0;
    ASSERT_EQ(eng->SampleDevice(50, 3, 0, &sat, 0), 1);
    // The mean of 0, 10 and 20. The last pixel adds its own index to that: 2047 + 10 = 2057.
    EXPECT_FLOAT_EQ(eng->m_fAD[0], 10.0f);  // reads of 0, 10, 20
    EXPECT_FLOAT_EQ(eng->m_fAD[2047], 2057.0f);
    const auto calls = Sim<SimBwtek_Calls_t>("libbwtekusb.so", "SimBwtek_Calls");
    EXPECT_EQ(calls("DataReadUSB"), 3);
    // 101 reads and 0 reads are turned down before the device is touched, so the call count stays
    // at 3. The 100 tried afterwards is the largest number accepted.
    for (int average : {101, 0}) {
        EXPECT_EQ(eng->SampleDevice(50, average, 0, &sat, 0), 0);
        EXPECT_EQ(calls("DataReadUSB"), 3);
    }
    EXPECT_EQ(eng->SampleDevice(50, 100, 0, &sat, 0), 1);

    fs::create_directories(dir + "bare");
    g_strAppPath = dir + "bare/";
    auto other = std::make_unique<CSpecEngine>();
    other->m_strSpecType = "VRN3000_V3_USB";
    EXPECT_EQ(other->OpenSpectrometer(), 0);
}

TEST_F(DevicesTest, SerialProbeChecksTheReply) {
    struct Case {
        // A valid reply starts with the bitwise complement of the '%' sent, 0xDA for 0x25. The
        // second case merely echoes the '%' and must be refused, although the number after it is
        // well formed.
        std::vector<uint8_t> reply;
        int result;
        float value;
    } cases[] = {
        {{uint8_t(~'%'), ' ', '1', '2', '3', '.', '4', '5'}, 1, 123.45f},
        {{'%', ' ', '1', '2', '3', '.', '4', '5'}, 0, 0},
    };
    for (const Case& c : cases) {
        sim::PtyDevice pty;
        eng->m_Head.m_strProbeCom = pty.Path();
        float value = 0;
        int r = -1;
        // The probe waits for its answer, so it runs in a thread of its own while this one plays
        // the device. Its result and value may be read only after the join.
        std::thread t([&] { r = eng->m_Head.ProbeSerial(&value); });
        EXPECT_EQ(pty.ReadByte(3000), '%');
        pty.Write(c.reply);
        t.join();
        EXPECT_EQ(r, c.result);
        if (r) {
            EXPECT_FLOAT_EQ(value, c.value);
        }
    }
}

TEST_F(DevicesTest, DemoDeviceCallsAnswerWithoutTheHead) {
    g_bDemo = true;
    // Starts at -1, so the 0 checked below must have been written by the call.
    float v = -1;
    EXPECT_EQ(eng->Head().SamplePH(2, &v), 1);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(eng->Head().ProbeSerial(&v), 1);
    EXPECT_GE(v, 100.0f);
    EXPECT_LE(v, 300.0f);
    float t = -5;
    int ad = 0;
    EXPECT_EQ(eng->TestTemperature(0, 1, &t, &ad), 1);
    EXPECT_EQ(eng->SetCooler(0), 1);
    EXPECT_TRUE(fake.sele.empty());
    EXPECT_TRUE(fake.phRanges.empty());
}

// In demo mode the demo device stands in for whichever device the type names:
// the head's size and synthetic scans, or the fast spectrometers' size with
// the raw buffer left as it was; no device is touched.
TEST_F(DevicesTest, DemoDeviceStandsInForEachType) {
    g_bDemo = true;
    eng->m_iBinMode = 1;
    for (const char* type : kSpecTypes) {
        SCOPED_TRACE(type);
        eng->m_strSpecType = type;
        // A size that no device has, so the check below shows that opening sets it anew for each
        // type.
        eng->m_nPixNum = 7;
        ASSERT_EQ(eng->OpenSpectrometer(), 1);
        const bool head = std::string(type) == "ORVA2000_V1_USB";
        EXPECT_EQ(eng->m_nPixNum, head ? 1024 : 2048);
        EXPECT_EQ(eng->m_iMaxAD, 65536);
        // Marks the buffer, to tell the head's synthetic scan, which starts at 10000, from the
        // fast spectrometers, which must leave the -1 in place.
        std::fill(eng->m_fAD, eng->m_fAD + kMaxPix, -1.0f);
        int sat = -1;
        ASSERT_EQ(eng->SampleDevice(10, 1, 0, &sat, 0), 1);
        EXPECT_EQ(sat, 0);
        EXPECT_FLOAT_EQ(eng->m_fAD[0], head ? 10000.0f : -1.0f);
    }
    EXPECT_TRUE(fake.sele.empty());
    EXPECT_TRUE(fake.samples.empty());
    eng->m_strSpecType = "NO SUCH TYPE";
    EXPECT_EQ(eng->OpenSpectrometer(), 0);
}
