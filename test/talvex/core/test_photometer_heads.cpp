// The serial heads against their simulators: the exact request bytes, the
// conversions per range, the clamps, the replies that are no reading, and the
// reopening after a failure.
#include <cmath>

#include "HeadSims.h"
#include "photometer_fixture.h"

using namespace talvex;
using sim::HeadBytes;
using sim::CommandHead;
using sim::CommandHeadSim;
using sim::FrameHeadSim;

namespace {

// The sensor count of the ZEL-80 family for a resistance (the inverse of the
// head's conversion).
float Zel80CountFor(double ohm) { return float((33767.5 * ohm - 31767500.0) / (ohm + 1000.0)); }

}  // namespace

TEST_F(PhotometerTest, Pt1000TableAndItsInverse) {
    EXPECT_FLOAT_EQ(ph->m_fPtR[0], 1000.0f);
    EXPECT_FLOAT_EQ(ph->m_fPtR[1000], 1385.000f);
    EXPECT_FLOAT_EQ(ph->m_fPtT[1499], 149.9f);
    for (double t : {0.0, 0.05, 23.37, 100.0, 149.9}) {
        const double ohm = 1000 + 3.90802 * t - 0.0005802 * t * t;
        EXPECT_NEAR(ph->Pt1000Temperature(float(ohm)), t, 0.01) << t;
    }
}

TEST_F(PhotometerTest, InterpolationAndRanges) {
    const float x[4] = {1, 2, 4, 8}, y[4] = {10, 20, 40, 80};
    EXPECT_FLOAT_EQ(Interpolate(x, y, 4, 3), 30);
    EXPECT_FLOAT_EQ(Interpolate(x, y, 4, 0), 0);    // first segment, extrapolated
    EXPECT_FLOAT_EQ(Interpolate(x, y, 4, 10), 100);  // last segment
    EXPECT_FLOAT_EQ(Interpolate(x, y, 2, 10), 100);  // two points: one segment
    float out = 7;
    EXPECT_FALSE(InterpolateChecked(x, y, 0, 3, &out));
    EXPECT_FALSE(InterpolateChecked(x, y, 1, 3, &out));
    const float flat[2] = {5, 5};
    EXPECT_FALSE(InterpolateChecked(flat, y, 2, 5, &out));
    EXPECT_EQ(out, 7);

    const float z[4] = {1, 2, 3, 4};
    EXPECT_FLOAT_EQ(RangeValue(101, 1, z, 10, 5, 2), 100);
    EXPECT_FLOAT_EQ(RangeValue(102, 2, z, 10, 5, 2), 10);
    EXPECT_FLOAT_EQ(RangeValue(103, 3, z, 10, 5, 2), 2);
    EXPECT_FLOAT_EQ(RangeValue(104, 4, z, 10, 5, 2), 1);
    EXPECT_FLOAT_EQ(RangeValue(104, 9, z, 10, 5, 2), 1);  // any other range is range 4
}

TEST_F(PhotometerTest, UnknownHeadFailsSilently) {
    ph->m_strLmType = "ZEL-60";
    float flux = 5, t = 6;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(flux, 5);
    EXPECT_TRUE(m_messages.empty());
}

// ---- ZEL-50 -------------------------------------------------------------------------

class Zel50Test : public PhotometerTest {
protected:
    CommandHeadSim head{CommandHead::Zel50};
    void SetUp() override {
        PhotometerTest::SetUp();
        ph->m_strLmType = "ZEL-50";
        ph->m_strLmCom = head.Path();
        Write("Gaincal.dat", "password12345\n1.5\n2 3 4\n", true);
        Write("fluxzero.dat", "10 20 30 40\n", true);
        std::string cal5;
        for (int i = 0; i < 81; ++i) cal5 += (i % 9 == 8) ? "9\n" : "9 ";
        Write("fluxcal5.dat", cal5 + "0.5\n", true);
        Write("temcal.dat", "2.0 100.0\n7 8\n4.0\n", true);
    }
};

