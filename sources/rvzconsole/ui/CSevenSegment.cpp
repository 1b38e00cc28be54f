#include "CSevenSegment.h"

#include <cmath>

CSevenSegment::CSevenSegment(int decimals, QWidget* parent) : QLCDNumber(7, parent), m_decimals(decimals) {
    setSegmentStyle(QLCDNumber::Flat);
    setMinimumSize(150, 48);
    Display(0);
}

void CSevenSegment::SetDecimals(int decimals) {
    m_decimals = decimals < 0 ? 0 : decimals;
    Display(m_value);
}

void CSevenSegment::Display(double value) {
    m_value = value;
    // Formatted with a decimal point whatever the locale; NaN or an infinity shows dashes.
    if (!std::isfinite(value)) {
        display(QStringLiteral("-------"));
        return;
    }
    display(QString::number(value, 'f', m_decimals));
}
