// One page of the ruled result table.
#include "TablePrint.h"

#include <QPainter>

#include <functional>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "ReportSupport.h"
#include "ResultList.h"
#include "SpecDataList.h"
#include "platform/textfile.h"

using orva::TextAlign;
using orva::draw::FontMetricsOf;
using orva::draw::Trunc;
using platform::FormatC;
using namespace orva::report;

namespace {

// One column of the table. The width is a multiple of the unit U that PrintTable derives from the
// font, not pixels. An empty second heading, or an empty text returned by the cell function, draws
// nothing.
struct Column {
    int width = 0;  // in width units
    std::string head1, head2;
    TextAlign align = TextAlign::Left;
    // Gets the list and the row index beside the record, because the grade and white class texts
    // are looked up by position in the list.
    std::function<std::string(const CSpecDataList&, int, const CSpecData&)> cell;
    bool ruleAfter = true;
};

std::string Sig4(float v) { return FormatSignificant(v, 4); }

// Chooses the columns once for the whole table from the options, the list type and the lamp of the
// first record. Later records with another lamp still print under these headings. The order of the
// push_back calls is the order on paper.
std::vector<Column> BuildColumns(const CSpecDataList& list) {
    const COptionData& op = list.m_Option;
    const int type = list.m_iListType;
    // An empty list yields no first item; lamp then counts as 0 and the headings can still be
    // built.
    const CSpecDataItem* first = list.GetAt(0);
    const int lamp = first ? first->m_Data.m_iLamp : 0;
    const bool plain = lamp == 0;
    using D = const CSpecData&;
    using Cell = std::function<std::string(const CSpecDataList&, int, D)>;
    auto when = [](bool valid, const std::string& s) { return valid ? s : std::string(); };
    // Takes a plain function pointer, so the lambdas passed in may not capture anything. The
    // returned cell copies that pointer and stays usable after BuildColumns has returned.
    auto spec = [&](std::string (*f)(D)) -> Cell {
        return [f](const CSpecDataList&, int, D d) { return d.m_bSpecValid ? f(d) : std::string(); };
    };
    auto colour = [&](std::string (*f)(D)) -> Cell {
        return [f](const CSpecDataList&, int, D d) {
            return d.m_bSpecValid && d.m_bColorValid ? f(d) : std::string();
        };
    };
    std::vector<Column> c;
    const auto L = TextAlign::Left, R = TextAlign::Right;
    c.push_back({6, L8("序号", "No."), {}, L, [](const CSpecDataList&, int k, D) { return FormatC("%04d", k + 1); }});
    if (op.m_bShowNumber) c.push_back({14, L8("编 号", "Number"), {}, L, [](const CSpecDataList&, int, D d) { return d.m_strNumber; }});
    if (op.m_bShowLevel) c.push_back({8, L8("分级", "LEVEL"), {}, L, [](const CSpecDataList& l, int k, D) { return GetGradeText(l, k); }});
    if (op.m_bShowWhite) c.push_back({10, L8("白光", "WHITE"), {}, L, [](const CSpecDataList& l, int k, D) { return GetWhiteClassText(l, k); }});
    // The member pointer names the field to print, which lets one helper serve U, I, P and PF. It
    // captures by value because the cells outlive this function.
    auto elec = [&](float CSpecData::*field) -> Cell {
        return [field, when](const CSpecDataList&, int, D d) { return when(d.m_bElecValid != 0, Sig4(d.*field)); };
    };
    if (op.m_bShowU) c.push_back({6, "U", "(V)", L, elec(&CSpecData::m_fU)});
    if (op.m_bShowI) c.push_back({6, "I", "(A)", L, elec(&CSpecData::m_fI)});
    if (op.m_bShowP) {
        c.push_back({6, "P", "(W)", L, elec(&CSpecData::m_fP)});
        c.push_back({6, "PF", {}, L, elec(&CSpecData::m_fPF)});
    }
    if (op.m_bShowPh) {
        std::string unit;
        const std::string name = GetPhotoQuantityName(lamp, type, &unit, 0);
        c.push_back({8, name, "(" + unit + ")", R, [when](const CSpecDataList&, int, D d) {
                         return when(d.m_bPhValid && d.m_bColorValid, Sig4(d.m_fPh));
                     }});
    }
    // The stored value is multiplied by 1000 before rounding, so 0.25 is shown as 250. The type 6
    // column below prints the same field unscaled.
    if (plain && type == 0) {
        std::string unit;
        const std::string name = GetPhotoQuantityName(0, 3, &unit, 0);
        c.push_back({8, name, "(" + unit + ")", R, spec([](D d) { return Sig4(d.m_fRad * 1000.0f); })});
    }
    if (plain && type == 6) {
        std::string unit;
        const std::string name = GetPhotoQuantityName(0, 7, &unit, 0);
        c.push_back({8, name, "(" + unit + ")", R, spec([](D d) { return Sig4(d.m_fRad); })});
    }
    if (plain && op.m_bShowPh && (type == 1 || type == 4))
        c.push_back({6, "CIE", "A/B", R, [](const CSpecDataList&, int, D d) {
                         // These compare floats exactly: a label appears only if the stored
                         // distance is the very float of the literal. Another distance such as 0.5
                         // prints as "0.500m".
                         if (d.m_fDistance == 0.316f) return std::string("CIE A");
                         if (d.m_fDistance == 0.1f) return std::string("CIE B");
                         return FormatC("%.3fm", double(d.m_fDistance));
                     }});
    if (plain && type == 0)
        c.push_back({8, L8("光效", "Eff."), "(lm/W)", R, [](const CSpecDataList&, int, D d) {
                         // A ratio needs both of its operands, so all three flags must hold. With
                         // power at zero or below the cell shows 0.00 instead of dividing; 800
                         // over 10 gives 80.00.
                         if (!(d.m_bPhValid && d.m_bElecValid && d.m_bColorValid)) return std::string();
                         return FormatC("%.2f", d.m_fP > 0 ? double(d.m_fPh) / double(d.m_fP) : 0.0);
                     }});
    if (op.m_bShowIp) c.push_back({6, "Ip", {}, L, spec([](D d) { return FormatC("%.0f", double(d.m_fPeakAD)); })});
    if (op.m_bShowXY)
        c.push_back({14, L8("色坐标", "Coordinate"), "x , y", L,
                     colour([](D d) { return FormatC("%.4f,%.4f", double(d.m_fx), double(d.m_fy)); })});
    if (op.m_bShowUpVp)
        c.push_back({14, L8("色坐标", "Coordinate"), "u', v'", L,
                     colour([](D d) { return FormatC("%.4f,%.4f", double(d.m_fu), double(d.m_fv)); })});
    if (op.m_bShowTc) c.push_back({6, L8("色温", "CCT"), "(K)", R, colour([](D d) { return FormatC("%.0f", double(d.m_fCCT)); })});
    if (op.m_bShowLd)
        c.push_back({8, L8("主波长", "Domi."), L8("(nm)", "WL(nm)"), R, colour([](D d) { return FormatC("%.1f", double(d.m_fDomWL)); })});
    if (op.m_bShowPur) c.push_back({8, L8("色纯度", "Purity"), "(%)", R, colour([](D d) { return FormatC("%.2f", double(d.m_fPur)); })});
    if (op.m_bShowLp)
        c.push_back({8, L8("峰值波长", "Peak"), L8("(nm)", "WL(nm)"), R, spec([](D d) { return FormatC("%.1f", double(d.m_fPeakWL)); })});
    if (op.m_bShowHW) c.push_back({8, L8("半宽度", "HWL"), "(nm)", R, spec([](D d) { return FormatC("%.1f", double(d.m_fHW)); })});
    if (op.m_bShowRedRatio)
        c.push_back({8, L8("红色比", "Red(%)"), L8("(%)", "Ratio"), R, colour([](D d) { return FormatC("%.1f", double(d.m_fRedRatio)); })});
    if (op.m_bShowRa) {
        c.push_back({8, L8("显示指数", "Render"), "Ra", R, colour([](D d) { return FormatC("%.1f", double(d.m_fRa)); })});
        // Ra is the last column, so no line is drawn at its right edge. A column added after it
        // would need the rule back to be separated.
        c.back().ruleAfter = false;
    }
    return c;
}

}  // namespace

