// Orvalux: the measuring and analysis program of the array spectroradiometer.
#include <QApplication>
#include <clocale>
#include <string>
#include <vector>

#include "VesmarApp.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalux"));
    // The desktop pairs the window with the installed entry "orvalux.desktop".
    QGuiApplication::setDesktopFileName(QStringLiteral("orvalux"));
    // Numbers in files and profiles keep the C form whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    std::vector<std::string> args(argv + 1, argv + argc);
    CVesmarApp app;
    if (!app.InitInstance(args)) return app.ExitCode();
    const int code = qapp.exec();
    return app.ExitInstance(code);
}
