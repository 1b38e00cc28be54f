#pragma once
// An edit field that carries a tooltip text, shown while the mouse rests on it.
#include <QLineEdit>

class CToolTipEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Replaces the edit's tooltip text.
    bool SetToolTipText(const QString& text);
};
