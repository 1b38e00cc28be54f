#pragma once
// "登陆": the operator picks the source model and the serial port. The model
// starts as the one stored last ("Login"/"DeviceType", default "RVZ1020"),
// the port as COM1; the separator line of the model list is refused. When
// the dialog goes, the model it last took (or started with) is stored.
#include <QDialog>
#include <string>

class QComboBox;
class CButtonEx;
class CColorLabel;
namespace platform {
class Profile;
}

namespace rvzconsole {

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    // `webAddress`: the maker's web page behind the link label (none: no label).
    CLoginDlg(platform::Profile& profile, const std::string& webAddress, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    const std::string& Model() const { return m_strModel; }
    const std::string& Port() const { return m_strPort; }

public slots:
    void OnEnter();

private:
    platform::Profile& m_profile;
    std::string m_strModel, m_strPort;
    QComboBox* m_pModel;
    QComboBox* m_pPort;
};

}  // namespace rvzconsole
