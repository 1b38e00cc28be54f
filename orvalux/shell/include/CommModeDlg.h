#pragma once
// The head's communication mode, asked at start: USB or RS-232/485 with its
// port, and "do not show this again". Reads its profile section "SeleMode" when
// built; OK writes it back.
#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

class CCommModeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCommModeDlg(QWidget* parent = nullptr);

    int m_iMode = 0;         // 0 USB, 1 RS-232/485
    std::string m_strPort;   // "COM1" .. "COM8" or the text typed
    int m_bHide = 1;         // check 1185

    // Shows the members (once, when first shown).
    void InitDialog();
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowPortChoice();
    QRadioButton *m_pUsb, *m_pSerial;
    QLabel* m_pPortLabel;
    QComboBox* m_pPort;
    QCheckBox* m_pHide;
    bool m_bInitDone = false;
};
