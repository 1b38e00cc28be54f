// FormatTool: converts Orvalux run documents and ZEL-50 result files into the
// customer's sectioned text reports.
#include <QApplication>
#include <clocale>

#include <AppGlobals.h>
#include <platform/appdir.h>
#include <platform/langfile.h>
#include <ui/DialogSupport.h>

#include "ExportDlg.h"
#include "LanguageDlg.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");  // numbers in files stay C-formatted whatever the user's locale
    orva::QtMessageSinkScope messages;
    g_strAppPath = platform::ProgramDir();

    // A Chinese system takes the language of "set.lang", or asks once when there
    // is none; every other system runs in English.
    int english = 1;
    if (platform::SystemLanguageIsChinese() && !platform::ReadLanguageFile(&english)) {
        CLanguageDlg choice;
        if (choice.exec() != QDialog::Accepted) return 0;
        english = choice.English();
    }
    g_bEnglish = english;

    CExportDlg dlg;
    dlg.exec();
    return 0;
}
