#include "TermApp.h"

#include "LanguageDlg.h"
#include "Serial.h"
#include "platform/langfile.h"
#include "platform/profile.h"
#include "ui/DialogSupport.h"

namespace rvzterm {

bool ChooseLanguage(const TermVariant& variant, CRVZ1010MComm& link, const std::function<int(CLanguageDlg&)>& ask) {
    link.m_bOtherModel = 0;
    int english = 1;
    if (platform::SystemLanguageIsChinese() && !platform::ReadLanguageFile(&english)) {
        // The dialog is shown in Chinese: no language has been chosen yet.
        SetTermLanguage(0);
        CLanguageDlg choice(variant);
        if (ask(choice) != QDialog::Accepted) return false;
        english = choice.English();
        link.m_bOtherModel = choice.OtherModel();
    }
    SetTermLanguage(english);
    return true;
}

int RunTermApp(const TermVariant& variant, const CRVZPCDlg::ServiceOpener& service) {
    orva::QtMessageSinkScope messages;
    // "COMn" names resolve through the section "Ports" of the program's profile.
    Serial::SetPortsProfile(platform::Profile::ForIniFile(variant.iniFile).Path());
    static CRVZ1010MComm link;  // the program's one link, for its whole run
    if (!ChooseLanguage(variant, link, [](CLanguageDlg& d) { return d.exec(); })) return 0;
    CRVZPCDlg dlg(link, variant);
    dlg.SetServiceOpener(service);
    dlg.exec();
    return 0;
}

}  // namespace rvzterm
