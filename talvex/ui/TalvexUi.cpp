/*
 * Builds small controls for dialogs and reads whole numbers out of their fields. The widgets get a
 * Qt parent, which deletes them, and the caller places them in its own layout. A refused number
 * produces a message and puts the user back in the field, so a caller only has to stop when it
 * gets false.
 */
#include "TalvexUi.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

#include "platform/message.h"

namespace talvex {

QDialogButtonBox* OkCancelButtons(QDialog* dlg) {
    auto* buttons = new QDialogButtonBox(dlg);
    QPushButton* ok = buttons->addButton(T("确定", "OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(T("取消", "Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName("1");
    cancel->setObjectName("2");
    ok->setDefault(true);
    // QDialog::accept is virtual, so OK runs a dialog's own override, which can refuse to close.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}

namespace {
void Refuse(QLineEdit* edit, const QString& zh, const QString& en) {
    platform::ShowMessage2(g_bEnglish, zh.toStdString(), en.toStdString(), platform::MsgButtons::Ok,
                           platform::MsgIcon::Warning);
    edit->setFocus();
    edit->selectAll();
}
}  // namespace

QLineEdit* NumberEdit(QWidget* parent, const char* id, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignRight);
    return e;
}

bool TakeInt(QLineEdit* edit, int min, int max, int* out) {
    bool ok = false;
    // Empty text, "3.5" and a number too large for an int all fail here and get the integer
    // message; *out is written only on success.
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        Refuse(edit, "请输入一个整数。", "Please enter an integer.");
        return false;
    }
    if (v < min || v > max) {
        // INT_MAX stands for no upper limit, so the message then names just the minimum. With
        // limits 1 and 60, an entry of 75 gets the message naming both.
        if (max == INT_MAX)
            Refuse(edit, QStringLiteral("请输入一个不小于 %1 的整数。").arg(min),
                   QStringLiteral("Please enter an integer of %1 or more.").arg(min));
        else
            Refuse(edit, QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(min).arg(max),
                   QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max));
        return false;
    }
    *out = v;
    return true;
}

QWidget* SpinButtons(QWidget* parent, const char* id, std::function<void(int delta)> onDelta) {
    auto* box = new QWidget(parent);
    box->setObjectName(id);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* up = new QToolButton(box);
    auto* down = new QToolButton(box);
    up->setObjectName("up");
    down->setObjectName("down");
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setFixedSize(b->minimumSizeHint().width(), 11);
        // Holding the button down repeats clicked, so onDelta runs once per repeat.
        b->setAutoRepeat(true);
        l->addWidget(b);
    }
    // Each lambda keeps its own copy of onDelta, which must not be empty. Anything it captures by
    // reference has to outlive the box.
    QObject::connect(up, &QToolButton::clicked, box, [onDelta] { onDelta(-1); });
    QObject::connect(down, &QToolButton::clicked, box, [onDelta] { onDelta(1); });
    return box;
}

}  // namespace talvex
