/*
 * Builds the form for the judgement rules and moves the values between a JudgeBasis and the edit
 * fields. The constructor fills the fields from the copy it was given; accept() reads them into a
 * second copy, which replaces the held one and goes to the profile only when every field has
 * passed. The caller fetches the values through Basis() after an accepted exec(). The check box
 * decides which fields can be edited, not which are read.
 */
#include "CJudgeBasisDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

#include "TalvexUi.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/DialogSupport.h"

namespace talvex {

CJudgeBasisDlg::CJudgeBasisDlg(const JudgeBasis& basis, platform::Profile* profile, QWidget* parent)
    : QDialog(parent), m_basis(basis), m_pProfile(profile) {
    setObjectName("CJudgeBasisDlg");
    setWindowTitle(T("判定依据", "Judgement basis"));
    m_pUpTimePer = NumberEdit(this, "1016");
    m_pTimeD = NumberEdit(this, "1044");
    m_pEndFlux = NumberEdit(this, "1023");
    m_pFluxTime = NumberEdit(this, "1018");
    m_pFluxPer = NumberEdit(this, "1019");
    m_pPowerTime = NumberEdit(this, "1020");
    m_pPowerPer = NumberEdit(this, "1021");
    m_pManual = new QCheckBox(T("手动输入最终光通量", "Enter the final flux by hand"), this);
    m_pManual->setObjectName("1022");
    // clicked is raised by the user and not by setChecked, so the constructor calls OnManualFlux
    // itself once it has set the box.
    connect(m_pManual, &QCheckBox::clicked, this, &CJudgeBasisDlg::OnManualFlux);

    // Each row reads as a sentence: text, field, text.
    const auto row = [this](QGridLayout* g, int r, const QString& before, QWidget* field, const QString& after) {
        g->addWidget(new QLabel(before, this), r, 0);
        g->addWidget(field, r, 1);
        g->addWidget(new QLabel(after, this), r, 2);
    };
    auto* rise = new QGroupBox(T("上升时间定义", "Rise time definition"), this);
    auto* rg = new QGridLayout(rise);
    row(rg, 0, T("自开灯到灯的光通量输出第一次达到最终光通量值", "From lamp on until the flux first reaches"),
        m_pUpTimePer, T("%的时间", "% of the final flux"));
    row(rg, 1, T("开灯延迟", "Start counting"), m_pTimeD, T("s后开始计算", "s after lamp on"));
    auto* fin = new QGroupBox(T("最终光通量", "Final flux"), this);
    auto* fg = new QGridLayout(fin);
    fg->addWidget(m_pManual, 0, 0);
    fg->addWidget(m_pEndFlux, 0, 1);
    fg->addWidget(new QLabel("lm", this), 0, 2);
    // The window rows: [seconds] text [percent] %.
    const auto windowRow = [this, fg](int r, QLineEdit* secs, const QString& text, QLineEdit* pct) {
        auto* line = new QHBoxLayout;
        line->addWidget(secs);
        line->addWidget(new QLabel(text, this));
        line->addWidget(pct);
        line->addWidget(new QLabel("%", this));
        line->addStretch();
        // Each window row is one nested line across all three columns, so its fields need not line
        // up with the check box, flux field and unit in row 0.
        fg->addLayout(line, r, 0, 1, 3);
    };
    windowRow(1, m_pFluxTime, T("秒时间内光通量波动不超过", "s: the flux changes by no more than"), m_pFluxPer);
    windowRow(2, m_pPowerTime, T("秒时间内电功率波动不超过", "s: the power changes by no more than"), m_pPowerPer);

    QDialogButtonBox* buttons = OkCancelButtons(this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(rise);
    box->addWidget(fin);
    box->addWidget(buttons);

    const std::pair<QLineEdit*, int> ints[] = {{m_pUpTimePer, m_basis.m_iUpTimePer}, {m_pTimeD, m_basis.m_iTimeD},
                                               {m_pFluxTime, m_basis.m_iFluxTime},   {m_pFluxPer, m_basis.m_iFluxPer},
                                               {m_pPowerTime, m_basis.m_iPowerTime}, {m_pPowerPer, m_basis.m_iPowerPer}};
    for (const auto& [edit, v] : ints) edit->setText(QString::number(v));
    m_pEndFlux->setText(orva::FormatG(m_basis.m_fEndFlux));
    m_pManual->setChecked(m_basis.m_bManual != 0);
    OnManualFlux();
}

// Enables either the hand-given flux or the four window fields, never both. Disabled fields keep
// their text, so switching to and fro loses nothing that was typed.
void CJudgeBasisDlg::OnManualFlux() {
    const bool manual = m_pManual->isChecked();
    m_pEndFlux->setEnabled(manual);
    for (QLineEdit* e : {m_pFluxTime, m_pFluxPer, m_pPowerTime, m_pPowerPer}) e->setEnabled(!manual);
    // The rise percentage and the delay serve both ways of judging.
}

// Stops at the first field that does not pass. The fields read before it have then already been
// written to out, so the caller has to pass a scratch copy.
bool CJudgeBasisDlg::TakeFields(JudgeBasis& out) {
    // In the order of the form's data exchange: the first bad field is the one shown.
    if (!TakeInt(m_pFluxTime, kWindowRange.min, kWindowRange.max, &out.m_iFluxTime)) return false;
    if (!TakeInt(m_pPowerPer, kPercentRange.min, kPercentRange.max, &out.m_iPowerPer)) return false;
    if (!TakeInt(m_pPowerTime, kWindowRange.min, kWindowRange.max, &out.m_iPowerTime)) return false;
    out.m_bManual = m_pManual->isChecked() ? 1 : 0;
    // Read whether or not the box is ticked, because the basis keeps the values for both ways of
    // judging.
    if (!orva::TakeFloat(m_pEndFlux, 0.0, kEndFluxMax, g_bEnglish, &out.m_fEndFlux)) return false;
    if (!TakeInt(m_pFluxPer, kPercentRange.min, kPercentRange.max, &out.m_iFluxPer)) return false;
    if (!TakeInt(m_pUpTimePer, kUpTimePerRange.min, kUpTimePerRange.max, &out.m_iUpTimePer)) return false;
    return TakeInt(m_pTimeD, 0, INT_MAX, &out.m_iTimeD);
}

void CJudgeBasisDlg::accept() {
    // Starting from the held basis carries over whatever TakeFields does not set. A refused field
    // returns before QDialog::accept(), so the dialog stays open and m_basis is untouched.
    JudgeBasis edited = m_basis;
    if (!TakeFields(edited)) return;
    m_basis = edited;
    // Without a profile the accepted values reach the caller through Basis() only.
    if (m_pProfile) m_basis.Save(*m_pProfile);
    QDialog::accept();
}

}  // namespace talvex
