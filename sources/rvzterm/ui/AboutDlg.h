#pragma once
// The About box of RVZ_Term / GVK_Term: the program's icon, name and version.
#include <QDialog>

#include "rvzterm/TermVariant.h"

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const rvzterm::TermVariant& variant, QWidget* parent = nullptr);
};
