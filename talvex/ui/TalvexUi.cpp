#include "TalvexUi.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace talvex {

QDialogButtonBox* OkCancelButtons(QDialog* dlg) {
    auto* buttons = new QDialogButtonBox(dlg);
    QPushButton* ok = buttons->addButton(T("确定", "OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(T("取消", "Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName("1");
    cancel->setObjectName("2");
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}

}  // namespace talvex
