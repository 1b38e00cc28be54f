#pragma once
// Asks for a name of at most 14 characters (a new white-light zone's).
#include <QDialog>
#include <string>

class QLineEdit;

class CNameInputDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 14;
    explicit CNameInputDlg(QWidget* parent = nullptr);

    std::string m_strName = "NEW";
    void accept() override;

private:
    QLineEdit* m_pEdit;
};
