// The RS-232 spectrometer link end to end against the simulated head.
#include "EngineGlobals.h"
#include "SerialSpectrometer.h"
#include "SpecHeadSim.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives a CSerialSpec link against a simulated spectrometer head and compares what the link
// returns with what the head logged. TestSpectrum supplies known pixel values for the coding,
// decoding and retry tests, while the head's frame counts show which commands really went out.
// LinkTest gives each test a new link with waits set to 150 ms for a reply and 100 ms as the
// spectrum base, so missing replies cost little time. The link remembers its last settings, so the
// order of calls inside a test matters.
CSerialSpec::Timing Fast() {
    CSerialSpec::Timing t;
    t.replyMs = 150;
    t.spectrumBaseMs = 100;
    return t;
}

// Every step size the code knows: one-byte steps up and down at their limits,
// escapes for larger jumps, the ends of the 16-bit range.
std::vector<uint16_t> TestSpectrum() {
    std::vector<uint16_t> v(2048);
    v[0] = 4660;
    v[1] = 4665;
    v[2] = 4660;
    // From index 3 each value depends on i % 7, and often on its neighbour. Indices 3 to 9 come
    // out as 2931, 2931, 65535, 0, 127, 0 and 40000, then index 10 starts the next round with 10 *
    // 977 = 9770.
    for (int i = 3; i < 2048; ++i) {
        switch (i % 7) {
            case 0: v[i] = static_cast<uint16_t>(v[i - 1] + 127 > 65535 ? 0 : v[i - 1] + 127); break;
            case 1: v[i] = static_cast<uint16_t>(v[i - 1] >= 127 ? v[i - 1] - 127 : 65535); break;
            case 2: v[i] = static_cast<uint16_t>(v[i - 1] >= 128 ? v[i - 1] - 128 : 40000); break;
            case 3: v[i] = static_cast<uint16_t>((i * 977) & 0xFFFF); break;
            case 4: v[i] = v[i - 1]; break;
            case 5: v[i] = 65535; break;
            default: v[i] = 0; break;
        }
    }
    return v;
}

// g_bDemo is global and outlives the fixture, so it is cleared on both sides; otherwise the demo
// test could turn later tests into demo runs.
struct LinkTest : ::testing::Test {
    void SetUp() override {
        g_bDemo = false;
        link.SetTiming(Fast());
    }
    void TearDown() override { g_bDemo = false; }
    CSerialSpec link;
};

}  // namespace

TEST(SpecStream, CodesAsTheHeadDoes) {
    auto bytes = sim::SpecHeadSim::Encode(TestSpectrum());
    // 0x80 announces a full value with the high byte first: 0x12 0x34 is 4660. The next two bytes
    // are signed differences, 0x05 for +5 to 4665 and 0xFB for -5 back to 4660.
    const std::vector<uint8_t> start = {0x80, 0x12, 0x34, 0x05, 0xFB};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5), start);
}

TEST_F(LinkTest, DecodesAWholeSpectrumExactly) {
    sim::SpecHeadSim head(115200);
    const auto spectrum = TestSpectrum();
    head.SetSpectrum(spectrum);
    ASSERT_EQ(link.Open(head.Path(), 115200), 1);
    EXPECT_EQ(head.Pty().Baud(), 115200);
    // The -1 fill cannot occur in a 16-bit spectrum, so a pixel that was never written fails the
    // comparison.
    std::vector<float> pixels(2048, -1.0f);
    ASSERT_EQ(link.ReadSpectrum(100, 1, pixels.data()), 1);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(pixels[i], static_cast<float>(spectrum[i])) << "pixel " << i;
    EXPECT_EQ(pixels[0], 4660.0f);
    EXPECT_EQ(pixels[1], 4665.0f);
    EXPECT_EQ(pixels[2], 4660.0f);
}

TEST_F(LinkTest, FindsTheHeadAtItsRateAndSwitchesIt) {
    // The head starts at 38400 while the caller asks for 115200, so Open must first find the
    // head's rate and then move both ends.
    sim::SpecHeadSim head(38400);
    ASSERT_EQ(link.Open(head.Path(), 115200), 1);
    EXPECT_GT(head.Garbled(), 0) << "the 9600 attempt reaches the head as noise";
    EXPECT_EQ(head.HeadBaud(), 115200);
    EXPECT_EQ(link.Baud(), 115200);
    EXPECT_EQ(head.Pty().Baud(), 115200);
    const auto frames = head.Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.front(), "K0");
    EXPECT_EQ(frames.back(), "b") << "data mode 0 last, at the new rate";
    EXPECT_TRUE(head.Pty().NoParity());
}

