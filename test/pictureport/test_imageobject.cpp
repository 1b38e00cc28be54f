#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ColorStandard.h"
#include "PicturePort.h"
#include "image/ImageLoad.h"
#include "testsupport/program_data.h"

namespace fs = std::filesystem;

namespace {

const QColor kLocus(0, 0, 160);  // the spectral locus colour of the generated pictures

class ImageObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_imageobject";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    fs::path Temp(const std::string& name)
    {
        return fs::temp_directory_path() / ("pictureport_" + std::to_string(::getpid()) + "_" + name);
    }
    std::string SavedBmp(const std::string& name, int w, int h, QColor fill)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(fill);
        const std::string path = Temp(name).string();
        EXPECT_TRUE(img.save(QString::fromStdString(path), "BMP"));
        return path;
    }
    // The picture as drawn in natural size.
    static QImage Drawn(CImageObject& obj)
    {
        QImage img(obj.GetWidth(), obj.GetHeight(), QImage::Format_RGB32);
        QPainter p(&img);
        EXPECT_EQ(obj.Draw(&p, 0, 0, -1, -1, 0, 0), 1);
        return img;
    }
    // True when a pixel of the locus colour lies within +-1 of (x, y).
    static bool LocusNear(const QImage& img, int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.valid(x + dx, y + dy) && img.pixelColor(x + dx, y + dy) == kLocus) return true;
        return false;
    }
};

TEST_F(ImageObjectTest, LoadScaleDraw)
{
    const std::string path = SavedBmp("red.bmp", 8, 6, QColor(255, 0, 0));
    CImageObject obj;
    EXPECT_EQ(obj.IsLoaded(), 0);
    ASSERT_EQ(obj.Load(path), 1);
    EXPECT_EQ(obj.GetWidth(), 8);
    EXPECT_EQ(obj.GetHeight(), 6);
    EXPECT_EQ(obj.GetFileType(), 1);
    EXPECT_EQ(obj.GetLastError(), 0);

    ASSERT_EQ(obj.Scale(20, 10), 1);
    EXPECT_EQ(obj.GetWidth(), 20);
    EXPECT_EQ(obj.GetHeight(), 10);

    // The whole picture is stretched into the rectangle, in the painter's units.
    QImage target(50, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    ASSERT_EQ(obj.Draw(&p, 5, 7, 30, 20, 0, 0), 1);
    // Natural size at the kept position.
    ASSERT_EQ(obj.Draw(&p, CImageObject::kKeepPosition, 30, -1, -1, 0, 0), 1);
    p.end();
    EXPECT_EQ(target.pixelColor(5, 7), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(34, 26), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(35, 27), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(4, 7), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(24, 39), QColor(255, 0, 0));  // (5, 30) + 20 x 10
    EXPECT_EQ(target.pixelColor(25, 39), QColor(Qt::white));
    fs::remove(path);
}

TEST_F(ImageObjectTest, FailuresAndErrorCodes)
{
    CImageObject obj;
    QImage target(10, 10, QImage::Format_RGB32);
    QPainter p(&target);
    EXPECT_EQ(obj.Draw(&p, 0, 0, -1, -1, 0, 0), 0);
    EXPECT_EQ(obj.GetLastError(), CImageObject::kEmpty);
    EXPECT_EQ(obj.Scale(5, 5), 0);
    p.end();

    const std::string good = SavedBmp("blue.bmp", 4, 4, QColor(0, 0, 255));
    ASSERT_EQ(obj.Load(good), 1);

    // Not a picture this object reads: the current picture stays.
    const fs::path text = Temp("notes.bmp");
    std::ofstream(text) << "hello";
    EXPECT_EQ(obj.Load(text.string()), 0);
    EXPECT_EQ(obj.GetLastError(), CImageObject::kUnknownType);
    EXPECT_EQ(obj.IsLoaded(), 1);
    EXPECT_EQ(obj.Load(Temp("missing.bmp").string()), 0);
    EXPECT_EQ(obj.IsLoaded(), 1);

    // A BMP header with nothing behind it: the object is left empty.
    const fs::path cut = Temp("cut.bmp");
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 20);
    }
    EXPECT_EQ(obj.Load(cut.string()), 0);
    EXPECT_EQ(obj.GetLastError(), imageload::kPicTruncated);
    EXPECT_EQ(obj.IsLoaded(), 0);
    for (const fs::path& f : {fs::path(good), text, cut}) fs::remove(f);
}

