// Acquisition through SANE's "test" back-end, configured in a folder of the
// test's own so that nothing of the system's scanner set-up takes part.
#include <gtest/gtest.h>

#include <fstream>
#include <stdlib.h>
#include <string>

#include "PicturePortApi.h"
#include "platform/profile.h"
#include "testsupport/fixture.h"

namespace {

class ScannerTest : public testsupport::ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        std::ofstream(m_dir + "dll.conf") << "test\n";
        setenv("SANE_CONFIG_DIR", m_dir.c_str(), 1);
        c = ImageControl_Create();
        ASSERT_NE(c, nullptr);
        v = c->lpVtbl;
    }
    void TearDown() override
    {
        ImageControl_Destroy(c);
        unsetenv("SANE_CONFIG_DIR");
        ScratchTest::TearDown();
    }
    IImageControl* c = nullptr;
    const IImageControlVtbl* v = nullptr;
};

TEST_F(ScannerTest, AcquiresAPictureFromTheTestBackEnd)
{
    // Without the scanner access open nothing is acquired.
    EXPECT_EQ(v->AcquireImage(c), PP_OK);
    int handle = -1;
    v->GetImageObject(c, &handle);
    EXPECT_EQ(handle, 0);

    EXPECT_EQ(v->InitTWAIN(c, nullptr), PP_OK);
    EXPECT_EQ(v->SelectTWAINDataSource(c, nullptr), PP_OK);
    const std::string source =
        platform::Profile(m_dir + "PicturePort.ini").GetString("TWAIN", "DataSource", "");
    if (source.rfind("test", 0) != 0)
        GTEST_SKIP() << "SANE's test back-end is not installed (package libsane1); scripts/setup.sh installs it";

    EXPECT_EQ(v->AcquireImage(c), PP_OK);
    int loaded = 0, w = 0, h = 0, planes = 0, bits = 0, colors = 0;
    ASSERT_EQ(v->IsLoaded(c, &loaded), PP_OK);
    EXPECT_EQ(loaded, 1);
    v->GetImageInfo(c, &w, &h, &planes, &bits, &colors);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(planes, 1);
    EXPECT_EQ(bits, 8);  // the back-end's default: grey, 8 bits
    EXPECT_EQ(colors, 256);

    // The picture is an ordinary image: it saves.
    const std::u16string name = u"scan.bmp";
    std::u16string path(m_dir.begin(), m_dir.end());
    path += name;
    EXPECT_EQ(v->SaveAs(c, reinterpret_cast<const uint16_t*>(path.c_str())), PP_OK);
    std::ifstream saved(m_dir + "scan.bmp", std::ios::binary);
    EXPECT_EQ(saved.get(), 'B');
    EXPECT_EQ(v->UninitTWAIN(c), PP_OK);
}

}  // namespace
