#pragma once
// What the two report bodies share: the lines built the same way in both, the
// fonts and a guard that gives the painter back as it was found.
#include <QFont>
#include <QPainter>
#include <QString>

#include <string>

#include "AppGlobals.h"
#include "DrawSupport.h"
#include "ResultList.h"
#include "ReportPrint.h"

class CSpecData;

namespace orva::report {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// Saves the painter's state for the drawing's lifetime.
class PainterGuard {
public:
    explicit PainterGuard(QPainter& p) : m_p(p) { m_p.save(); }
    ~PainterGuard() { m_p.restore(); }
    PainterGuard(const PainterGuard&) = delete;
    PainterGuard& operator=(const PainterGuard&) = delete;

private:
    QPainter& m_p;
};

// The text of a (Chinese, English) pair as UTF-8, in the results' language.
std::string L8(const char* zh, const char* en);

// The photon line of the one-page report (`framed` 0) or the framed body (1);
// "" when the photon columns are off.
std::string PhotonLine(const CSpecData& d, int listType, bool framed);
// The ultraviolet line "Kuv= ..  K1= ..  K2= ..".
std::string UvLine(const CSpecData& d);
// The electrical line.
std::string ElectricalLine(const CSpecData& d);
// The instrument status line and the test-mode line of the framed body.
std::string StatusLine(const CSpecData& d);
std::string ModeLine(const CSpecData& d, int haveLedTmpCtrl);
// 100 x peak / (full scale - 1), 0 for a record without a full scale.
double PeakPercent(const CSpecData& d);
// The test-mode name: fast, accuracy or typical with its sample.
std::string ModeName(const CSpecData& d);
// The Ra line with CRI when the program shows it.
std::string RaLine(const CSpecData& d, bool spaced);

// The spectrum chart and the chosen diagram of a result, each in its box.
void DrawSpectrumBox(const CSpecData& d, QPainter& p, int left, int top, int right, int bottom, int listType);
void DrawDiagramBox(const CSpecData& d, QPainter& p, int left, int top, int right, int bottom, const ReportArgs& a);

// Writes a text in black with the top of its cell at y.
void Put(QPainter& p, int x, int y, const std::string& text, orva::TextAlign align = orva::TextAlign::Left);

const ReportTexts& TextsOf(const ReportArgs& a);

// Black text in `font` on a transparent ground; the font's line height and
// average character width.
orva::draw::Metrics BeginText(QPainter& p, const QFont& font);

}  // namespace orva::report
