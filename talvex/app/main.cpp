// Talvex, the lamp stabilisation analyser.
#include <QApplication>
#include <clocale>

#include "CTalvexApp.h"
#include "ui/DialogSupport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Numbers in files and profiles keep the C form whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    orva::QtMessageSinkScope messages;
    talvex::CTalvexApp theApp;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!theApp.InitInstance(args, true)) return 0;
    return theApp.ExitInstance(app.exec());
}