TEST_F(ImageObjectTest, LocusPointOnItsMappedPixelInBothPictures)
{
    // 520 nm on the spectral locus of xy001.ex (0.01 nm steps from 380 nm).
    std::ifstream in(std::string(ORVA_APPDIR) + "xy001.ex");
    std::string line;
    for (int i = 0; i <= 14000; ++i) std::getline(in, line);
    double wl = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &wl, &x, &y), 3);  // C locale here
    ASSERT_NEAR(wl, 520.0, 1e-6);

    CImageObject cie1931, cie1976;
    ASSERT_EQ(cie1931.Load(std::string(ORVA_APPDIR) + "CIE1931.bmp"), 1);
    ASSERT_EQ(cie1976.Load(std::string(ORVA_APPDIR) + "CIE1976.bmp"), 1);
    const QImage pic1931 = Drawn(cie1931), pic1976 = Drawn(cie1976);

    {   // The CIE 1931 mark: x -0.1..0.9, y -0.1..1.0 over 99 % of the picture.
        const int W = cie1931.GetWidth(), H = cie1931.GetHeight();
        const int e = static_cast<int>(W - W * 0.01), f = static_cast<int>(H - H * 0.01);
        const int px = static_cast<int>((x + 0.1) * e + 0.5);
        const int py = static_cast<int>(f - (y + 0.1) * f * 0.90909094 + 0.5);
        EXPECT_TRUE(LocusNear(pic1931, px, py)) << px << "," << py;
        // And the mark does not land on locus colour far from the locus (the gamut centre).
        const int cx = static_cast<int>((0.33 + 0.1) * e + 0.5), cy = static_cast<int>(f - (0.33 + 0.1) * f * 0.90909094 + 0.5);
        EXPECT_FALSE(LocusNear(pic1931, cx, cy));
    }
    {   // The CIE 1976 mark: u' 0..0.7, v' 0..0.6 over the plot box.
        const int W = cie1976.GetWidth(), H = cie1976.GetHeight();
        const int a = static_cast<int>(0.05 * W), b = static_cast<int>(W - 0.06 * W);
        const int c = static_cast<int>(0.12 * H), d = static_cast<int>(H - 0.077 * H);
        const double den = -2 * x + 12 * y + 3, u = 4 * x / den, v = 9 * y / den;
        const int px = static_cast<int>((b - a) * u * 1.4285715 + a + 0.5);
        const int py = static_cast<int>(d - (d - c) * v * 1.6666666 + 0.5);
        EXPECT_TRUE(LocusNear(pic1976, px, py)) << px << "," << py;
    }
}

TEST_F(ImageObjectTest, ColourStandardsHoldThePicturesThroughTheAdapter)
{
    auto cs = std::make_unique<CColorStandard>();
    // Loading writes beside the tables: the process's own copy of them.
    cs->Load(testsupport::ProgramData());
    EXPECT_FALSE(cs->m_Pic1931);  // no factory: no pictures, nothing reported

    CColorStandard::SetImageFactory([] { return std::make_unique<ImageObjectAdapter<CImageObject>>(); });
    ASSERT_EQ(cs->Load(testsupport::ProgramData()), 1);
    ASSERT_TRUE(cs->m_Pic1931 && cs->m_Pic1976);
    EXPECT_EQ(cs->m_Pic1931->IsLoaded(), 1);
    EXPECT_EQ(cs->m_Pic1976->IsLoaded(), 1);
    // The printed diagram resamples the picture to its rectangle and draws it.
    ASSERT_EQ(cs->m_Pic1931->Scale(200, 220), 1);
    QImage page(300, 300, QImage::Format_RGB32);
    page.fill(Qt::black);
    QPainter p(&page);
    EXPECT_EQ(cs->m_Pic1931->Draw(&p, 10, 10, cs->m_Pic1931->GetWidth(), cs->m_Pic1931->GetHeight(), 0, 0), 1);
    p.end();
    EXPECT_EQ(page.pixelColor(12, 12), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(215, 12), QColor(Qt::black));
    CColorStandard::SetImageFactory({});
}