TEST_F(Zel50Test, ReadsFluxPerRangeAndBothTemperatureForms) {
    const struct {
        int range;
        float ad;
        float flux;  // trunc(value x KF x 10) x 0.1, KF 0.5
    } cases[] = {
        {1, 1010.37f, 500.1f},           // (AD - Z1) x KF
        {2, 1020.0f, 1000.0f},           // (AD - Z2) x K1
        {3, 1030.0f, 3000.0f},           // (AD - Z3) x K1 x K2
        {4, 1040.0f, 12000.0f},          // (AD - Z4) x K3 x K1 x K2
        {7, 1010.0f, 500.0f},            // any other range: as range 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        head.ClearRequests();
        head.SetReply({0x98}, sim::Zel50Reply(500.0f, uint8_t(c.range), c.ad));
        float flux = 0, t = 0;
        ASSERT_EQ(ph->Sample(&flux, &t), 1);
        EXPECT_NEAR(flux, c.flux, 0.051f);
        EXPECT_FLOAT_EQ(t, (500.0f - 100.0f) / 4.0f + 2.0f);  // old calibration: (Tad - b) / e + a
        EXPECT_EQ(head.Requests(), std::vector<HeadBytes>{{0x98}});
        EXPECT_EQ(head.Baud(), 2400);
    }
    // The temperature table: Tad x 0.019536 + 100 - offset, interpolated.
    Write("temp.sta", "100 0\n200 100\n-123 -123\n");
    Write("temcal.dat", "10\n");
    ASSERT_EQ(ph->LoadTempCal(), 1);
    ph->m_bOldZel50 = 0;
    head.SetReply({0x98}, sim::Zel50Reply(2559.3f, 1, 1010.0f));  // 2559.3 x 0.019536 + 100 - 10 = 140
    float flux = 0, t = 0;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_NEAR(t, 40.0f, 0.01f);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(Zel50Test, MissingFileEmptyTableOrSilenceIsNoReading) {
    head.SetReply({0x98}, sim::Zel50Reply(500.0f, 1, 1010.0f));
    float flux = 3, t = 4;
    // Without a temperature table the temperature cannot be had.
    ph->m_bOldZel50 = 0;
    ph->m_nTempCount = 0;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    ph->m_bOldZel50 = 1;
    // A temperature slope of 0 divides nothing.
    Write("temcal.dat", "2.0 100.0\n7 8\n0\n");
    EXPECT_EQ(ph->Sample(&flux, &t), 0);

    const struct {
        const char* file;
        const char* message;
    } missing[] = {
        {"Gaincal.dat", "file Gaincal.dat can not find!"},
        {"fluxzero.dat", "File fluxzero.dat can not find!"},
        {"fluxcal5.dat", "File fluxcal5.dat can not find!"},
        {"temcal.dat", "file temcal.dat can not find!"},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.file);
        const std::string path = m_dir + m.file;
        std::filesystem::rename(path, path + ".away");
        ClearMessages();
        head.ClearRequests();
        EXPECT_EQ(ph->Sample(&flux, &t), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{m.message});
        EXPECT_TRUE(head.Requests().empty());  // the head is not even asked
        std::filesystem::rename(path + ".away", path);
    }
    EXPECT_EQ(flux, 3);
    EXPECT_EQ(t, 4);

    ClearMessages();
    head.SetReply({0x98}, {});
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    ph->m_strLmCom = m_dir + "no-such-port";
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(Messages().back(), "Can not open port " + m_dir + "no-such-port!");
}

// ---- LUMO-2000J/Z -------------------------------------------------------------------

TEST_F(PhotometerTest, Lumo2000JDecimalTextReplies) {
    CommandHeadSim head(CommandHead::Lumo2000J);
    ph->m_strLmType = "LUMO-2000J/Z";
    ph->m_strLmCom = head.Path();
    const struct {
        HeadBytes reply;
        int ok;
        float flux;
    } cases[] = {
        {sim::Lumo2000JReply("012.50"), 1, 12.5f},
        {sim::Lumo2000JReply("001234"), 1, 1234.0f},
        {sim::Lumo2000JReply(".12345"), 1, 0.12345f},
        {sim::Lumo2000JReply("12.5.0"), 0, 0},          // two points
        {sim::Lumo2000JReply("12 500"), 0, 0},          // no number
        {sim::Lumo2000JReply("--1.00"), 0, 0},
        {sim::Lumo2000JReply("001234", 0x38), 0, 0},    // wrong first byte
        {sim::Lumo2000JReply("001234", 0x37, 0x01), 0, 0},  // low bits of the second set
        {HeadBytes{0x37, 0x00, '1', '2'}, 0, 0},            // short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reply.begin() + 2, c.reply.end()));
        head.ClearRequests();
        head.SetReply({0xC8}, c.reply);
        float flux = -1, t = -1;
        EXPECT_EQ(ph->Sample(&flux, &t), c.ok);
        if (c.ok) EXPECT_FLOAT_EQ(flux, c.flux);
        else EXPECT_EQ(flux, -1);
        EXPECT_EQ(t, -1);  // no sensor
        EXPECT_EQ(head.Requests(), std::vector<HeadBytes>{{0xC8}});
        EXPECT_FALSE(head.ProgramHasPortOpen());
    }
}

