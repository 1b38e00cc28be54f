// Talvex's colorimetric tables and interpolations, and its spectral record's
// archive form.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "ColorStandard.h"
#include "platform/archive.h"
#include "talvex/ColorTables.h"
#include "talvex/SpecRecord.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/fixture.h"

using namespace talvex;
namespace fs = std::filesystem;

namespace {
struct ColorTablesTest : testsupport::ScratchTest {
    void SetUp() override {
        ScratchTest::SetUp();
        g_bEnglish = 1;
    }
};
}  // namespace

TEST_F(ColorTablesTest, MissingTablesAreStarredInBothLanguages) {
    for (const char* f : {"standard.ren", "standard.xyz", "xy001.ex"})
        fs::copy_file(std::string(ORVA_APPDIR) + f, m_dir + f);
    EXPECT_EQ(LoadColorStandard(m_dir), 0);
    g_bEnglish = 0;
    EXPECT_EQ(LoadColorStandard(m_dir), 0);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0],
              "Can not Find Relative File,Please Connected With Ostrelin Instrument Co.,Ltd!\n\n"
              "  1.standard.ren.\n  2.standard.xyz.\n* 3.stad1nm.xyz.\n  4.xy001.ex.");
    EXPECT_EQ(m_messages[1],
              "未找到相关文件,请与澄栖公司联系!\n\n  1.standard.ren 找到.\n  2.standard.xyz 找到.\n"
              "* 3.stad1nm.xyz  未找到.\n  4.xy001.ex     找到.");
    EXPECT_TRUE(fs::exists(m_dir + "SUV_2.tab"));

    // The shipped tables: all four found, and the photopic curve peaks at 555 nm.
    m_messages.clear();
    ASSERT_EQ(LoadColorStandard(ORVA_APPDIR), 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_NEAR(Photopic(555 - 380), 1.0f, 1e-3);
    EXPECT_EQ(Photopic(401), 0.0f);
    EXPECT_EQ(g_ColorStandard.m_Pic1976, nullptr);
}

TEST_F(ColorTablesTest, LinearInterpolationAndWhatItRefuses) {
    const float x[] = {400, 410, 420, 430}, y[] = {1, 2, 4, 8};
    float v = 0;
    ASSERT_TRUE(Interpolate(x, y, 4, 420, &v));
    EXPECT_EQ(v, 4.0f);  // a table wavelength gives its row
    ASSERT_TRUE(Interpolate(x, y, 4, 425, &v));
    EXPECT_EQ(v, 6.0f);
    ASSERT_TRUE(Interpolate(x, y, 4, 390, &v));
    EXPECT_EQ(v, 0.0f);  // the first segment goes on
    ASSERT_TRUE(Interpolate(x, y, 4, 440, &v));
    EXPECT_EQ(v, 12.0f);
    // Fewer than two points, or two equal abscissae around the point: no value.
    EXPECT_FALSE(Interpolate(x, y, 1, 400, &v));
    const float flat[] = {400, 400, 410};
    EXPECT_FALSE(Interpolate(flat, y, 3, 400, &v));
    double d = 0;
    EXPECT_FALSE(InterpolateGrid(380.0, 0.0, 5, std::vector<double>(5, 1.0).data(), 380.0, &d));
    // A descending table.
    const double dx[] = {30, 20, 10}, dy[] = {3, 2, 1};
    ASSERT_TRUE(InterpolateEdge(dx, dy, 3, 15.0, &d));
    EXPECT_DOUBLE_EQ(d, 1.5);
}

TEST_F(ColorTablesTest, BeyondTheLastPixelACubicThroughTheTail) {
    // 1024 pixel wavelengths ending at 779.5 nm; the signal a cubic in them.
    std::vector<double> x(1024), y(1024);
    const auto f = [](double w) {
        const double t = w - 700.0;
        return 1.0 + 0.01 * t + 1e-4 * t * t - 2e-6 * t * t * t;
    };
    for (int p = 0; p < 1024; ++p) {
        x[size_t(p)] = 390.0 + (779.5 - 390.0) * p / 1023.0;
        y[size_t(p)] = f(x[size_t(p)]);
    }
    double v = 0;
    ASSERT_TRUE(InterpolateEdge(x.data(), y.data(), 1024, 780.0, &v));
    EXPECT_NEAR(v, f(780.0), 1e-9);
    const double line = y[1023] + (780.0 - x[1023]) / (x[1023] - x[1022]) * (y[1023] - y[1022]);
    EXPECT_GT(std::fabs(line - f(780.0)), 1e-6);  // not the last segment's line
    ASSERT_TRUE(InterpolateGrid(390.0, (779.5 - 390.0) / 1023.0, 1024, y.data(), 780.0, &v));
    EXPECT_NEAR(v, f(780.0), 1e-9);
}

TEST_F(ColorTablesTest, RecordsOfTheTagsTalvexReads) {
    CSpecData r;
    r.m_fPh = 123.5f;
    r.m_fIntTime = 64;
    r.m_arSpectrum = {0.1f, 0.5f, 1.0f};
    r.m_strModel = "T8";
    for (char v = 'A'; v <= 'O'; ++v) {
        SCOPED_TRACE(v);
        platform::ArchiveWriter w;
        r.Serialize(w, v);
        platform::ArchiveReader in(w.Data());
        CSpecData back;
        m_messages.clear();
        const bool read = LoadRecord(back, in);
        if (v <= 'I') {
            ASSERT_TRUE(read);
            EXPECT_EQ(back.m_fPh, 123.5f);
            EXPECT_EQ(back.m_arSpectrum, r.m_arSpectrum);
            EXPECT_EQ(back.m_strModel, "T8");
            EXPECT_TRUE(in.AtEnd());
            EXPECT_TRUE(m_messages.empty());
        } else {
            EXPECT_FALSE(read);
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], std::string("Can not open this file!\nORVA_2000_") + v);
        }
    }
    // Talvex writes the layout "ORVA_2000_I".
    platform::ArchiveWriter w;
    StoreRecord(r, w);
    platform::ArchiveReader tag(w.Data());
    EXPECT_EQ(tag.ReadString(), "ORVA_2000_I");
    platform::ArchiveWriter other;
    other.WriteString("KMR410_DATA_A");
    platform::ArchiveReader in(other.Data());
    CSpecData back;
    g_bEnglish = 0;
    EXPECT_FALSE(LoadRecord(back, in));
    EXPECT_EQ(m_messages.back(), "打开文件类型错误!\nKMR410_DATA_A");
}
