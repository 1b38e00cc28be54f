#pragma once
// Small painting helpers of the curve drawings.
#include <QColor>
#include <QPainter>

#include <algorithm>
#include <string>

#include "ui/DrawText.h"

namespace curves::paint {

// Saves the painter's state for the drawing's lifetime.
class Guard {
public:
    explicit Guard(QPainter& p) : m_p(p) { m_p.save(); }
    ~Guard() { m_p.restore(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    QPainter& m_p;
};

// Toward zero, held to what a device can show.
inline int Trunc(double v) { return v == v ? int(std::clamp(v, -1.0e7, 1.0e7)) : 0; }

struct Metrics {
    int L = 0, C = 0;  // line height with leading, average character width
};
// Selects the report face ("Courier New", pinned) at a height and weight,
// with a transparent ground; gives its metrics on the painter's device.
Metrics UseFont(QPainter& p, int height, int weight);

// The text of a (Chinese, English) pair in the interface language.
std::string Lang(const char* zh, const char* en);

// Text in a colour with the top of its cell at y.
void Put(QPainter& p, int x, int y, const std::string& text, const QColor& colour,
         orva::TextAlign align = orva::TextAlign::Left);

}  // namespace curves::paint
