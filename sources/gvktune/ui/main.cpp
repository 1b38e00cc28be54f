// GVK_Tune: the service program of the GVK programmable AC sources.
#include <QApplication>
#include <clocale>

#include <AppGlobals.h>

#include "CGVKCalDlg.h"
#include "GvkSettings.h"
#include "Serial.h"
#include "platform/appdir.h"
#include "platform/profile.h"
#include "ui/DialogSupport.h"
#include "ui/LanguageDlg.h"
#include "ui/UiLanguage.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");  // numbers in frames and files stay C-formatted
    orva::QtMessageSinkScope messages;
    g_strAppPath = platform::ProgramDir();
    // "COMn" names resolve through the section "Ports" of the program's profile.
    Serial::SetPortsProfile(GvkProfile().Path());

    int english = 1;
    if (!orva::ChooseStartLanguage("GVK_Tune", &english)) return 0;
    g_bEnglish = english;
    orva::BindUiLanguage(&g_bEnglish);

    CGVKCalDlg dlg(g_strAppPath);
    dlg.exec();
    return 0;
}
