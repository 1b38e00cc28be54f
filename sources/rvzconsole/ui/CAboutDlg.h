#pragma once
// "关于 RVZConsole": the program's version and the instrument's, which the
// frame reads over the framed protocol while the box is open.
#include <QDialog>
#include <string>

class QLabel;

namespace rvzconsole {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The instrument's 4-character version, or unknown when it could not be read.
    void SetVersion(bool ok, const std::string& version);
    QLabel* VersionLabel() const { return m_pVersion; }

private:
    QLabel* m_pVersion;
};

}  // namespace rvzconsole
