/*
 * Builds the About box by stacking one label for each string that Lines returns, then an OK button
 * that closes it; Lines is static, so the text can be had without creating the dialog.
 */
#include "CAboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "TalvexUi.h"

namespace talvex {

QStringList CAboutDlg::Lines(int english) {
    return {english ? QStringLiteral("Photoelectric change analysis   Talvex")
                    : QStringLiteral("光电变化曲线分析软件   Talvex"),
            QStringLiteral("Ver:   V1.47                  Build:  %1").arg(QStringLiteral(__DATE__)),
            english ? QStringLiteral("Records and judges the warm-up and stabilisation of lamps.")
                    : QStringLiteral("记录并判定灯的预热与稳定过程。"),
            english ? QStringLiteral("For laboratory use with the instruments of the system.")
                    : QStringLiteral("本软件配合本系统的仪器在实验室中使用。"),
            QString()};
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CAboutDlg");
    setWindowTitle(T("关于 Talvex", "About Talvex"));
    auto* box = new QVBoxLayout(this);
    const QStringList lines = Lines(g_bEnglish);
    for (int i = 0; i < lines.size(); ++i) {
        auto* l = new QLabel(lines[i], this);
        l->setObjectName(QStringLiteral("line%1").arg(i));
        // Only the program name stands out, in bold.
        if (i == 0) {
            QFont f = l->font();
            f.setBold(true);
            f.setPixelSize(16);
            l->setFont(f);
        }
        box->addWidget(l);
    }
    auto* buttons = new QDialogButtonBox(this);
    // The accept role is what makes the button box emit accepted, which closes the dialog.
    QPushButton* ok = buttons->addButton(T("确定", "OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    box->addWidget(buttons);
}

}  // namespace talvex