// Draws the frame, the row lines, the headings, the records of one page and the footer. Pages
// count from 1, and `rows` is the number of records a page holds. Column edges add up from the
// left by width times U; they are not stretched to reach `right`.
void PrintTable(const CSpecDataList& list, QPainter& dc, int left, int top, int right, int bottom, int page,
                int pages, const std::string& caption, int rows) {
    if (rows <= 0) return;
    PainterGuard guard(dc);
    const bool wide = right - left > bottom - top;
    // The font size follows the height of the box, a 55th of it when wide and a 65th otherwise:
    // 2200 high and wide gives 40. Everything measured in L and U scales with it.
    const auto m = BeginText(dc, orva::PinnedFont(QStringLiteral("Courier New"), (bottom - top) / (wide ? 55 : 65), 600));
    const int L = m.L, U = Trunc(1.05 * m.C);
    const QPen frame(Qt::black, 4), rule(Qt::black, 2);
    dc.setBrush(Qt::NoBrush);
    dc.setPen(frame);
    dc.drawRect(left, top, right - left, bottom - top);
    // Two extra rows make room for the heading. A height of 2200 with 20 rows gives 100 per row,
    // with lines at 200 to 2100 below the top. R stays a double so that truncation does not add up
    // down the page.
    const double R = double(bottom - top) / (rows + 2);
    dc.setPen(rule);
    // The last line lies above the last row; the frame closes that row from below.
    for (int j = 2; j <= rows + 1; ++j) {
        const int y = Trunc(j * R + top);
        dc.drawLine(left, y, right, y);
    }

    const std::vector<Column> columns = BuildColumns(list);
    std::vector<int> x0(columns.size()), x1(columns.size());
    int x = left;
    const int h1 = Trunc(0.2 * L + top), h2 = Trunc(1.2 * L + top);
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& col = columns[i];
        x0[i] = x;
        x1[i] = x + col.width * U;
        x = x1[i];
        if (col.ruleAfter) dc.drawLine(x1[i], top, x1[i], bottom);
        dc.setPen(Qt::black);
        const int mid = (x0[i] + x1[i]) / 2;
        Put(dc, mid, h1, col.head1, TextAlign::Center);
        if (!col.head2.empty()) Put(dc, mid, h2, col.head2, TextAlign::Center);
        // Back to the rule pen, otherwise the next column's line would be drawn with the text pen.
        dc.setPen(rule);
    }

    dc.setPen(Qt::black);
    const int count = list.GetCount();
    for (int j = 2; j <= rows + 1; ++j) {
        // Page 2 with 20 rows starts at index 20, which prints as 0021. The product is taken in 64
        // bits so a large page number cannot overflow. Past the last record the loop stops and
        // leaves the remaining ruled rows blank.
        const long long kk = (long long)(page - 1) * rows + (j - 2);
        if (kk < 0 || kk >= count) break;
        const int k = int(kk);
        const CSpecData& d = list.GetAt(k)->m_Data;
        const int y = Trunc((j + 0.2) * R + top);
        for (size_t i = 0; i < columns.size(); ++i) {
            const std::string text = columns[i].cell(list, k, d);
            if (text.empty()) continue;
            // Texts keep half a unit away from the column edge they are aligned to.
            if (columns[i].align == TextAlign::Left)
                Put(dc, x0[i] + U / 2, y, text);
            else
                Put(dc, x1[i] - U / 2, y, text, TextAlign::Right);
        }
    }

    // The footer lies two line heights below the frame, so the caller has to leave that much space
    // under `bottom`.
    const int fy = bottom + 2 * L;
    Put(dc, left + (right - left) / 2, fy, caption, TextAlign::Center);
    Put(dc, left + 16 * (right - left) / 17, fy, FormatC(g_bEnglish ? "%d Of %d" : "第 %d 页  共 %d 页", page, pages),
        TextAlign::Right);
}
