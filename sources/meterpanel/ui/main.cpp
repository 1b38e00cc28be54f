// MeterPanel: reads a power meter over GPIB.
#include <QApplication>
#include <clocale>

#include "CMeterPanelDlg.h"
#include "ui/DialogSupport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    orva::QtMessageSinkScope messages;
    CMeterPanelDlg dlg;
    dlg.exec();
    return 0;
}
