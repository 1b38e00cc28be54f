/*
 * Turns one result of a run document into the values and the file name of its report.
 * OrvaReportValues copies the stored numbers, has ResampleResult place the spectrum on the
 * report's grid and derives the absolute rows from that.
 */
#include "formattool/OrvaReport.h"

#include <algorithm>
#include <cmath>

#include <SpecData.h>
#include <platform/textfile.h>

void ResampleResult(const CSpecData& d, VisibleSpectrum& out) {
    // One for the end point and a half for rounding: 380 to 780 in steps of 5 gives 81.5, cut to
    // 81 points. The limit is applied before the conversion to int, which is undefined for a float
    // out of range.
    const float count = (d.m_fSpect2 - d.m_fSpect1) / d.m_fInterval + 1.5f;
    int n = std::isfinite(count) && count >= 1.0f ? int(std::min(count, float(kMaxResultPoints))) : 0;
    n = std::min(n, int(d.m_arSpectrum.size()));
    ResampleVisible(d.m_fSpect1, d.m_fInterval, d.m_arSpectrum.data(), n, out);
}

ReportValues OrvaReportValues(const CSpecData& d) {
    ReportValues v;
    float t = 0;
    platform::ScanC(d.m_strT.c_str(), "%f", &t);
    v.fSphereTemp = BelievedSphereTemp(t);
    v.strDate = d.m_strDate;
    v.strLampType = d.m_strModel;
    v.fU = d.m_fU, v.fI = d.m_fI, v.fP = d.m_fP, v.fPF = d.m_fPF;
    v.fPhi = d.m_fPh;
    v.fEta = d.m_fP == 0.0f ? 0.0f : d.m_fPh / d.m_fP;
    v.fRad = d.m_fRad;
    v.fx = d.m_fx, v.fy = d.m_fy, v.fu = d.m_fu, v.fv = d.m_fv;
    v.fduv = d.m_fdC, v.fTc = d.m_fCCT, v.fPur = d.m_fPur;
    v.fRed = d.m_fRedRatio, v.fGreen = d.m_fGreenRatio, v.fBlue = d.m_fBlueRatio;
    v.fDom = d.m_fDomWL, v.fPeak = d.m_fPeakWL, v.fHW = d.m_fHW, v.fRa = d.m_fRa;
    std::copy(std::begin(d.m_fRi), std::end(d.m_fRi), v.fRi);
    ResampleResult(d, v.colour);
    const float milli = 0.001f;
    // Needs v.colour filled first. With a factor of 2, a relative value of 50 becomes 0.1 W/nm.
    for (int i = 0; i < kReportPoints; ++i) v.rows[size_t(i)] = d.m_fAbsK * v.colour[size_t(i)] * milli;
    return v;
}

std::string OrvaReportName(const std::string& exportFolder, const std::string& sourceFolder, const std::string& path,
                           const std::string& number) {
    // With "/src/" and "/out/", result "3/1" of "/src/a b/run.orva" goes to
    // "/out/a_b/run_3_1.txt".
    return exportFolder + ReportStem(path, sourceFolder, true) + "_" + SafeNamePart(number) + ".txt";
}
