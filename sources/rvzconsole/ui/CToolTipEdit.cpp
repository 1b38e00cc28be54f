/*
 * Passes the text to Qt's own tooltip and always returns true.
 */
#include "CToolTipEdit.h"

bool CToolTipEdit::SetToolTipText(const QString& text) {
    setToolTip(text);
    return true;
}
