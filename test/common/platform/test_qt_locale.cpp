#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "platform/textfile.h"

using namespace platform;

// Qt sets the process locale from the environment when the application object
// is made; numbers written and read through the platform layer must not follow it.
TEST(QtLocale, NumbersStayCFormattedWhileAQApplicationExists) {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "platform_qt_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 3.25);
    ASSERT_STREQ(buf, "3,25") << "Qt did not take the German locale: the test proves nothing";

    EXPECT_EQ(FormatC("%.2f", 3.25), "3.25");
    EXPECT_EQ(FormatC("%g", 1e-5), "1e-05");
    double d = 0;
    EXPECT_EQ(ScanC("1.5e+000", "%lf", &d), 1);
    EXPECT_DOUBLE_EQ(d, 1.5);
    // The process locale itself is left as Qt set it.
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    EXPECT_STREQ(buf, "0,5");
    unsetenv("LC_ALL");
}
