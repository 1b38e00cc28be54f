/*
 * Builds the About box: the program icon beside a column of text lines, with an OK button below.
 * The lines start out empty; the caller fills them by index through SetLine and reads them back
 * through Line. SetLanguage changes only the window title and the button, so the text of the lines
 * has to be supplied in the wanted language separately.
 */
#include "AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ShellPictures.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(64, 64));
    auto* lines = new QVBoxLayout;
    for (int i = 0; i < kLines; ++i) {
        m_pLines[i] = new QLabel(this);
        m_pLines[i]->setObjectName(QStringLiteral("Line%1").arg(i));
        m_pLines[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(m_pLines[i]);
    }
    // The first line is the heading: it keeps its label's own font and only turns bold. This needs
    // kLines to be at least 1.
    QFont title = m_pLines[0]->font();
    title.setBold(true);
    m_pLines[0]->setFont(title);
    auto* body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addLayout(lines, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addWidget(buttons);
    // Chinese until the caller chooses otherwise. It has to follow the naming of the OK button,
    // because SetLanguage looks that button up by the name "1" and skips it when it is not found.
    SetLanguage(0);
}

void CAboutDlg::SetLanguage(int english) {
    setWindowTitle(english ? QStringLiteral("About Orvalux") : QStringLiteral("关于 Orvalux"));
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("1"))) ok->setText(english ? "OK" : "确定");
}

// An index outside 0 to kLines - 1 is ignored here, and Line answers it with an empty string, the
// same as for a line not yet set.
void CAboutDlg::SetLine(int index, const QString& text) {
    if (index >= 0 && index < kLines) m_pLines[index]->setText(text);
}

QString CAboutDlg::Line(int index) const { return index >= 0 && index < kLines ? m_pLines[index]->text() : QString(); }
