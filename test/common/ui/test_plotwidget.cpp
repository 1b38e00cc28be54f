#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <limits>

#include "testsupport/recording_device.h"
#include "ui/PlotWidget.h"

// Fontconfig keeps its caches until the process ends; the leak checker of the
// sanitizer build would count them against the test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "plotwidget_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QApplication::instance());
    if (!app) app = new QApplication(argc, argv);
    return *app;
}

}  // namespace

// A reading or a table value of any size must never stall the drawing: an
// endless axis or one narrower than its values' precision still paints.
TEST(PlotWidget, PaintsAnyRange) {
    App();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QVector<QPointF> points;
        double ymin, ymax;  // set by hand when ymax > ymin, else autoscaled
    } cases[] = {
        {"ordinary", {{0, 1}, {1, 2}, {2, 1.5}}, 0, 0},
        {"endless reading", {{0, 1}, {1, inf}}, 0, 0},
        {"Y range up to infinity", {{0, 1}, {1, 2}}, 0, inf},
        {"one step of precision", {{1e17, 0}, {1e17 + 16, 1}}, 0, 0},
        {"not a number", {{0, std::nan("")}, {1, 1}}, 0, 0},
    };
    for (const Case& c : cases) {
        orva::PlotWidget plot;
        plot.resize(360, 240);
        plot.SetPoints(c.points);
        plot.AutoScale();
        if (c.ymax > c.ymin) plot.SetYRange(c.ymin, c.ymax);
        QImage img = plot.grab().toImage();
        EXPECT_EQ(img.size(), QSize(360, 240)) << c.what;
    }
}

// The axis titles and the tick labels do not run into each other or off the
// widget: the Y title sits above the top label, the last X label inside.
TEST(PlotWidget, TitlesAndLabelsStayApart) {
    App();
    orva::PlotWidget plot;
    plot.resize(620, 200);
    plot.SetAxisTitles("DA Value", "Voltage(V)");
    plot.SetXRange(0, 70000);
    plot.SetYRange(0, 300);
    testsupport::RecordingDevice dev(620, 200);
    plot.render(&dev);
    const testsupport::PaintOp* title = dev.FindText("Voltage(V)");
    const testsupport::PaintOp* top = dev.FindText("300");
    const testsupport::PaintOp* last = dev.FindText("70000");
    ASSERT_TRUE(title && top && last);
    EXPECT_FALSE(title->TextBox().intersects(top->TextBox()));
    for (const testsupport::PaintOp& t : dev.Texts()) {
        EXPECT_GE(t.TextBox().left(), 0) << t.text.toStdString();
        EXPECT_LE(t.TextBox().right(), 620) << t.text.toStdString();
    }
}
