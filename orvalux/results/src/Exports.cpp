/*
 * Turns measured results into text: a tab-separated table, a CSV of all spectra, a single
 * spectrum, and rows of field texts for other callers. Each file is built completely in memory as
 * UTF-8, then converted to GBK and written in one atomic step. In the table, title and rows test
 * the same options and one shared layout in the same order, so a column added to one must be added
 * to the other at the same place. Values that are not valid still take up their cell. The spectrum
 * exports show a message when writing fails, while the table export only returns 0.
 */
#include "Exports.h"

#include "GradingGlobals.h"
#include "NumHelpers.h"
#include "ResultList.h"

#include <platform/appdir.h>
#include <platform/atomicfile.h>
#include <platform/codepage.h>
#include <platform/message.h>
#include <platform/path.h>
#include <platform/textfile.h>

#include <algorithm>
#include <cmath>

using platform::FormatC;

namespace {

const char* Tr(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

// Colour figures count only when the spectrum they belong to is valid as well.
bool HasColour(const CSpecData& d) { return d.m_bSpecValid && d.m_bColorValid; }

// printf of one float into the line, always with a decimal point.
void AppendF(std::string& out, const char* fmt, float v) { out += FormatC(fmt, static_cast<double>(v)); }

// Writes the UTF-8 text (already with CRLF line ends) in the files' code page.
bool WriteTextFile(const std::string& path, const std::string& utf8) {
    return platform::WriteFileAtomic(platform::ResolvePath(path), platform::Utf8ToGbk(utf8));
}

void SaveFailMessage() {
    platform::ShowMessage2(g_bEnglish, "保存文件失败!", "Save file fail!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Error);
}

// One line of tab-separated cells.
class Line {
public:
    explicit Line(std::string& out) : m_out(out) {}
    // Puts a tab before every cell but the first, so a line has no trailing tab, and returns the
    // buffer for the caller to append the value to.
    std::string& Cell() {
        if (m_cells++) m_out += '\t';
        return m_out;
    }
    void Text(const std::string& s) { Cell() += s; }
    void Num(const char* fmt, float v) { AppendF(Cell(), fmt, v); }
    // Writes the separator without a value, which keeps the following cells under their titles.
    void Empty() { Cell(); }
    void End() { m_out += "\r\n"; }

private:
    std::string& m_out;
    int m_cells = 0;
};

// The columns of the tab export, decided once per export.
struct XlsLayout {
    int lamp = 0;
    int type = 0;
    // These four are set only for lamp 0; for other lamps they stay false.
    bool radFlux = false, irradiance = false, intensity = false, efficacy = false;
    bool cri = false;
    bool ledTmp = false;
};

XlsLayout MakeXlsLayout(const CSpecDataList& list) {
    const COptionData& op = list.m_Option;
    XlsLayout l;
    l.type = list.m_iListType;
    // Lamp falls back to 0 when the photometric column is off or the list is empty. A type 0
    // export with that column off therefore still gets the radiant and efficacy columns.
    l.lamp = op.m_bShowPh && list.GetCount() > 0 ? list.GetAt(0)->m_Data.m_iLamp : 0;
    if (l.lamp == 0) {
        l.radFlux = l.type == 0;
        l.irradiance = l.type == 6;
        l.intensity = op.m_bShowPh && (l.type == 1 || l.type == 4);
        l.efficacy = l.type == 0;
    }
    l.cri = op.m_bShowRa && g_bShowCRI;
    // Comes from the engine's state at the moment of export, not from the list, so the same list
    // can gain or lose this column between exports.
    l.ledTmp = CurrentResultEngineState().bHaveLEDTMPCtrl == 1;
    return l;
}

void XlsTitle(const CSpecDataList& list, const XlsLayout& l, std::string& out) {
    const COptionData& op = list.m_Option;
    Line line(out);
    line.Text(Tr("序号", "SN."));
    if (op.m_bShowNumber) line.Text(Tr("编号", "Number"));
    line.Text(Tr("积分时间", "Time"));
    if (op.m_bShowLevel) line.Text(Tr("分级(LEVEL)", "LEVEL"));
    if (op.m_bShowWhite) line.Text(Tr("白光分类(WHITE)", "WHITE"));
    if (op.m_bShowI) line.Text("I(A)");
    if (op.m_bShowU) line.Text("U(V)");
    if (op.m_bShowP) {
        line.Text("P(W)");
        line.Text("PF");
    }
    if (op.m_bShowPh) line.Text(GetPhotoQuantityTitle(l.lamp, l.type, 0));
    if (l.radFlux) line.Text(GetPhotoQuantityTitle(0, 3, 0));
    if (l.irradiance) line.Text(GetPhotoQuantityTitle(0, 7, 0));
    if (l.intensity) line.Text(GetPhotoQuantityTitle(0, 4, 0) + Tr("(条件)", "(CIE A/B)"));
    if (l.efficacy) line.Text(Tr("光效(lm/W)", "Eff.(lm/W)"));
    if (op.m_bShowIp) line.Text("Ip");
    if (op.m_bShowXY) {
        line.Text("x");
        line.Text("y");
    }
    if (op.m_bShowUpVp) {
        line.Text("u'");
        line.Text("v'");
    }
    if (op.m_bShowTc) line.Text("Tc(K)");
    if (op.m_bShowdC) line.Text("dC");
    if (op.m_bShowLd) line.Text(Tr("主波长(nm)", "Ld(nm)"));
    if (op.m_bShowPur) line.Text(Tr("色纯度(%)", "Pur(%)"));
    if (op.m_bShowLp) line.Text(Tr("峰值波长(nm)", "Lp(nm)"));
    if (op.m_bShowHW) line.Text(Tr("半波宽(nm)", "FWHM(nm)"));
    if (op.m_bShowRedRatio) line.Text(Tr("红色比(%)", "Red Ratio(%)"));
    if (op.m_bShowRa) line.Text("Ra");
    if (l.cri) line.Text("CRI");
    // Each of the two options adds a full run of R1 to R15; with both on, the fifteen columns
    // appear twice. XlsRow repeats the same loop.
    for (int block = 0; block < 2; ++block) {
        if (!(block == 0 ? op.m_bShowRiList : op.m_bShowRi)) continue;
        for (int k = 1; k <= 15; ++k) line.Text(FormatC("R%d", k));
    }
    // Written whatever the options say, and so is its value in the row.
    line.Text("SDCM");
    if (op.m_bShowPhosphor) {
        line.Text(l.type == 6 ? Tr("光量子数(umol/m2/s)", "Fmol(umol/m2/s)") : Tr("光量子数(umol/s)", "Fmol(umol/s)"));
        line.Text(Tr("荧光蓝光比", "Fluorescence and blue light ratio"));
        line.Text(Tr("荧光效能", "Fluorescent efficiency"));
    }
    if (op.m_bShowTestInfo) {
        line.Text(Tr("产品型号", "Model"));
        line.Text(Tr("产品编号", "Number"));
        line.Text(Tr("制造厂商", "Manufactory"));
        line.Text(Tr("环境温度", "Temperature"));
        line.Text(Tr("环境湿度", "humidity"));
        line.Text(Tr("测试人员", "Tester"));
        line.Text(Tr("测试时间", "Test Date"));
        line.Text(Tr("备注", "Remark"));
    }
    if (l.ledTmp) line.Text("LED TMP");
    line.End();
}

// Appends the line of record i, which must be inside the list because the item is used without a
// null check. Options decide whether a cell exists; the record's validity flags only decide
// whether it is filled.
void XlsRow(const CSpecDataList& list, const XlsLayout& l, int i, std::string& out) {
    const COptionData& op = list.m_Option;
    const CSpecData& d = list.GetAt(i)->m_Data;
    const bool spec = d.m_bSpecValid != 0;
    const bool colour = HasColour(d);
    const bool elec = d.m_bElecValid != 0;
    Line line(out);
    line.Text(FormatC("%04d", i + 1));
    if (op.m_bShowNumber) line.Text(d.m_strNumber);
    line.Text(FormatSignificant(d.m_fIntTime, 1));
    if (op.m_bShowLevel) line.Text(GetGradeText(list, i));
    if (op.m_bShowWhite) line.Text(spec ? list.m_WhiteZones.Classify(d.m_fx, d.m_fy) : std::string());
    auto elecCell = [&](float v) { line.Text(elec ? FormatSignificant(v, 4) : std::string()); };
    if (op.m_bShowI) elecCell(d.m_fI);
    if (op.m_bShowU) elecCell(d.m_fU);
    if (op.m_bShowP) {
        elecCell(d.m_fP);
        elecCell(d.m_fPF);
    }
    if (op.m_bShowPh) line.Text(d.m_bPhValid && d.m_bColorValid ? FormatSignificant(d.m_fPh, 5) : std::string());
    if (l.radFlux) line.Text(d.m_bPhValid ? FormatSignificant(d.m_fRad * 1000.0f, 5) : std::string());
    if (l.irradiance) line.Text(d.m_bPhValid ? FormatSignificant(d.m_fRad, 5) : std::string());
    if (l.intensity) line.Text(GetDistanceLabel(d.m_fDistance));
    if (l.efficacy) {
        if (elec && d.m_bPhValid && d.m_bColorValid)
            line.Num("%.2f", d.m_fP > 0 ? d.m_fPh / d.m_fP : 0.0f);
        else
            line.Empty();
    }
    // Either branch writes exactly one cell, so an invalid value cannot shift the columns after
    // it.
    auto num = [&](bool ok, const char* fmt, float v) {
        if (ok)
            line.Num(fmt, v);
        else
            line.Empty();
    };
    if (op.m_bShowIp) num(spec, "%.0f", d.m_fPeakAD);
    if (op.m_bShowXY) {
        num(colour, "%.4f", d.m_fx);
        num(colour, "%.4f", d.m_fy);
    }
    if (op.m_bShowUpVp) {
        num(colour, "%.4f", d.m_fu);
        num(colour, "%.4f", d.m_fv);
    }
    if (op.m_bShowTc) num(colour, "%.0f", d.m_fCCT);
    if (op.m_bShowdC) num(colour, "%.4f", d.m_fdC);
    if (op.m_bShowLd) num(colour, "%.1f", d.m_fDomWL);
    if (op.m_bShowPur) num(colour, "%.1f", d.m_fPur);
    if (op.m_bShowLp) num(spec, "%.1f", d.m_fPeakWL);
    if (op.m_bShowHW) num(spec, "%.1f", d.m_fHW);
    if (op.m_bShowRedRatio) num(colour, "%.1f", d.m_fRedRatio);
    if (op.m_bShowRa) num(colour, "%.1f", d.m_fRa);
    if (l.cri) num(colour, "%.1f", GetCriMean(d));
    for (int block = 0; block < 2; ++block) {
        if (!(block == 0 ? op.m_bShowRiList : op.m_bShowRi)) continue;
        for (int k = 0; k < 15; ++k) num(colour, "%.0f", d.m_fRi[k]);
    }
    // The argument is evaluated before `num` looks at its flag, so the condition is repeated here
    // to avoid calling GetSDCM on a record without valid colour.
    num(colour, "%.1f", colour ? d.GetSDCM(op.m_iSdcmStd) : 0.0f);
    if (op.m_bShowPhosphor) {
        float photon = 0, ratio = 0, eff = 0;
        if (d.GetFluorescenceTexts(&photon, &ratio, &eff, list.m_iListType)) {
            line.Num("%.5g", photon);
            line.Text(FormatSignificant(ratio, 4));
            line.Text(FormatSignificant(eff, 4));
        } else {
            // Three blank cells stand in for the three figures and keep the test information in
            // its columns.
            for (int k = 0; k < 3; ++k) line.Text("   ");
        }
    }
    if (op.m_bShowTestInfo) {
        // The order must match the eight titles in XlsTitle. The number appears here again even if
        // its own column is on.
        for (const std::string* s : {&d.m_strModel, &d.m_strNumber, &d.m_strFactory, &d.m_strT, &d.m_strH,
                                     &d.m_strTester, &d.m_strDate, &d.m_strRemark})
            line.Text(*s);
    }
    // A reading below -50, or one that is not a number, counts as absent and leaves the cell
    // empty; -50 itself is still printed.
    if (l.ledTmp) num(d.m_fLEDT >= -50.0f, "%.2f", d.m_fLEDT);
    line.End();
}

// A CSV cell as "\"%s\"," with any quote inside doubled.
void CsvCell(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    // The comma belongs to the cell, so every CSV line also ends with one. The text a"b becomes
    // "a""b", in the file.
    out += "\",";
}

// Index step of a spectrum export: the asked step in whole grid steps, at least one.
int GridStride(float step, float grid) {
    // Written as a negation so that a NaN interval is caught together with zero and negative ones.
    if (!(grid > 0)) return 1;
    if (!(step >= grid)) step = grid;  // also a step that is not a number
    const double d = std::floor(static_cast<double>(step) / grid + 0.5);
    // Rounds to the nearest whole number of grid steps: a step of 5 on a grid of 2 gives 3, hence
    // rows 6 apart. The upper bound keeps the cast within int, and an infinite step falls back to
    // 1.
    return d >= 1 && d < 1e9 ? static_cast<int>(d) : 1;
}

// Counts the samples hit when starting at index 0: 401 samples at stride 5 give 81 rows ending at
// index 400, and 400 samples give 80 ending at 395. Zero is handled first because count - 1 would
// wrap around.
int GridRows(size_t count, int stride) {
    if (count == 0) return 0;
    return static_cast<int>((count - 1) / static_cast<size_t>(stride)) + 1;
}

}  // namespace

int ExportXls(const CSpecDataList& list, const std::string& path) {
    const XlsLayout layout = MakeXlsLayout(list);
    std::string out;
    // Only an estimate to save reallocations; longer rows still fit.
    out.reserve(256 + static_cast<size_t>(list.GetCount()) * 256);
    XlsTitle(list, layout, out);
    for (int i = 0; i < list.GetCount(); ++i) XlsRow(list, layout, i, out);
    return WriteTextFile(path, out) ? 1 : 0;
}

int ExportAutoSaveXls(const CSpecDataList& list) { return ExportXls(list, platform::AppFile(kAutoSaveXls)); }

// Writes one row per wavelength and two columns per result, the stored value and the value times
// m_fAbsK. An empty list still produces a file with the wavelength heading.
int ExportSpectraCsv(const CSpecDataList& list, const std::string& path, float step) {
    std::string out;
    CsvCell(out, "WL(nm)");
    for (int k = 1; k <= list.GetCount(); ++k) {
        CsvCell(out, FormatC("Spectrum #%03d", k));
        CsvCell(out, FormatC("Spectrum #%03d_ABS", k));
    }
    out += "\r\n";
    if (list.GetCount() > 0) {
        // The first record sets start, interval and number of rows for the whole file. The other
        // spectra are read by sample index, so their values belong to the printed wavelength only
        // if they share that start and interval.
        const CSpecData& first = list.GetAt(0)->m_Data;
        const float grid = first.m_fInterval;
        const int stride = GridStride(step, grid);
        const int rows = GridRows(first.m_arSpectrum.size(), stride);
        // The wavelength of a row is the grid's own, so it always names the value beside it.
        const double wlStep = static_cast<double>(grid) * stride;
        out.reserve(out.size() + static_cast<size_t>(rows) * (12 + 24 * static_cast<size_t>(list.GetCount())));
        std::string cell;
        for (int r = 0; r < rows; ++r) {
            // Multiplying the row number, instead of adding up steps, keeps rounding errors from
            // growing. With a start of 380, grid 1 and stride 5, row 3 reads 395.0.
            CsvCell(out, FormatC("%.1f", r * wlStep + first.m_fSpect1));
            const size_t idx = static_cast<size_t>(r) * static_cast<size_t>(stride);
            for (int k = 0; k < list.GetCount(); ++k) {
                const CSpecData& d = list.GetAt(k)->m_Data;
                if (idx < d.m_arSpectrum.size()) {
                    const float v = d.m_arSpectrum[idx];
                    cell.clear();
                    AppendF(cell, "%.4f", v);
                    CsvCell(out, cell);
                    cell.clear();
                    AppendF(cell, "%.4g", v * d.m_fAbsK);
                    CsvCell(out, cell);
                } else {
                    // A spectrum shorter than the first gets two empty cells here, so the results
                    // to its right stay in their columns.
                    CsvCell(out, {});
                    CsvCell(out, {});
                }
            }
            out += "\r\n";
        }
    }
    if (!WriteTextFile(path, out)) {
        SaveFailMessage();
        return 0;
    }
    return 1;
}

int ExportSpectrum(const CSpecData& data, const std::string& path, float step) {
    const int stride = GridStride(step, data.m_fInterval);
    const int rows = GridRows(data.m_arSpectrum.size(), stride);
    // Kept as the unit for types outside 0 to 4.
    const char* unit = " ";
    switch (data.m_iPhType) {
    case 0: unit = ""; break;
    case 1: unit = "(mW/nm)"; break;
    case 2: unit = "(mW/m2/nm)"; break;
    case 3: unit = "(mW/sr/nm)"; break;
    case 4: unit = "(mW/m2/sr/nm)"; break;
    default: break;
    }
    std::string out = "WL(nm)\t";
    out += Tr("相对光谱", "PL");
    out += '\t';
    out += Tr("绝对光谱", "PE");
    out += unit;
    out += "\t\r\n";
    const double wlStep = static_cast<double>(data.m_fInterval) * stride;
    for (int r = 0; r < rows; ++r) {
        // The index cannot run past the end, since the row count was computed from this same
        // vector and stride. An empty spectrum has no rows and leaves just the heading.
        const float v = data.m_arSpectrum[static_cast<size_t>(r) * static_cast<size_t>(stride)];
        out += FormatC("%.1f\t%.4f\t%.4g\r\n", r * wlStep + data.m_fSpect1, static_cast<double>(v),
                       static_cast<double>(v * data.m_fAbsK));
    }
    if (!WriteTextFile(path, out)) {
        SaveFailMessage();
        return 0;
    }
    return 1;
}

// Builds a line of sixteen cells, each followed by a tab, with a dash where there is no figure to
// give. Validity flags are not consulted: the fields are printed as they are stored.
std::string FormatSpecialRow(const CSpecData& d) {
    std::string out;
    auto cell = [&](const char* fmt, float v) {
        AppendF(out, fmt, v);
        out += '\t';
    };
    cell("%.5g", d.m_fP);
    cell("%.5g", d.m_fU);
    cell("%.5g", d.m_fI);
    for (int k = 0; k < 6; ++k) out += "-\t";
    cell("%.0f", d.m_fCCT);
    cell("%.1f", d.m_fRa);
    cell("%.4f", d.m_fx);
    cell("%.4f", d.m_fy);
    cell("%.5g", d.m_fPhSpec);
    out += "-\t";
    // Divides by voltage times current, not by the stored power. At 3 V and 0.5 A a value of 150
    // gives 100.0; a product that is zero, negative or not a number gives a dash.
    const float ui = d.m_fU * d.m_fI;
    if (ui > 0)
        cell("%.1f", d.m_fPhSpec / ui);
    else
        out += "-\t";
    out += "\r\n";
    return out;
}

// Returns the texts of one record by position, so the order of the push_back calls is the contract
// with the caller. The display options play no part. An index without an item returns an empty
// vector.
std::vector<std::string> DatabaseRowTexts(const CSpecDataList& list, int i) {
    std::vector<std::string> f;
    const CSpecDataItem* item = list.GetAt(i);
    if (!item) return f;
    const CSpecData& d = item->m_Data;
    const bool spec = d.m_bSpecValid != 0;
    const bool colour = HasColour(d);
    const bool elec = d.m_bElecValid != 0;
    // Invalid figures become a zero text instead of an empty one, unlike in the tab export.
    auto num = [](bool ok, const char* fmt, float v, const char* none) {
        return ok ? FormatC(fmt, static_cast<double>(v)) : std::string(none);
    };
    f.reserve(kDatabaseFieldCount);
    f.push_back(FormatC("%04d", i + 1));
    f.push_back(d.m_strNumber);
    f.push_back(GetGradeText(list, i));
    f.push_back(spec ? list.m_WhiteZones.Classify(d.m_fx, d.m_fy) : std::string());
    // Current comes before voltage here; swapping them would put each under the other's position.
    for (float v : {d.m_fI, d.m_fU, d.m_fP, d.m_fPF}) f.push_back(elec ? FormatSignificant(v, 4) : "0.0");
    f.push_back(d.m_bPhValid && d.m_bColorValid ? FormatSignificant(d.m_fPh, 4) : "0.0");
    f.push_back(d.m_bPhValid ? FormatSignificant(d.m_fRad * 1000.0f, 4) : "0.0");
    // The quotient is computed before the flag is tested, so the check on m_fP has to be inside
    // the argument. Invalid data gives 0.0, valid data without power gives 0.00.
    f.push_back(num(elec && d.m_bPhValid && d.m_bColorValid, "%.2f", d.m_fP > 0 ? d.m_fPh / d.m_fP : 0.0f, "0.0"));
    f.push_back(num(spec, "%.0f", d.m_fPeakAD, "0.0"));
    f.push_back(num(colour, "%.4f", d.m_fx, "0.0000"));
    f.push_back(num(colour, "%.4f", d.m_fy, "0.0000"));
    f.push_back(num(colour, "%.4f", d.m_fu, "0.0000"));
    f.push_back(num(colour, "%.4f", d.m_fv, "0.0000"));
    f.push_back(num(colour, "%.0f", d.m_fCCT, "0.0000"));
    f.push_back(num(colour, "%.1f", d.m_fDomWL, "0.0000"));
    f.push_back(num(colour, "%.1f", d.m_fPur, "0.0000"));
    f.push_back(num(spec, "%.1f", d.m_fPeakWL, "0.0000"));
    f.push_back(num(spec, "%.1f", d.m_fHW, "0.0000"));
    f.push_back(num(colour, "%.1f", d.m_fRedRatio, "0.0000"));
    f.push_back(num(colour, "%.1f", d.m_fRa, "0.0000"));
    for (const std::string* s : {&d.m_strModel, &d.m_strNumber, &d.m_strFactory, &d.m_strT, &d.m_strH,
                                 &d.m_strTester, &d.m_strDate, &d.m_strRemark})
        f.push_back(*s);
    return f;
}
