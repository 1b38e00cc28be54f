#pragma once
// The OK (id 1) and Cancel (id 2) row of the small dialogs, in the interface
// language; OK calls the dialog's accept(), Cancel its reject().
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "ui/UiLanguage.h"

inline QDialogButtonBox* MakeOkCancel(QDialog* dialog) {
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(orva::UiText("确定", "OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(orva::UiText("取消", "Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}
