// RVZConsole, the control panel of the RVZ programmable AC sources.
#include <QApplication>
#include <clocale>

#include "CRVZConsoleApp.h"
#include "ui/DialogSupport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Numbers in files and profiles keep the C form whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    orva::QtMessageSinkScope messages;
    rvzconsole::CRVZConsoleApp theApp;
    if (!theApp.InitInstance()) return 0;
    return theApp.ExitInstance(app.exec());
}
