/*
 * Picks a colour tolerance standard from a list and two step numbers from 1 to 7. InitDialog fills
 * the list from the global colour standard and the fields from the members, once; accept writes
 * the members only when both steps are valid. The arrow buttons built by MakeSpin edit the text of
 * their field directly, so typed and clicked values go through the same check in TakeStep.
 */
#include "SdcmStdDlg.h"

#include <QGridLayout>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "OkCancel.h"
#include "platform/message.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
// The message text in TakeStep spells these limits out, so change both together.
constexpr int kMinStep = 1, kMaxStep = 7;

// An integer in [min, max] from the field, else the range message, the focus
// on the field and false.
bool TakeStep(QLineEdit* edit, int* out) {
    // toInt clears ok for empty text, for "2.5" and for a number too large for an int, so these
    // are refused like 0 or 8.
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok || v < kMinStep || v > kMaxStep) {
        platform::ShowMessage2(g_bEnglish, "请输入一个介于 1 和 7 之间的整数。", "Please enter an integer between 1 and 7.",
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *out = v;
    return true;
}
}  // namespace

CSdcmStdDlg::CSdcmStdDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CSdcmStdDlg"));
    setWindowTitle(UiText("设置", "Settings"));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("1038"));
    m_pStep1 = new QLineEdit(this);
    m_pStep1->setObjectName(QStringLiteral("1193"));
    m_pStep2 = new QLineEdit(this);
    m_pStep2->setObjectName(QStringLiteral("1194"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(UiText("色容差标准:", "SDCM standard:"), this), 0, 0, 1, 3);
    grid->addWidget(m_pList, 1, 0, 1, 3);
    grid->addWidget(new QLabel(UiText("第一级:", "First step:"), this), 2, 0);
    grid->addWidget(m_pStep1, 2, 1);
    grid->addWidget(MakeSpin("1091", m_pStep1), 2, 2);
    grid->addWidget(new QLabel(UiText("第二级:", "Second step:"), this), 3, 0);
    grid->addWidget(m_pStep2, 3, 1);
    grid->addWidget(MakeSpin("1188", m_pStep2), 3, 2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(MakeOkCancel(this));
}

// Returns a narrow up and down pair that works on the given edit, which must exist already and
// live as long as the dialog.
QWidget* CSdcmStdDlg::MakeSpin(const char* id, QLineEdit* edit) {
    auto* spin = new QWidget(this);
    spin->setObjectName(QString::fromLatin1(id));
    auto* box = new QVBoxLayout(spin);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    for (int dir : {1, -1}) {
        auto* b = new QToolButton(spin);
        b->setObjectName(dir > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(18, 11);
        box->addWidget(b);
        connect(b, &QToolButton::clicked, this, [edit, dir] {
            bool ok = false;
            int v = edit->text().trimmed().toInt(&ok);
            // Text that is no number starts just outside the range, so up gives 0 + 1 = 1 and down
            // gives 8 - 1 = 7. The clamp stops at the ends: up from 7 stays 7.
            if (!ok) v = dir > 0 ? kMinStep - 1 : kMaxStep + 1;
            edit->setText(QString::number(std::clamp(v + dir, kMinStep, kMaxStep)));
        });
    }
    return spin;
}

void CSdcmStdDlg::InitDialog() {
    if (m_bInitDone) return;
    m_bInitDone = true;
    for (const CSdcmEllipse& e : g_ColorStandard.m_arSdcm) m_pList->addItem(QString::fromStdString(e.m_strName));
    m_pList->addItem(QStringLiteral("Auto"));
    // "Auto" is the row after the last standard, so this count is also its index: with 5 standards
    // they hold rows 0 to 4 and Auto is 5. That is why m_iStd may equal m_nStd below.
    m_nStd = int(g_ColorStandard.m_arSdcm.size());
    if (m_iStd >= 0 && m_iStd <= m_nStd) m_pList->setCurrentRow(m_iStd);
    m_pStep1->setText(QString::number(m_iStep1));
    m_pStep2->setText(QString::number(m_iStep2));
}

void CSdcmStdDlg::showEvent(QShowEvent* e) {
    InitDialog();
    QDialog::showEvent(e);
}

void CSdcmStdDlg::accept() {
    InitDialog();
    int s1, s2;
    if (!TakeStep(m_pStep1, &s1) || !TakeStep(m_pStep2, &s2)) return;
    m_iStep1 = s1;
    m_iStep2 = s2;
    // The row is -1 when no entry is current.
    m_iStd = m_pList->currentRow();
    QDialog::accept();
}
