/*
 * Turns one measured record into titled groups of text lines for display. CurrentParamTreeContext
 * collects the settings that decide which lines appear, BuildParamTree passes them with the record
 * to one helper per group, and DumpParamTree flattens the result to plain text. The helpers only
 * append, so the order of the push_back calls is the order on screen. The validity flags of the
 * record decide which groups exist at all, and g_bEnglish is read while the lines are built, so a
 * language change needs a rebuild.
 */
#include "ParamTreeText.h"

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "ResultList.h"
#include "SpecData.h"
#include "SpecEngine.h"
#include "platform/textfile.h"

using platform::FormatC;

namespace {

const char* Tr(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

std::string F(const char* fmt, float v) { return FormatC(fmt, static_cast<double>(v)); }

void Colorimetric(const CSpecData& d, const ParamTreeContext& c, std::vector<std::string>& out) {
    const bool colour = d.m_bColorValid != 0;
    if (colour) {
        out.push_back(FormatC("x = %.4f,y = %.4f", double(d.m_fx), double(d.m_fy)));
        out.push_back(FormatC("u'= %.4f,v'= %.4f", double(d.m_fu), double(d.m_fv)));
        // Outside the range from 1000 to 100000 K a bound is printed in place of the number.
        if (d.m_fCCT <= 1000.0f)
            out.push_back(Tr("相关色温 Tc < 1000 K", "Tc < 1000 K"));
        else if (d.m_fCCT >= 100000.0f)
            out.push_back(Tr("相关色温 Tc >= 100000 K", "Tc >= 100000 K"));
        else
            out.push_back(F(Tr("相关色温 Tc = %.0f K", "Tc = %.0f K"), d.m_fCCT));
        if (!g_bEnglish) out.push_back(F("色差 dc  = %.4f", d.m_fdC));
        out.push_back(F(Tr("主波长 λd  = %.1f nm", "Prcp WaveLength = %.1f nm"), d.m_fDomWL));
        out.push_back(F(Tr("色纯度 Pur  = %.1f %%", "Purity = %.1f%%"), d.m_fPur));
    }
    out.push_back(F(Tr("峰值波长λp = %.1f nm", "Peak WaveL = %.1f nm"), d.m_fPeakWL));
    out.push_back(F(Tr("半宽度FWHM  = %.1f nm", "Half Width = %.1f nm"), d.m_fHW));
    // Without valid colour data the group ends here, after the peak wavelength and half width,
    // which do not depend on the colour flag.
    if (!colour) return;
    out.push_back(F(Tr("红色比   R  = %.1f %%", "Red Ratio = %.1f %%"), d.m_fRedRatio));
    out.push_back(F(Tr("绿色比   G  = %.1f %%", "Green Ratio = %.1f %%"), d.m_fGreenRatio));
    out.push_back(F(Tr("蓝色比   B  = %.1f %%", "Blue Ratio = %.1f %%"), d.m_fBlueRatio));
    if (c.cri) {
        float sum = 0;
        for (int k = 0; k < 14; ++k) sum += d.m_fRi[k];
        // The factor is 1/14, so this is the mean of the first fourteen indices: fourteen values
        // of 90 add up to 1260 and print as 90.0. The fifteenth is listed below but does not count
        // here.
        out.push_back(F(Tr("显色指数 CRI= %.1f", "Rendering Index CRI= %.1f"), sum * 0.071428575f));
    }
    out.push_back(F(Tr("显色指数 Ra = %.1f", "Rendering Index Ra = %.1f"), d.m_fRa));
    for (int k = 0; k < 15; ++k) out.push_back(FormatC("R%-2d = %.0f", k + 1, double(d.m_fRi[k])));
}

// A radiometric value in its base unit above 1, else in thousandths.
std::string Scaled(float value, const char* unit, const std::string& milliUnit) {
    // A value of 2.5 stays in the base unit, 0.25 becomes 250 in the milli unit, and exactly 1
    // becomes 1000. The base unit has to bring its own leading space, while the milli unit gets
    // one here.
    if (value > 1.0f) return FormatSignificant(value, 5) + unit;
    return FormatSignificant(value * 1000.0f, 5) + " " + milliUnit;
}

void Photometric(const CSpecData& d, const ParamTreeContext& c, std::vector<std::string>& out) {
    std::string unit;
    std::string name = GetPhotoQuantityName(d.m_iLamp, c.listType, &unit, 1);
    out.push_back(name + " = " + FormatSignificant(d.m_fPh, 5) + " " + unit);
    // Any lamp mode other than 0 shows the photometric value alone; the radiometric, efficacy,
    // photon and UV lines belong to mode 0.
    if (d.m_iLamp) return;
    switch (c.listType) {
        case 0:
            // This call overwrites unit, which then serves as the milli unit for Scaled; the
            // photometric line above must be finished first.
            name = GetPhotoQuantityName(0, 3, &unit, 1);
            out.push_back(name + "= " + Scaled(d.m_fRad, " W", unit));
            break;
        case 1:
        case 4:
            out.push_back("Ie = " + Scaled(d.m_fRad, " W/sr", "mW/sr"));
            // The comparison is exact, so only a distance stored as this very float is named as a
            // CIE condition; 0.32 prints as 0.320 m.
            if (d.m_fDistance == 0.316f)
                out.push_back(Tr("测试条件 = CIE A", "Condition = CIE A"));
            else if (d.m_fDistance == 0.1f)
                out.push_back(Tr("测试条件 = CIE B", "Condition = CIE B"));
            else
                out.push_back(F(Tr("测试条件 = %.3f m", "Condition = %.3f m"), d.m_fDistance));
            break;
        case 6:
            name = GetPhotoQuantityName(0, 7, &unit, 1);
            out.push_back(name + "= " + FormatSignificant(d.m_fRad, 5) + " " + unit);
            break;
        default: break;
    }
    if (d.m_bElecValid)
        out.push_back(F(Tr("光效η = %.2f lm/W", "Eff. = %.2f lm/W"), d.m_fP > 0 ? d.m_fPh / d.m_fP : 0.0f));
    if (c.photonColumns) {
        float photon = 0, ratio = 0, efficiency = 0;
        // When the record cannot supply the three values, blanks take their place, so the group
        // keeps the same lines for every record.
        const bool have = d.GetFluorescenceTexts(&photon, &ratio, &efficiency, c.listType) != 0;
        const char* photonTitle = c.listType == 6 ? Tr("光量子数(umol/m2/s): ", "Fmol(umol/m2/s): ")
                                                  : Tr("光量子数(umol/s): ", "Fmol(umol/s): ");
        out.push_back(photonTitle + (have ? F("%.5g", photon) : std::string("   ")));
        out.push_back(Tr("荧光蓝光比: ", "Fluorescence and blue light ratio: ") +
                      (have ? FormatSignificant(ratio, 4) : std::string("   ")));
        out.push_back(Tr("荧光效能: ", "Fluorescent efficiency: ") +
                      (have ? FormatSignificant(efficiency, 4) : std::string("   ")));
    }
    // The UV bands are listed only when the spectrum starts below 300 nm.
    if (d.m_fSpect1 < 300.0f) {
        out.push_back("UVC = " + FormatSignificant(d.m_fUVC, 4));
        out.push_back("UVB  = " + FormatSignificant(d.m_fUVB, 4));
        out.push_back("UVA  = " + FormatSignificant(d.m_fUVA, 4));
    }
}

void Electrical(const CSpecData& d, std::vector<std::string>& out) {
    out.push_back(Tr("电压U = ", "U = ") + FormatSignificant(d.m_fU, 4) + " V");
    out.push_back(Tr("电流I = ", "I = ") + FormatSignificant(d.m_fI, 4) + " A");
    out.push_back(Tr("功率P = ", "P = ") + FormatSignificant(d.m_fP, 4) + " W");
    out.push_back(Tr("功率因数PF = ", "PF = ") + FormatSignificant(d.m_fPF, 4));
}

void System(const CSpecData& d, const ParamTreeContext& c, std::vector<std::string>& out) {
    std::string mode = Tr("测量模式 = ", "Test Mode = ");
    if (d.m_iMode == 0)
        mode += Tr("快速测试 ", "Fast Test");
    else if (d.m_iMode == 1)
        mode += Tr("精确测试 ", "Accuracy Test");
    else
        mode += Tr("典型测试 : ", "Typical Test:") + d.m_strMuster;
    out.push_back(mode);
    out.push_back(d.m_iBin == 0 ? Tr("灵敏度   = 高", "Delicacy = High") : Tr("灵敏度   = 低", "Delicacy = Low"));
    out.push_back(d.m_bCoolOn == 0 ? Tr("制冷   = 关", "Tecool = OFF") : Tr("制冷   = 开", "Tecool = ON"));
    // Values above 100 mean that no temperature was measured: CSingleTest stores 250 when there is
    // no detector, and that prints as dashes.
    if (c.edition >= 3)
        out.push_back(d.m_fEnvT <= 100.0f ? F(Tr("环境温度   = %.1f℃", "Temperature = %.1fdeg"), d.m_fEnvT)
                                          : std::string(Tr("环境温度   = ---℃", "Temperature = ---deg")));
    out.push_back(Tr("衰减片: ", "Filter: ") + d.m_strFilter);
    if (c.listType == 2) out.push_back(Tr("视场角:", "AngleView:") + d.m_strAngle + Tr(" 度", " Deg"));
    if (d.m_bTrig)
        out.push_back(d.m_iTrigMode == 0 ? Tr("触发模式1=输入触发", "Trig Mode1 = Trig In")
                                         : Tr("触发模式2=输出触发", "Trig Mode1 = Trig Out"));
    // A fixture temperature below -50 is treated as no reading and gets no line.
    if (c.haveLEDTMPCtrl == 1 && d.m_fLEDT >= -50.0f)
        out.push_back(F(Tr("LED夹具温度: %.2f 度", "LED TMP: %.2f deg"), d.m_fLEDT));
}

}  // namespace

ParamTreeContext CurrentParamTreeContext(int listType) {
    ParamTreeContext c;
    c.listType = listType;
    c.cri = g_iCRI;
    c.photonColumns = g_bPhotonColumns;
    c.edition = g_SpecEngine.m_iEdition;
    c.haveLEDTMPCtrl = g_SpecEngine.m_bHaveLEDTMPCtrl;
    return c;
}

std::vector<ParamTreeGroup> BuildParamTree(const CSpecData& d, const ParamTreeContext& c) {
    std::vector<ParamTreeGroup> groups;
    // An invalid spectrum gives an empty tree, without even the system group.
    if (!d.m_bSpecValid) return groups;
    groups.push_back({Tr("色度参数", "Colorimetric Quantities"), {}});
    // The reference from back() is used up before the next push_back, which may move the groups in
    // memory; do not keep it across one.
    Colorimetric(d, c, groups.back().lines);
    if (d.m_bPhValid) {
        groups.push_back({Tr("光度&辐射度参数", "Photo Parameter"), {}});
        Photometric(d, c, groups.back().lines);
    }
    if (d.m_bElecValid) {
        groups.push_back({Tr("电参数", "Electricity Parameter"), {}});
        Electrical(d, groups.back().lines);
    }
    groups.push_back({Tr("系统状态", "System "), {}});
    System(d, c, groups.back().lines);
    return groups;
}

std::string DumpParamTree(const std::vector<ParamTreeGroup>& groups) {
    std::string out;
    for (const ParamTreeGroup& g : groups) {
        out += g.title + "\n";
        for (const std::string& line : g.lines) out += "  " + line + "\n";
    }
    return out;
}
