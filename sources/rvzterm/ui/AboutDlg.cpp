/*
 * Builds the whole About box in its constructor from the variant's caption and text line, picking
 * the language at that moment; the widgets belong to the dialog, which deletes them with itself.
 */
#include "AboutDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "TermText.h"

using rvzterm::T;

CAboutDlg::CAboutDlg(const rvzterm::TermVariant& variant, QWidget* parent) : QDialog(parent) {
    setObjectName("100");
    setWindowTitle(T(variant.aboutCaptionZh, variant.aboutCaptionEn));
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    row->addWidget(icon);
    row->addWidget(new QLabel(T(variant.aboutLineZh, variant.aboutLineEn), this), 1);
    lay->addLayout(row);
    auto* ok = new QPushButton(T("确定", "OK"), this);
    ok->setObjectName("1");
    // Lets the Enter key close the box as well.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(ok, 0, Qt::AlignRight);
}
