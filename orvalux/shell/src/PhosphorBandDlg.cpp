/*
 * Lets the user choose between automatic bands and typed blue and yellow wavelength ranges. The
 * caller's values live in the members: InitDialog copies them into the fields once, and accept
 * copies them back only after all four numbers have passed the checks, so a cancelled or refused
 * entry leaves the members as they were. The check box merely enables or disables the manual
 * fields through EnableBands.
 */
#include "PhosphorBandDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "AppGlobals.h"
#include "OkCancel.h"
#include "platform/message.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CPhosphorBandDlg::CPhosphorBandDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CPhosphorBandDlg"));
    setWindowTitle(UiText("荧光粉转换效率设置", "Phosphor Efficiency Settings"));
    auto edit = [this](const char* id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(id));
        e->setFixedWidth(70);
        return e;
    };
    m_pAuto = new QCheckBox(UiText("自动设置波段(&A)", "&Automatic bands"), this);
    m_pAuto->setObjectName(QStringLiteral("1002"));
    m_pBlueLabel = new QLabel(UiText("蓝光波段;", "Blue band:"), this);
    m_pYellowLabel = new QLabel(UiText("黄光波段;", "Yellow band:"), this);
    m_pBlue1 = edit("1220");
    m_pBlue2 = edit("1154");
    m_pYellow1 = edit("1155");
    m_pYellow2 = edit("1156");
    auto* grid = new QGridLayout;
    grid->addWidget(m_pAuto, 0, 0, 1, 5);
    grid->addWidget(m_pBlueLabel, 1, 0);
    grid->addWidget(m_pBlue1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("-"), this), 1, 2);
    grid->addWidget(m_pBlue2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("nm"), this), 1, 4);
    grid->addWidget(m_pYellowLabel, 2, 0);
    grid->addWidget(m_pYellow1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("-"), this), 2, 2);
    grid->addWidget(m_pYellow2, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("nm"), this), 2, 4);
    // The empty sixth column takes the spare width, so the fields and their units stay together on
    // the left.
    grid->setColumnStretch(5, 1);
    auto* notes = new QLabel(UiText("荧光蓝光比:荧光粉的发光功率(黄光波段)除以蓝光的发光功率。\n"
                                    "荧光效能:荧光粉的发光功率(黄光波段)除以LED电功率。",
                                    "Fluorescence to blue ratio: radiant power in the yellow band divided by the "
                                    "radiant power in the blue band.\nFluorescence efficacy: radiant power in the "
                                    "yellow band divided by the electrical power of the LED."),
                             this);
    notes->setWordWrap(true);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(notes);
    top->addWidget(MakeOkCancel(this));
    connect(m_pAuto, &QCheckBox::toggled, this, &CPhosphorBandDlg::EnableBands);
}

// Runs once, from the first show or from accept, whichever comes first. Later shows keep what the
// user has typed instead of reloading the members.
void CPhosphorBandDlg::InitDialog() {
    if (m_bInitDone) return;
    m_bInitDone = true;
    m_pAuto->setChecked(m_bAuto != 0);
    m_pBlue1->setText(orva::FormatG(m_fBlue1));
    m_pBlue2->setText(orva::FormatG(m_fBlue2));
    m_pYellow1->setText(orva::FormatG(m_fYellow1));
    m_pYellow2->setText(orva::FormatG(m_fYellow2));
    // setChecked emits toggled only when the state changes, so a box that stays unchecked would
    // not reach EnableBands by itself.
    EnableBands();
}

void CPhosphorBandDlg::showEvent(QShowEvent* e) {
    InitDialog();
    QDialog::showEvent(e);
}

void CPhosphorBandDlg::EnableBands() {
    const bool manual = !m_pAuto->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_pBlue1), static_cast<QWidget*>(m_pBlue2),
                       static_cast<QWidget*>(m_pYellow1), static_cast<QWidget*>(m_pYellow2),
                       static_cast<QWidget*>(m_pBlueLabel), static_cast<QWidget*>(m_pYellowLabel)})
        w->setEnabled(manual);
}

// Filling the fields first lets accept work on a dialog that was never shown: it then reads back
// the members' own values.
void CPhosphorBandDlg::accept() {
    InitDialog();
    float b1, b2, y1, y2;
    // The four fields are read in automatic mode too, although they are disabled then. The first
    // refused one ends the attempt, and the dialog stays open.
    if (!orva::TakeFloat(m_pBlue1, g_bEnglish, &b1) || !orva::TakeFloat(m_pBlue2, g_bEnglish, &b2) ||
        !orva::TakeFloat(m_pYellow1, g_bEnglish, &y1) || !orva::TakeFloat(m_pYellow2, g_bEnglish, &y2))
        return;
    // Each band needs a start strictly below its end: 500 to 500 is refused like 510 to 500. The
    // negated form also refuses a NaN, for which every comparison is false.
    if (!(b1 < b2) || !(y1 < y2)) {
        platform::ShowMessage2(g_bEnglish, "起始波长不能大于结束波长,请重新设置!", "Wavelength error, please modify!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return;
    }
    m_bAuto = m_pAuto->isChecked() ? 1 : 0;
    m_fBlue1 = b1;
    m_fBlue2 = b2;
    m_fYellow1 = y1;
    m_fYellow2 = y2;
    QDialog::accept();
}
