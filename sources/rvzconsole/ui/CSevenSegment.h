#pragma once
// A seven-segment display of one value with a set number of decimals.
#include <QLCDNumber>

class CSevenSegment : public QLCDNumber {
    Q_OBJECT
public:
    explicit CSevenSegment(int decimals, QWidget* parent = nullptr);
    void SetDecimals(int decimals);
    int Decimals() const { return m_decimals; }
    void Display(double value);
    double Value() const { return m_value; }

private:
    int m_decimals;
    double m_value = 0;
};
