/*
 * Turns the measured points into quoted, comma-separated text and writes it to a file. The columns
 * for temperature and for voltage and current depend on the document's flags, tested alike for the
 * heading and the rows so that both stay aligned.
 */
#include "talvex/DataExport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "talvex/Judgement.h"
#include "talvex/LMDoc.h"
#include "talvex/NumberFormat.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {

std::string DefaultExportName(const std::string& documentPath) {
    const size_t dot = documentPath.find('.');
    return dot == std::string::npos ? documentPath : documentPath.substr(0, dot);
}

namespace {

// The text goes in unescaped, which suits the fixed headings and formatted numbers passed here; a
// text with quotes would break the row.
void Field(std::string& line, const std::string& text) {
    line += '"';
    line += text;
    line += "\",";
}

}  // namespace

std::string ExportDataText(const CLMDoc& doc) {
    const bool temperature = doc.m_bTemperature != 0, electrical = doc.m_bElectrical != 0;
    std::string out;
    Field(out, "Time");
    Field(out, "Flux(lm)");
    Field(out, "Power(W)");
    if (temperature) Field(out, "TMP");
    if (electrical) {
        Field(out, "Voltage(V)");
        Field(out, "Current(A)");
    }
    out += "\r\n";
    const int n = std::clamp(doc.m_nCount, 0, MAX_POINTS);
    for (int k = 0; k < n; ++k) {
        // Widened before multiplying, so long runs cannot overflow int. Point 90 at 60 s is 5400
        // s, shown as 1h30min00sec.
        Field(out, FormatElapsed(int64_t(k) * doc.m_nInterval));
        Field(out, FormatNumber(g_fFlux[k], 4));
        Field(out, FormatNumber(g_fPower[k], 4));
        if (temperature) {
            char t[48];
            std::snprintf(t, sizeof t, "%.1f", double(g_fTemperature[k]));
            Field(out, t);
        }
        if (electrical) {
            Field(out, FormatNumber(g_fVoltage[k], 4));
            Field(out, FormatNumber(g_fCurrent[k], 4));
        }
        out += "\r\n";
    }
    return out;
}

bool WriteExportFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the \r\n already in the text from being translated again.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << text;
    // Closing flushes the buffer, so a late write error, such as a full disk, still shows in
    // fail().
    f.close();
    return !f.fail();
}

}  // namespace talvex