TEST_F(LinkTest, SkipsTimeAndAverageTheHeadAlreadyHas) {
    sim::SpecHeadSim head;
    ASSERT_EQ(link.Open(head.Path(), 115200), 1);
    std::vector<float> pixels(2048);
    ASSERT_EQ(link.ReadSpectrum(50, 2, pixels.data()), 1);
    EXPECT_EQ(head.CountOf('I'), 1);
    // The average goes out twice; the second purge may cut the first copy.
    const int averages = head.CountOf('A');
    EXPECT_GE(averages, 1);
    // Same time and average as before: only the 'S' count grows, from 1 to 2.
    ASSERT_EQ(link.ReadSpectrum(50, 2, pixels.data()), 1);
    EXPECT_EQ(head.CountOf('I'), 1);
    EXPECT_EQ(head.CountOf('A'), averages);
    EXPECT_EQ(head.CountOf('S'), 2);
    EXPECT_EQ(link.IntTime(), 50);
    EXPECT_EQ(link.Average(), 2);
    // Only the time changes here, so a second 'I' frame must appear, and it must carry the new
    // value.
    ASSERT_EQ(link.ReadSpectrum(60, 2, pixels.data()), 1);
    EXPECT_EQ(head.CountOf('I'), 2);
    const auto frames = head.Frames();
    EXPECT_NE(std::find(frames.begin(), frames.end(), "I60"), frames.end());
}

TEST_F(LinkTest, SampleRetriesDroppedStreamsThreeTimes) {
    sim::SpecHeadSim head;
    head.SetSpectrum(TestSpectrum());
    ASSERT_EQ(link.Open(head.Path(), 115200), 1);
    std::vector<float> pixels(2048, 0.0f);
    // Two cut streams use up two tries and the third delivers, hence three 'S' frames. Three cuts
    // in the next round exhaust the tries, and the total reaches six.
    head.DropNextStreams(2, 300);
    EXPECT_EQ(link.Sample(10, 1, pixels.data()), 1);
    EXPECT_EQ(head.CountOf('S'), 3);
    EXPECT_EQ(pixels[2047], static_cast<float>(TestSpectrum()[2047]));

    head.DropNextStreams(3, 2);  // cut inside the first escape
    std::fill(pixels.begin(), pixels.end(), -1.0f);
    EXPECT_EQ(link.Sample(10, 1, pixels.data()), 0);
    EXPECT_EQ(head.CountOf('S'), 6);
    EXPECT_EQ(pixels[0], -1.0f) << "nothing decoded, nothing written";
}

TEST_F(LinkTest, RefusesBadRepliesAndRates) {
    sim::SpecHeadSim head;
    ASSERT_EQ(link.Open(head.Path(), 115200), 1);
    std::vector<float> pixels(2048, 0.0f);
    head.SetSpectrumTag('X');
    EXPECT_EQ(link.ReadSpectrum(10, 1, pixels.data()), 0) << "wrong tag";
    head.SetSpectrumTag('S');
    head.SetSilent(true);
    EXPECT_EQ(link.ReadSpectrum(10, 1, pixels.data()), 0) << "no reply";
    EXPECT_EQ(link.SetIntTime(77), 0);
    // The 10 comes from the earlier reads; the refused 77 must not replace it, or a later read
    // could skip a command the head still needs.
    EXPECT_EQ(link.IntTime(), 10) << "a failed command leaves the cache";
    head.SetSilent(false);
    EXPECT_EQ(link.SetIntTime(77), 1);

    const size_t before = head.Frames().size();
    EXPECT_EQ(link.SetBaud(57600), 0) << "a rate the head cannot take";
    EXPECT_EQ(link.Baud(), 115200);
    EXPECT_EQ(head.Frames().size(), before);
    EXPECT_EQ(link.Open(head.Path(), 57600), 0);
}

TEST_F(LinkTest, OpenAgainAndFreeOnDestruction) {
    sim::SpecHeadSim head;
    ASSERT_EQ(link.Open(head.Path(), 115200), 1);
    ASSERT_EQ(link.Open(head.Path(), 115200), 1) << "reopening lets go of the held port first";
    {
        CSerialSpec other;
        other.SetTiming(Fast());
        EXPECT_EQ(other.Open(head.Path(), 115200), 0) << "the port is held";
    }
    // A failed open still closes the port held before it, which is why the second link can take
    // that port afterwards.
    EXPECT_EQ(link.Open("/nonexistent/tty", 115200), 0);
    CSerialSpec other;
    other.SetTiming(Fast());
    EXPECT_EQ(other.Open(head.Path(), 115200), 1) << "the failed open released the port";
}

TEST_F(LinkTest, DemoModeTouchesNothing) {
    g_bDemo = true;
    std::vector<float> pixels(2048, 3.0f);
    // Even a path that does not exist opens in demo mode, and the pixel buffer keeps its fill of
    // 3.
    EXPECT_EQ(link.Open("/nonexistent/tty", 115200), 1);
    EXPECT_EQ(link.Sample(10, 1, pixels.data()), 1);
    EXPECT_EQ(pixels[0], 3.0f);
    EXPECT_EQ(pixels[2047], 3.0f);
    EXPECT_FALSE(link.IsOpen());
}