// ---- ZEL-50(PLUS), ZEL-80 -------------------------------------------------------------

TEST_F(PhotometerTest, Zel80FluxAndClampedTemperature) {
    CommandHeadSim head(CommandHead::Zel80);
    ph->m_strLmCom = head.Path();
    ph->m_RefA.zero[1] = 100;
    ph->m_RefA.k12 = 4;
    ph->m_RefA.F = 2;
    head.SetReply({0x7D, 0x06, 0x02}, sim::Zel80FluxReply(500.06f, 2));
    const struct {
        double ohm;
        float t;
    } temps[] = {{1385.0, 100.0f}, {950.0, 0.0f}, {1650.0, 150.0f}};
    for (const char* type : {"ZEL-80", "ZEL-50(PLUS)"}) {
        ph->m_strLmType = type;
        for (const auto& c : temps) {
            SCOPED_TRACE(c.ohm);
            head.ClearRequests();
            head.SetReply({0x7D, 0x05}, sim::Zel80TempReply(Zel80CountFor(c.ohm)));
            float flux = 0, t = 0;
            ASSERT_EQ(ph->Sample(&flux, &t), 1);
            EXPECT_NEAR(flux, (500.0f - 100) / 4 * 2, 1e-3);  // AD cut to 0.1 first
            EXPECT_NEAR(t, c.t, 0.01);
            EXPECT_EQ(head.Requests(), (std::vector<HeadBytes>{{0x7D, 0x06, 0x02}, {0x7D, 0x05}}));
            EXPECT_EQ(head.Baud(), 4800);
        }
    }
    EXPECT_EQ(head.Handshakes(), 12);  // one before each exchange
    // A flux below the zero reads as its magnitude.
    head.SetReply({0x7D, 0x06, 0x02}, sim::Zel80FluxReply(60.0f, 2));
    float flux = 0, t = 0;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_FLOAT_EQ(flux, (100.0f - 60) / 4 * 2);

    // Wrong first bytes, and a head that does not answer its address.
    head.SetReply({0x7D, 0x05}, sim::Zel80TempReply(100.0f, 0xF9));
    flux = t = -1;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(flux, -1);  // nothing half written
    head.SetReply({0x7D, 0x06, 0x02}, sim::Zel80FluxReply(60.0f, 1, 0xFA));
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    head.answerAddress = false;
    head.ClearRequests();
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_TRUE(head.Requests().empty());
    EXPECT_TRUE(m_messages.empty());
}

// ---- ZEL-700, ZEL-50/80_V1 ----------------------------------------------------------

TEST_F(PhotometerTest, FrameChecksum) {
    const uint8_t data[4] = {0x00, 0x07, 0x00, 0x02};
    const uint16_t crc = Serial::Crc16(data, 4);
    EXPECT_EQ(crc & 0xFF, 0x24);
    EXPECT_EQ(crc >> 8, 0x30);
}

