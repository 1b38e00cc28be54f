/*
 * Keeps the page's caption and hands the parent to QWidget.
 */
#include "ui/PropertyPage.h"

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent), m_strCaption(caption) {}
