/*
 * Draws the white zone diagram into images held in memory and judges the result by counting pixels
 * of given colours, so no reference picture is needed. The first test loads a zone file and draws
 * it in screen style and in print style; the second plants a mouse pick and reads back the point
 * that drawing derived from it. Painting text needs a living QGuiApplication, so each test creates
 * App before anything else.
 */
#include "ZoneDiagram.h"

#include "WhiteZoneSet.h"

#include <platform/path.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

int CountColour(const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) ++n;
    return n;
}

void SaveShot(const QImage& img, const char* name) {
    const QString dir = QString(ORVA_BINARY_DIR) + "screenshots";
    QDir().mkpath(dir);
    img.save(dir + "/" + name);
}

// QGuiApplication keeps a reference to argc and uses argv, so both must outlive it. Members are
// built in declaration order, hence app stands last.
struct App {
    int argc = 1;
    char arg0[8] = "test";
    char* argv[1] = {arg0};
    QGuiApplication app{argc, argv};
};

}  // namespace

TEST(ZoneDiagram, ScreenAndPrintDrawZonesPointAndClass) {
    App app;
    CWhiteZoneSet set;
    ASSERT_EQ(set.Load(platform::ResolvePath(std::string(ORVA_APPDIR) + "Class\\White_ANSI.WCL")), 1);
    set.m_fCurX = 0.3818f;
    set.m_fCurY = 0.3797f;

    QImage screen(640, 480, QImage::Format_RGB32);
    screen.fill(QColor(0, 158, 255));
    {
        // The inner scope ends the painter before the image is saved or read.
        QPainter p(&screen);
        DrawWhiteZoneDiagram(set, p, 0, 0, 640, 480, 3, 0);
    }
    SaveShot(screen, "zone_diagram_screen.png");
    // The tick labels ("0.40") lie whole inside the rectangle given: drawn into
    // the middle of a larger picture, nothing lands outside it.
    QImage wide(840, 680, QImage::Format_RGB32);
    // On this blue ground, pure white outside the rectangle can only come from the diagram.
    wide.fill(QColor(0, 158, 255));
    {
        QPainter p(&wide);
        DrawWhiteZoneDiagram(set, p, 100, 100, 740, 580, 3, 0);
    }
    int outside = 0;
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            if ((x < 100 || x >= 740 || y < 100 || y >= 580) && (wide.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++outside;
    EXPECT_EQ(outside, 0) << "text drawn past the rectangle";
    EXPECT_GT(CountColour(screen, qRgb(0, 255, 255)), 100) << "highlighted zone";
    EXPECT_GT(CountColour(screen, qRgb(255, 0, 0)), 10) << "current point";
    EXPECT_GT(CountColour(screen, qRgb(255, 255, 255)), 500) << "frame, zones and texts";

    QImage paper(800, 1000, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        DrawWhiteZoneDiagram(set, p, 0, 0, 800, 1000, -1, 1);
    }
    SaveShot(paper, "zone_diagram_print.png");
    EXPECT_EQ(CountColour(paper, qRgb(0, 0, 255)), 0) << "nothing highlighted";
    EXPECT_GT(CountColour(paper, qRgb(0, 0, 0)), 2000);
}

TEST(ZoneDiagram, ClickBecomesTheCurrentPoint) {
    App app;
    CWhiteZoneSet set;
    CWhiteZone z;
    z.m_arX = {0.3f, 0.5f, 0.5f, 0.3f};
    z.m_arY = {0.3f, 0.3f, 0.5f, 0.5f};
    set.m_arZone.push_back(z);
    QImage img(500, 500, QImage::Format_RGB32);
    img.fill(Qt::black);
    // The pick is in image pixels; the next drawing turns it into chromaticity, here (250, 250)
    // into about (0.4, 0.4).
    set.m_bPickPending = 1;
    set.m_ptPick.x = 250;
    set.m_ptPick.y = 250;
    {
        QPainter p(&img);
        DrawWhiteZoneDiagram(set, p, 0, 0, 500, 500, 0, 0);
    }
    // The middle of the plot is the middle of the zone.
    EXPECT_NEAR(set.m_fCurX, 0.4f, 0.02f);
    EXPECT_NEAR(set.m_fCurY, 0.4f, 0.02f);
    EXPECT_EQ(set.Classify(set.m_fCurX, set.m_fCurY), "NEW");
}
