#pragma once
// The seven texts that describe a test. The dialog edits copies: OK takes
// the fields, Cancel leaves the members as they were.
#include <QDialog>
#include <array>
#include <string>
#include <utility>

class QLineEdit;

namespace talvex {

class CTestInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTestInfoDlg(QWidget* parent = nullptr);

    std::string m_strDate;
    std::string m_strModel;
    std::string m_strNumber;
    std::string m_strRemark;
    std::string m_strTester;
    std::string m_strTemperature = "22.3";
    std::string m_strHumidity = "65";

    void ShowMembers();   // the members into the fields
    int exec() override;  // shows the members first
    void accept() override;

private:
    std::array<std::pair<QLineEdit*, std::string*>, 7> Fields();
    QLineEdit *m_pDate, *m_pModel, *m_pNumber, *m_pRemark, *m_pTester, *m_pTemperature, *m_pHumidity;
};

}  // namespace talvex
