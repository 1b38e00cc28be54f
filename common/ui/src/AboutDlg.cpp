/*
 * Lays out a small dialog in one row: an information icon, the version text with an optional link
 * under it, and an OK button that accepts the dialog. The link is a CColorLabel in link mode,
 * which handles its own clicks, so nothing is connected for it here.
 */
#include "ui/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/ColorLabel.h"
#include "ui/UiLanguage.h"

namespace orva {

AboutDlg::AboutDlg(const QString& caption, const QString& version, const QString& link, QWidget* parent)
    : QDialog(parent) {
    setObjectName("100");
    setWindowTitle(caption);
    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(version, this));
    // An empty link makes no label, and m_pLink is not assigned here.
    if (!link.isEmpty()) {
        m_pLink = new CColorLabel(link, this);
        m_pLink->setObjectName("link");
        m_pLink->SetLink(true).SetTextColor(Qt::blue).SetFontUnderline(true).SetLinkCursor(Qt::PointingHandCursor);
        texts->addWidget(m_pLink);
    }
    row->addLayout(texts, 1);
    auto* ok = new QPushButton(UiText("确定", "OK"), this);
    ok->setObjectName("1");
    ok->setDefault(true);
    row->addWidget(ok, 0, Qt::AlignTop);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace orva