TEST_F(PhotometerTest, Zel700FramesFluxAndTemperature) {
    FrameHeadSim head;
    ph->m_strLmType = "ZEL-700";
    ph->m_strLmCom = head.Path();
    ph->m_RefA.zero[2] = 1000;
    ph->m_RefA.k12 = 10, ph->m_RefA.k23 = 5;
    ph->m_RefA.F = 3;
    ph->m_nAD1 = 1000, ph->m_nAD2 = 2000, ph->m_nAD3 = 4000;
    ph->m_fR1 = 1.0f, ph->m_fR2 = 1.2f, ph->m_fR3 = 1.6f;
    head.range = 3;
    head.SetReading([](int) { return 41000; });
    head.temperatureCount = 3000;  // R = 1.4 kilo-ohm
    float flux = 0, t = 0;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_FLOAT_EQ(flux, (41000.0f - 1000) / 50 * 3);
    EXPECT_NEAR(t, ph->Pt1000Temperature(1400.0f), 1e-4);
    const std::vector<HeadBytes> frames = {
        {0x06, 0x00, 0x06, 0x00, 0x00, 0, 0},
        {0x03, 0x00, 0x07, 0x00, 0x02, 0x24, 0x30},
        {0x03, 0x00, 0x02, 0x00, 0x02, 0, 0},
    };
    const auto got = head.Frames();
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::equal(frames[i].begin(), frames[i].begin() + 5, got[i].begin())) << i;
        const uint16_t crc = Serial::Crc16(got[i].data() + 1, 4);
        EXPECT_EQ(got[i][5], crc & 0xFF);
        EXPECT_EQ(got[i][6], crc >> 8);
    }
    EXPECT_EQ(got[1], frames[1]);
    // Each frame follows its address byte. (The parity the simulator sees for
    // that byte races with the driver's switch back, so the bytes are checked.)
    const std::vector<uint8_t> bytes = head.Bytes();
    ASSERT_EQ(bytes.size(), 24u);
    for (size_t at : {0u, 8u, 16u}) EXPECT_EQ(bytes[at], 125) << at;
    EXPECT_FALSE(head.ProgramHasPortOpen());

    // Temperatures clamp to 0..150.
    head.temperatureCount = 500;  // R = 0.9 kilo-ohm
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_EQ(t, 0.0f);
    head.temperatureCount = 9000;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_EQ(t, 150.0f);

    // A wrong CRC fails the reading and closes the port; the next one reopens it.
    head.badCrc = true;
    flux = t = -1;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(flux, -1);
    EXPECT_FALSE(head.ProgramHasPortOpen());
    head.badCrc = false;
    EXPECT_EQ(ph->Sample(&flux, &t), 1);
    // Temperature points that do not rise give no temperature.
    ph->m_nAD2 = ph->m_nAD1;
    head.temperatureCount = 500;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
}

TEST_F(PhotometerTest, Zel50V1AutomaticRanging) {
    FrameHeadSim head;
    ph->m_strLmType = "ZEL-50/80_V1";
    ph->m_strLmCom = head.Path();
    ph->m_RefB.zero[0] = 100, ph->m_RefB.zero[2] = 300, ph->m_RefB.zero[3] = 400;
    ph->m_RefB.k12 = 10, ph->m_RefB.k23 = 10, ph->m_RefB.k34 = 10;
    ph->m_RefB.F = 2;
    const struct {
        int start;
        int readings[4];  // ranges 1-4
        int endRange;
        std::vector<int> asked;
        float flux;
    } cases[] = {
        {1, {65000, 65000, 65000, 65000}, 1, {1}, (65000 - 100) * 2.0f},        // stays at the bottom
        {4, {100, 100, 100, 100}, 4, {4}, 0.0f},                                 // stays at the top; below its zero
        {1, {2000, 2500, 30300, 0}, 3, {1, 2, 3}, (30300 - 300) / 100.0f * 2},   // up twice
        {4, {0, 0, 20300, 61000}, 3, {4, 3}, (20300 - 300) / 100.0f * 2},        // down once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ph->m_nV1Range = c.start;
        head.ClearFrames();
        head.SetReading([r = c.readings](int range) { return r[range - 1]; });
        float flux = -1;
        ASSERT_EQ(ph->SampleZEL50V1(&flux), 1);
        EXPECT_EQ(ph->m_nV1Range, c.endRange);
        EXPECT_EQ(head.RangeRequests(), c.asked);
        EXPECT_NEAR(flux, c.flux, 1e-3);
        EXPECT_FALSE(head.ProgramHasPortOpen());
    }
    // A head whose readings contradict its ranges cannot hold the reading for ever.
    ph->m_nV1Range = 1;
    head.SetReading([](int range) { return range == 1 ? 2000 : 61000; });
    float flux = 0;
    EXPECT_EQ(ph->SampleZEL50V1(&flux), 1);
    EXPECT_LT(head.RangeRequests().size(), 12u);
    EXPECT_FLOAT_EQ(ph->ConvertZEL50V1(500, 0), 0.0f);
    EXPECT_FLOAT_EQ(ph->ConvertZEL50V1(500, 5), 0.0f);
    head.silent = true;
    EXPECT_EQ(ph->SampleZEL50V1(&flux), 0);
    EXPECT_FALSE(head.ProgramHasPortOpen());
}
