/*
 * Asks for voltage, current, power and power factor and keeps them consistent while the user
 * types. Leaving a field recomputes the power factor or the power from the other values, and Enter
 * can recompute the power. The members m_fU, m_fI, m_fP and m_fPF supply the first display and are
 * written back only when OK accepts all four.
 */
#include "InputPowerDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "AppGlobals.h"
#include "ShellGlobals.h"
#include "platform/message.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CInputPowerDlg::CInputPowerDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CInputPowerDlg"));
    setWindowTitle(UiText("请输入电参数", "Input Electrical Values"));
    auto* grid = new QGridLayout;
    struct Row {
        QLineEdit** edit;
        const char* id;
        const char* zh;
        const char* en;
        const char* unit;
    };
    // Each row holds the address of the member pointer that the loop fills, so the fields exist
    // only after it has run.
    const Row rows[] = {
        {&m_pU, "1191", "电压:", "Voltage:", "V"},
        {&m_pI, "1192", "电流:", "Current:", "A"},
        {&m_pP, "1193", "功率:", "Power:", "W"},
        {&m_pPF, "1024", "功率因数:", "Power factor:", ""},
    };
    int r = 0;
    for (const Row& row : rows) {
        *row.edit = new QLineEdit(this);
        (*row.edit)->setObjectName(QString::fromLatin1(row.id));
        (*row.edit)->installEventFilter(this);
        grid->addWidget(new QLabel(UiText(row.zh, row.en), this), r, 0);
        grid->addWidget(*row.edit, r, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(row.unit), this), r, 2);
        ++r;
    }
    auto* ok = new QPushButton(UiText("确定(&O)", "&OK"), this);
    ok->setObjectName(QStringLiteral("1112"));
    auto* cancel = new QPushButton(UiText("取消", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    // Enter is the dialog's own (it recomputes the power), never a button's.
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ok, &QPushButton::clicked, this, &CInputPowerDlg::OnButtonOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
}

void CInputPowerDlg::Show(QLineEdit* field, float value) {
    // Keeps the field's signals quiet while the program, not the user, sets its text.
    const QSignalBlocker block(field);
    field->setText(orva::FormatG(value));
}

void CInputPowerDlg::InitDialog() {
    // The members are shown once; showing the dialog again must not overwrite what was typed.
    if (m_bInitDone) return;
    m_bInitDone = true;
    Show(m_pI, m_fI);
    Show(m_pP, m_fP);
    Show(m_pPF, m_fPF);
    Show(m_pU, m_fU);
}

void CInputPowerDlg::showEvent(QShowEvent* e) {
    InitDialog();
    QDialog::showEvent(e);
}

// Reads all four fields without a message. The outputs are written even on failure, so they count
// only when the result is true; text that converts to infinity or NaN also fails.
bool CInputPowerDlg::Peek(float* i, float* p, float* pf, float* u) const {
    bool ok[4];
    *i = m_pI->text().trimmed().toFloat(&ok[0]);
    *p = m_pP->text().trimmed().toFloat(&ok[1]);
    *pf = m_pPF->text().trimmed().toFloat(&ok[2]);
    *u = m_pU->text().trimmed().toFloat(&ok[3]);
    return ok[0] && ok[1] && ok[2] && ok[3] && std::isfinite(*i) && std::isfinite(*p) && std::isfinite(*pf) &&
           std::isfinite(*u);
}

// A field that is not a number derives nothing; OK then names it.
void CInputPowerDlg::OnLeaveField(QLineEdit* field) {
    float i, p, pf, u;
    if (!Peek(&i, &p, &pf, &u)) return;
    // A changed power gives a new power factor, and a change elsewhere gives a new power. With 220
    // V, 0.5 A and 55 W the factor becomes 55 / 110 = 0.5; raising the current to 1 A then makes
    // the power 110 W.
    if (field == m_pP) {
        // With zero voltage or current there is nothing to divide by, so the factor stays as it
        // is.
        if (u > 0 && i > 0) Show(m_pPF, p / (u * i));
    } else {
        Show(m_pP, u * pf * i);
    }
}

bool CInputPowerDlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut)
        if (auto* field = qobject_cast<QLineEdit*>(watched)) OnLeaveField(field);
    // The event is passed on, so the field still does its own focus handling.
    return QDialog::eventFilter(watched, e);
}

void CInputPowerDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        float i, p, pf, u;
        if (g_bManualPower && Peek(&i, &p, &pf, &u)) Show(m_pP, u * pf * i);
        // Enter stops here even when nothing was computed; passed to QDialog, it could press a
        // button.
        return;
    }
    QDialog::keyPressEvent(e);
}

void CInputPowerDlg::OnButtonOK() {
    float i, p, pf, u;
    // The checks stop at the first field that fails, and the dialog stays open with the members
    // unchanged.
    if (!orva::TakeFloat(m_pI, g_bEnglish, &i) || !orva::TakeFloat(m_pP, g_bEnglish, &p) ||
        !orva::TakeFloat(m_pPF, g_bEnglish, &pf) || !orva::TakeFloat(m_pU, g_bEnglish, &u))
        return;
    // Real power cannot exceed voltage times current. The margin absorbs rounding: at 220 V and
    // 0.5 A, 110 W passes and 111 W is refused.
    if (u * i < p - 0.0001f) {
        platform::ShowMessage2(g_bEnglish, "输入电参数有误!", "Input error!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Warning);
        return;
    }
    m_fI = i;
    m_fP = p;
    m_fPF = pf;
    m_fU = u;
    accept();
}
