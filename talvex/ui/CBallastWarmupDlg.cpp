#include "CBallastWarmupDlg.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "TalvexUi.h"
#include "talvex/Ballast.h"
#include "ui/EventBridge.h"

namespace talvex {

CBallastWarmupDlg::CBallastWarmupDlg(CLampSupply& supply, QWidget* parent)
    : QDialog(parent), m_supply(supply), m_events(PostTo(this)) {
    setObjectName("CBallastWarmupDlg");
    setWindowTitle("BT2401");
    auto* text = new QLabel(T("正在调节,请等待...", "Adjusting, please wait..."), this);
    text->setAlignment(Qt::AlignCenter);
    QDialogButtonBox* buttons = OkCancelButtons(this);
    // Nothing closes the dialog while the ballast works but the worker's end.
    buttons->findChild<QPushButton*>("1")->setEnabled(false);
    m_pCancel = buttons->findChild<QPushButton*>("2");
    auto* box = new QVBoxLayout(this);
    box->addWidget(text);
    box->addWidget(buttons);
    setModal(true);
}

CBallastWarmupDlg::~CBallastWarmupDlg() {
    if (m_thread.joinable()) {
        m_bCancelled = true;
        m_supply.m_bStop = 1;
        m_thread.join();
    }
}

void CBallastWarmupDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_thread.joinable() || m_bDone) return;
    // Cleared before the worker exists, so a cancel that comes before it gets
    // going is not lost.
    m_supply.m_bStop = 0;
    m_thread = std::thread([this] {
        const int result = BallastWarmup(m_supply, m_bCancelled);
        // The worker never touches the widgets: it hands its end to the dialog's thread.
        m_events({WM_BALLAST_WARMED, result, 0, {}});
    });
}

void CBallastWarmupDlg::customEvent(QEvent* e) {
    if (e->type() != PlatformEvent::Id() || static_cast<PlatformEvent*>(e)->event.message != WM_BALLAST_WARMED)
        return;
    if (m_thread.joinable()) m_thread.join();
    m_iResult = int(static_cast<PlatformEvent*>(e)->event.wParam);
    m_bDone = true;
    done(QDialog::Accepted);
}

void CBallastWarmupDlg::reject() {
    if (m_bDone) {
        QDialog::reject();
        return;
    }
    m_bCancelled = true;
    m_supply.m_bStop = 1;
    m_pCancel->setEnabled(false);
}

void CBallastWarmupDlg::closeEvent(QCloseEvent* e) {
    e->ignore();
    reject();
}

}  // namespace talvex