TEST_F(ImageObjectTest, DrawsEveryDepthInItsColours)
{
    struct Case {
        int bits;
        QColor shown;
    };
    // Red (COLORREF 0x0000FF) on each depth; one bit is black whatever the colour.
    for (const Case c : {Case{1, QColor(0, 0, 0)}, Case{4, QColor(255, 0, 0)}, Case{8, QColor(255, 0, 0)},
                         Case{16, QColor(255, 0, 0)}, Case{24, QColor(255, 0, 0)}, Case{32, QColor(255, 0, 0)}}) {
        SCOPED_TRACE(c.bits);
        CImageObject obj;
        ASSERT_EQ(obj.CreateBlank(7, 5, 1, c.bits, 0x0000FF), 1);
        const QImage img = Drawn(obj);
        EXPECT_EQ(img.pixelColor(0, 0), c.shown);
        EXPECT_EQ(img.pixelColor(6, 4), c.shown);
    }
    // Rows are stored bottom first but drawn top first.
    CImageObject obj;
    ASSERT_EQ(obj.CreateBlank(2, 2, 1, 24, 0xFFFFFF), 1);
    obj.Lock()[54 + 8] = 0;  // stored row 1 (the top row), blue, green, red of pixel 0
    obj.Lock()[54 + 9] = 0;
    obj.Lock()[54 + 10] = 0;
    const QImage img = Drawn(obj);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(0, 1), QColor(255, 255, 255));
}

TEST_F(ImageObjectTest, CreateFromPaintDevices)
{
    QImage screen(40, 30, QImage::Format_ARGB32_Premultiplied);
    screen.fill(QColor(0, 128, 255));
    screen.setPixelColor(10, 5, QColor(255, 0, 0));
    CImageObject obj;
    ASSERT_EQ(obj.CreateFromDC(&screen, 10, 5, 20, 10), 1);
    EXPECT_EQ(obj.GetWidth(), 20);
    EXPECT_EQ(obj.GetHeight(), 10);
    EXPECT_EQ(obj.GetBits(), 32);
    EXPECT_EQ(obj.GetName().rfind("UNNAMED", 0), 0u);
    QImage drawn = Drawn(obj);
    EXPECT_EQ(drawn.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(drawn.pixelColor(1, 0), QColor(0, 128, 255));

    // A pixmap, partly beyond its edge: the part outside is black.
    QPixmap pixmap = QPixmap::fromImage(screen);
    ASSERT_EQ(obj.CreateFromDC(&pixmap, 35, 0, 10, 2), 1);
    drawn = Drawn(obj);
    EXPECT_EQ(drawn.pixelColor(4, 0), QColor(0, 128, 255));
    EXPECT_EQ(drawn.pixelColor(5, 0), QColor(0, 0, 0));

    // The copy is 24 bits once converted, as a picture export saves it.
    ASSERT_EQ(obj.ChangeFormat(24), 1);
    const fs::path out = Temp("export.jpg");
    ASSERT_EQ(obj.SaveAs(out.string(), -1), 1);
    EXPECT_EQ(CImageObject().Load(out.string()), 1);
    fs::remove(out);

    EXPECT_EQ(obj.CreateFromDC(&screen, 0, 0, 0, 10), 0);
    EXPECT_EQ(obj.IsLoaded(), 0);
    EXPECT_EQ(obj.CreateFromDC(nullptr, 0, 0, 5, 5), 0);
}

}  // namespace
