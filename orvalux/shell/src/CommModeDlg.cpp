/*
 * Lets the operator choose between USB and RS232/485, the latter with a port. The constructor
 * reads the stored settings from the application profile into the members, InitDialog copies them
 * into the controls once, at the first showing or at OK, and accept reads the controls back and
 * saves them. Nothing is saved on Cancel. The port controls are visible only while the serial mode
 * is checked.
 */
#include "CommModeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "AppGlobals.h"
#include "CommMode.h"
#include "OkCancel.h"
#include "platform/profile.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CCommModeDlg::CCommModeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CCommModeDlg"));
    setWindowTitle(UiText("测量模式", "Communication Mode"));
    CommModeSettings s;
    s.Load(OpenAppProfile());
    m_iMode = s.mode;
    m_strPort = s.port;
    // The profile's showRs232 value is the state of the check box, whatever its name suggests: 1
    // means ticked, and accept stores it back the same way.
    m_bHide = s.showRs232;

    m_pUsb = new QRadioButton(UiText("USB模式   (&U)", "&USB mode"), this);
    m_pUsb->setObjectName(QStringLiteral("1021"));
    m_pSerial = new QRadioButton(UiText("RS232/485 (&R)", "&RS232/485"), this);
    m_pSerial->setObjectName(QStringLiteral("1022"));
    m_pPortLabel = new QLabel(UiText("串口选择:", "Serial port:"), this);
    m_pPortLabel->setObjectName(QStringLiteral("1088"));
    m_pPort = new QComboBox(this);
    m_pPort->setObjectName(QStringLiteral("1009"));
    m_pPort->setEditable(true);  // a port outside COM1..COM8 (a device path) can be typed
    for (int i = 1; i <= 8; ++i) m_pPort->addItem(QStringLiteral("COM%1").arg(i));
    m_pHide = new QCheckBox(UiText("以后不显示此界面", "Do not show this again"), this);
    m_pHide->setObjectName(QStringLiteral("1185"));

    QDialogButtonBox* buttons = MakeOkCancel(this);

    auto* grid = new QGridLayout;
    grid->addWidget(m_pUsb, 0, 0, 1, 2);
    grid->addWidget(m_pSerial, 1, 0, 1, 2);
    grid->addWidget(m_pPortLabel, 2, 0);
    grid->addWidget(m_pPort, 2, 1);
    grid->addWidget(m_pHide, 3, 0, 1, 2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(buttons);
    // The clicked signal comes from the operator only, not from setChecked, so InitDialog has to
    // call ShowPortChoice itself. The two radios exclude each other, and both are connected so
    // that either choice updates the port controls.
    connect(m_pUsb, &QRadioButton::clicked, this, &CCommModeDlg::ShowPortChoice);
    connect(m_pSerial, &QRadioButton::clicked, this, &CCommModeDlg::ShowPortChoice);
}

void CCommModeDlg::InitDialog() {
    // Later showings keep the state of the controls; only the first call takes it from the
    // members.
    if (m_bInitDone) return;
    m_bInitDone = true;
    (m_iMode ? m_pSerial : m_pUsb)->setChecked(true);
    // The box is editable, so a stored port that is not in the list, such as a device path, still
    // appears as its text.
    m_pPort->setCurrentText(QString::fromStdString(m_strPort));
    m_pHide->setChecked(m_bHide != 0);
    ShowPortChoice();
}

void CCommModeDlg::showEvent(QShowEvent* e) {
    InitDialog();
    QDialog::showEvent(e);
}

// Only hides the port controls; the text stays in the box, so switching to USB and back does not
// lose the port.
void CCommModeDlg::ShowPortChoice() {
    const bool serial = m_pSerial->isChecked();
    m_pPortLabel->setVisible(serial);
    m_pPort->setVisible(serial);
}

void CCommModeDlg::accept() {
    // Fills the controls if the dialog was never shown; otherwise the unchecked radios and the
    // preset first list entry would replace the stored mode and port.
    InitDialog();
    m_iMode = m_pSerial->isChecked() ? 1 : 0;
    // Taken in USB mode too, so the hidden port is saved along with mode 0. Surrounding blanks are
    // dropped, and an empty text is stored as it is.
    m_strPort = m_pPort->currentText().trimmed().toStdString();
    m_bHide = m_pHide->isChecked() ? 1 : 0;
    platform::Profile p = OpenAppProfile();
    // The values are given by position: mode, port, then the check box state. A change to the
    // order of the fields in CommModeSettings has to be followed here.
    CommModeSettings{m_iMode, m_strPort, m_bHide}.Save(p);
    QDialog::accept();
}
