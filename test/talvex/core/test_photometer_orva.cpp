// The ORVA-2000 head through the spectral engine on a fake head: the
// transport chosen by the options, the photometer method, and the spectral
// method's dark scan at the first point of a run only.
#include "engine_fixture.h"
#include "talvex/Photometer.h"
#include "../talvex_test.h"

namespace {

struct CommModes {
    std::vector<std::pair<int, std::string>> modes;
    std::vector<int> bauds;
};
CommModes* g_comm = nullptr;

class Orva2000Test : public EngineTest {
protected:
    CommModes comm;
    std::unique_ptr<talvex::CPhotometer> ph;
    void SetUp() override {
        EngineTest::SetUp();
        g_comm = &comm;
        OrvaBus().GetCommMode = [](int usb, const char* port) {
            g_comm->modes.push_back({usb, port});
            return 1;
        };
        OrvaBus().SetCommBaud = [](int baud) {
            g_comm->bauds.push_back(baud);
            return 1;
        };
        ASSERT_EQ(talvex::LoadColorStandard(ORVA_APPDIR), 1);
        ph = std::make_unique<talvex::CPhotometer>(talvex_test::FastForm());
        ph->m_strLmType = "ORVA-2000";
        ph->m_strLmCom = "COM3";
        ph->m_nBinType = 0;
        g_bLumoUsb = 0;
        g_iPhRange = g_iPhRangeLast = 0;
    }
    void TearDown() override {
        ph.reset();
        g_bLumoUsb = 0;
        g_bFirstSpectral = 0;
        g_comm = nullptr;
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(Orva2000Test, PhotometerMethodOverEitherTransport) {
    fake.ph = [](int) { return 20000.0f; };
    float flux = 0, t = -1;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_GT(flux, 0.0f);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(comm.modes, (std::vector<std::pair<int, std::string>>{{0, "COM3"}}));
    EXPECT_TRUE(comm.bauds.empty());
    EXPECT_EQ(talvex::g_SpecEngine.m_iBin, 0);
    EXPECT_EQ(talvex::g_SpecEngine.m_iMode, 0);
    g_bLumoUsb = 1;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_EQ(comm.modes.back(), (std::pair<int, std::string>{1, "COM3"}));
    EXPECT_EQ(comm.bauds, std::vector<int>{9600});
    // Without the head's settings file there is no reading.
    fs::remove(m_dir + "cal/set.dat");
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
}

TEST_F(Orva2000Test, SpectralMethodDarkFirstOnlyAtTheFirstPoint) {
    ph->m_nOrvaMethod = 1;
    ph->m_nIntType = 1;
    ph->m_fIntTime = 50.0f;
    ph->m_nAvgNum = 2;
    g_bFirstSpectral = 1;
    // Behind filter 0 the head sees only its dark level.
    fake.counts = [this](int ms) {
        return !fake.sele.empty() && fake.sele.back().first == 0 ? 100.0f : 500.0f * float(ms);
    };
    float flux = 0, t = 0;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_GT(flux, 0.0f);
    EXPECT_EQ(g_bFirstSpectral, 0);
    EXPECT_EQ(g_fSpecIntTime, 50.0f);
    const size_t firstMoves = fake.sele.size();
    EXPECT_GT(firstMoves, 0u);  // the dark scan behind filter 0
    EXPECT_EQ(fake.samples.back()[3], 50);
    fake.sele.clear();
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    for (const auto& s : fake.sele) EXPECT_NE(s.first, 0) << "no dark scan after the first point";
    fake.failSample = 1;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
}
