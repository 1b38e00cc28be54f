#include "ResultList.h"

#include "CellMarks.h"
#include "GradingGlobals.h"
#include "NewLEDClass.h"
#include "NumHelpers.h"

#include <platform/textfile.h>

#include <mutex>

using platform::FormatC;

std::vector<int> g_rowFailFlags;
int g_bListFilling = 0;
int g_bPhotonColumns = 0;

namespace {

std::mutex g_engineSourceMutex;
ResultEngineStateSource g_engineSource;

const char* Tr(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

// A cell text behind one blank, as the list aligns its numbers.
std::string Lead(std::string text) {
    text.insert(text.begin(), ' ');
    return text;
}

bool HasColour(const CSpecData& d) { return d.m_bSpecValid && d.m_bColorValid; }

}  // namespace

void SetResultEngineStateSource(ResultEngineStateSource source) {
    std::lock_guard<std::mutex> lock(g_engineSourceMutex);
    g_engineSource = std::move(source);
}

ResultEngineState CurrentResultEngineState() {
    std::lock_guard<std::mutex> lock(g_engineSourceMutex);
    return g_engineSource ? g_engineSource() : ResultEngineState{};
}

int GetRunLampKind(const CSpecDataList& list) {
    if (list.GetCount() > 0) return list.GetAt(0)->m_Data.m_iLamp;
    return CurrentResultEngineState().iLamp;
}

std::string GetGradeText(const CSpecDataList& list, int i) {
    const CSpecDataItem* item = list.GetAt(i);
    if (!item) return {};
    if (g_iLevelMode == 1) {
        uint32_t colour = 0;
        return list.m_NewLEDClass.Classify(item->m_Data, list.m_iListType, colour);
    }
    return list.m_LevelTable.GetLevelCode(item->m_Data, list.m_iListType);
}

std::string GetWhiteClassText(const CSpecDataList& list, int i) {
    const CSpecDataItem* item = list.GetAt(i);
    if (!item || !HasColour(item->m_Data)) return {};
    return list.m_WhiteZones.Classify(item->m_Data.m_fx, item->m_Data.m_fy);
}

float GetCriMean(const CSpecData& d) {
    float sum = 0;
    for (int k = 0; k < 14; ++k) sum += d.m_fRi[k];
    return sum * (1.0f / 14.0f);
}

bool IsFailingGrade(const std::string& grade) {
    if (grade == "OUT") return true;
    return grade.find_first_of("*-") != std::string::npos;
}

std::vector<ListColumn> BuildListColumns(const CSpecDataList& list) {
    const COptionData& op = list.m_Option;
    const int lamp = GetRunLampKind(list);
    const int type = list.m_iListType;
    std::vector<ListColumn> cols;
    auto add = [&](ListColumnKind kind, std::string title, int width, int channel = kNoGradingChannel, int index = 0) {
        cols.push_back(ListColumn{kind, index, std::move(title), width, channel});
    };

    add(ListColumnKind::SN, Tr("序号", "SN."), 60);
    if (op.m_bShowNumber) add(ListColumnKind::Number, Tr(" 编号", " Number"), 120);
    if (op.m_bShowLevel) add(ListColumnKind::Level, Tr("分级(LEVEL)", "LEVEL"), 60);
    if (op.m_bShowWhite) add(ListColumnKind::White, Tr("白光分类(WHITE)", "WHITE"), 120);
    if (op.m_bShowPh) add(ListColumnKind::Photo, GetPhotoQuantityTitle(lamp, type, 0), 80, 5);
    if (op.m_bShowScotopic) {
        add(ListColumnKind::Scotopic, Tr("暗视觉光度", "Scotopic"), 80);
        add(ListColumnKind::ScotopicRatio, "S/P", 80);
    }
    if (lamp == 0 && op.m_bShowPh) {
        if (type == 0) add(ListColumnKind::RadiantFlux, GetPhotoQuantityTitle(0, 3, 0), 80, 8);
        if (type == 6) add(ListColumnKind::Irradiance, GetPhotoQuantityTitle(0, 7, 0), 80);
        if (type == 1 || type == 4)
            add(ListColumnKind::RadiantIntensity, Tr("辐射强度(mW/sr)(条件)", "Ie(mW/sr)(CIE A/B)"), 120);
        if (type == 0) add(ListColumnKind::Efficacy, Tr("光效(lm/W)", "Eff.(lm/W)"), 80, 20);
    }
    if (op.m_bShowXY) add(ListColumnKind::XY, Tr("色坐标 x,y", "x,y"), 100, 11);
    if (op.m_bShowUpVp) add(ListColumnKind::UpVp, Tr("色坐标 u',v'", "u',v'"), 100, 13);
    if (op.m_bShowTc) add(ListColumnKind::Tc, Tr("色温(K)", "Tc(K)"), 60, 15);
    if (op.m_bShowdC) add(ListColumnKind::dC, Tr("色差dC", "dC"), 60, 21);
    if (op.m_bShowIp) add(ListColumnKind::Ip, "  Ip", 85);
    if (op.m_bShowLd) add(ListColumnKind::Ld, Tr("主波长(nm)", "Ld(nm)"), 80, 16);
    if (op.m_bShowPur) add(ListColumnKind::Pur, Tr("色纯度(%)", "Pur(%)"), 80, 18);
    if (op.m_bShowLp) add(ListColumnKind::Lp, Tr("峰值波长(nm)", "Lp(nm)"), 80, 17);
    if (op.m_bShowHW) add(ListColumnKind::FWHM, Tr("半波宽(nm)", "FWHM(nm)"), 80);
    if (op.m_bShowRedRatio) add(ListColumnKind::RedRatio, Tr("红色比(%)", "Red Ratio(%)"), 80);
    if (op.m_bShowRa) add(ListColumnKind::Ra, "Ra", 80, 19);
    if (op.m_bShowRa && g_bShowCRI) add(ListColumnKind::CRI, "CRI", 80);
    if (op.m_bShowRiList)
        for (int k = 1; k <= 15; ++k) add(ListColumnKind::Ri, FormatC("R%d", k), 80, kNoGradingChannel, k);
    add(ListColumnKind::SDCM, "SDCM", 80);
    if (op.m_bShowI) add(ListColumnKind::I, "I(A)", 50, 1);
    if (op.m_bShowU) add(ListColumnKind::U, "U(V)", 50, 0);
    if (op.m_bShowP) {
        add(ListColumnKind::P, "P(W)", 50, 2);
        add(ListColumnKind::PF, "PF", 50);
    }
    if (op.m_bShowPhosphor) {
        if (type == 6)
            add(ListColumnKind::Photon, Tr("光量子数(umol/m2/s)", "Fmol(umol/m2/s)"), 80);
        else
            add(ListColumnKind::Photon, Tr("光量子数(umol/s)", "Fmol(umol/s)"), 80);
        add(ListColumnKind::FluoRatio, Tr("荧光蓝光比", "Fluorescence and blue light ratio"), 80);
        add(ListColumnKind::FluoEfficiency, Tr("荧光效能", "Fluorescent efficiency"), 80);
    }
    if (op.m_bShowColorCorrect) add(ListColumnKind::ColorCorrect, Tr("色校正选择", "Color Correct Info."), 120);
    return cols;
}

std::string FormatListCell(const CSpecDataList& list, const ListColumn& column, int i) {
    const CSpecDataItem* item = list.GetAt(i);
    if (!item) return {};
    const CSpecData& d = item->m_Data;
    const bool colour = HasColour(d);
    const bool spec = d.m_bSpecValid != 0;
    const bool elec = d.m_bElecValid != 0;
    auto f = [](const char* fmt, float v) { return FormatC(fmt, static_cast<double>(v)); };

    switch (column.kind) {
    case ListColumnKind::SN:
        return FormatC(" %04d", i + 1);
    case ListColumnKind::Number:
        return d.m_strNumber;
    case ListColumnKind::Level: {
        std::string grade = GetGradeText(list, i);
        if (IsFailingGrade(grade)) grade += "[Fail]";
        return grade;
    }
    case ListColumnKind::White:
        return GetWhiteClassText(list, i);
    case ListColumnKind::Photo:
        return d.m_bPhValid && d.m_bColorValid ? Lead(FormatSignificant(d.m_fPh, 5)) : std::string("-");
    case ListColumnKind::Scotopic:
    case ListColumnKind::ScotopicRatio: {
        float value = 0, ratio = 0;
        if (!d.GetScotopic(&value, &ratio)) return {};
        return f("%.5g", column.kind == ListColumnKind::Scotopic ? value : ratio);
    }
    case ListColumnKind::RadiantFlux:
        return d.m_bPhValid ? Lead(FormatSignificant(d.m_fRad * 1000.0f, 5)) : std::string("-");
    case ListColumnKind::Irradiance:
        return d.m_bPhValid ? Lead(FormatSignificant(d.m_fRad, 5)) : std::string("-");
    case ListColumnKind::RadiantIntensity: {
        std::string text = d.m_bPhValid ? Lead(FormatSignificant(d.m_fRad * 1000.0f, 5)) : std::string("-");
        return text + "(" + GetDistanceLabel(d.m_fDistance) + ")";
    }
    case ListColumnKind::Efficacy:
        if (!(elec && d.m_bPhValid && d.m_bColorValid)) return std::string("-");
        return f("%5.2f", d.m_fP > 0 ? d.m_fPh / d.m_fP : 0.0f);
    case ListColumnKind::XY:
        return colour ? FormatC("%.4f %.4f", double(d.m_fx), double(d.m_fy)) : std::string("-");
    case ListColumnKind::UpVp:
        return colour ? FormatC("%.4f %.4f", double(d.m_fu), double(d.m_fv)) : std::string("-");
    case ListColumnKind::Tc:
        return colour ? f("%6.0f", d.m_fCCT) : std::string("-");
    case ListColumnKind::dC:
        return colour ? f("%.4f", d.m_fdC) : std::string("-");
    case ListColumnKind::Ip: {
        if (!spec) return std::string("-");
        // A full scale of 0 or 1 count cannot give a share; show the peak as 0 %.
        const float full = static_cast<float>(d.m_iMaxAD - 1);
        const float share = full > 0 ? d.m_fPeakAD / full : 0.0f;
        return FormatC("%5.0f(%3.0f%%)", double(d.m_fPeakAD), double(100.0f * share)) + (share >= 0.3f ? " " : "*");
    }
    case ListColumnKind::Ld:
        return colour ? f("%5.1f", d.m_fDomWL) : std::string("-");
    case ListColumnKind::Pur:
        return colour ? f("%5.1f", d.m_fPur) : std::string("-");
    case ListColumnKind::Lp:
        return spec ? f("%5.1f", d.m_fPeakWL) : std::string("-");
    case ListColumnKind::FWHM:
        return spec ? f("%5.1f", d.m_fHW) : std::string("-");
    case ListColumnKind::RedRatio:
        return colour ? f("%5.1f", d.m_fRedRatio) : std::string("-");
    case ListColumnKind::Ra:
        return colour ? f("%5.1f", d.m_fRa) : std::string("-");
    case ListColumnKind::CRI:
        return colour ? f("%5.1f", GetCriMean(d)) : std::string("-");
    case ListColumnKind::Ri:
        if (column.index < 1 || column.index > 15) return {};
        return colour ? f("%.0f", d.m_fRi[column.index - 1]) : std::string("-");
    case ListColumnKind::SDCM:
        return colour ? f("%5.1f", d.GetSDCM(list.m_Option.m_iSdcmStd)) : std::string("-");
    case ListColumnKind::I:
        return elec ? FormatSignificant(d.m_fI, 4) : std::string("-");
    case ListColumnKind::U:
        return elec ? FormatSignificant(d.m_fU, 4) : std::string("-");
    case ListColumnKind::P:
        return elec ? FormatSignificant(d.m_fP, 4) : std::string("-");
    case ListColumnKind::PF:
        return elec ? FormatSignificant(d.m_fPF, 4) : std::string("-");
    case ListColumnKind::Photon:
    case ListColumnKind::FluoRatio:
    case ListColumnKind::FluoEfficiency: {
        float photon = 0, ratio = 0, eff = 0;
        if (!d.GetFluorescenceTexts(&photon, &ratio, &eff, list.m_iListType)) return {};
        if (column.kind == ListColumnKind::Photon) return f("%.5g", photon);
        return FormatSignificant(column.kind == ListColumnKind::FluoRatio ? ratio : eff, 4);
    }
    case ListColumnKind::ColorCorrect:
        return d.m_strColorCorrect;
    }
    return {};
}

// ---------------------------------------------------------------------------

void CResultList::SetupListColumns() {
    g_cellMarkTable.Clear();
    m_rows.clear();
    m_checked.clear();
    m_columns.clear();
    m_iMarkedResults = m_iMarkedColumns = -1;
    if (m_pList) m_columns = BuildListColumns(*m_pList);
    for (const ListColumn& c : m_columns) g_cellMarkTable.AddColumn(c.channel);
    g_bPhotonColumns = m_pList ? m_pList->m_Option.m_bShowPhosphor : 0;
    g_rowFailFlags.clear();
    if (!m_pList) return;
    const int n = m_pList->GetCount();
    for (int i = 0; i < n; ++i) {
        g_bListFilling = i + 1 < n ? 1 : 0;
        InsertListRow(i);
    }
    g_bListFilling = 0;
}

std::vector<std::string> CResultList::MakeRow(int i, int* failFlag) const {
    std::vector<std::string> row;
    row.reserve(m_columns.size());
    *failFlag = -1;
    for (const ListColumn& c : m_columns) {
        if (c.kind == ListColumnKind::Level) {
            std::string grade = GetGradeText(*m_pList, i);
            *failFlag = IsFailingGrade(grade) ? 1 : 0;
            if (*failFlag) grade += "[Fail]";
            row.push_back(std::move(grade));
        } else {
            row.push_back(FormatListCell(*m_pList, c, i));
        }
    }
    return row;
}

bool CResultList::InsertListRow(int i) {
    if (!m_pList || i < 0 || i >= m_pList->GetCount() || i != GetRowCount()) return false;
    int fail = -1;
    m_rows.push_back(MakeRow(i, &fail));
    m_checked.push_back(m_bCheckBoxes && m_bNewRowsChecked ? 1 : 0);
    if (fail >= 0) g_rowFailFlags.push_back(fail);
    return true;
}

void CResultList::RefreshRow(int row) {
    if (!m_pList || row < 0 || row >= GetRowCount() || row >= m_pList->GetCount()) return;
    int fail = -1;
    m_rows[static_cast<size_t>(row)] = MakeRow(row, &fail);
    if (fail >= 0 && row < static_cast<int>(g_rowFailFlags.size())) g_rowFailFlags[static_cast<size_t>(row)] = fail;
}

void CResultList::UpdateCellMarks() {
    const int results = m_pList ? m_pList->GetCount() : 0;
    const int columns = g_cellMarkTable.GetColumnCount();
    if (results == m_iMarkedResults && columns == m_iMarkedColumns && !g_cellMarkTable.m_bChanged) return;
    g_cellMarkTable.SetRowCount(results);
    for (int i = 0; i < results; ++i) {
        g_nFailChannels = 0;
        GetGradeText(*m_pList, i);
        for (int k = 0; k < g_nFailChannels && k < kMaxFailChannels; ++k) g_cellMarkTable.AddMark(i, g_failChannels[k]);
    }
    m_iMarkedResults = results;
    m_iMarkedColumns = columns;
    g_cellMarkTable.m_bChanged = 0;
}

const std::string& CResultList::GetCellText(int row, int col) const {
    static const std::string empty;
    if (row < 0 || row >= GetRowCount()) return empty;
    const auto& r = m_rows[static_cast<size_t>(row)];
    if (col < 0 || col >= static_cast<int>(r.size())) return empty;
    return r[static_cast<size_t>(col)];
}

bool CResultList::IsChecked(int row) const {
    return row >= 0 && row < static_cast<int>(m_checked.size()) && m_checked[static_cast<size_t>(row)];
}

void CResultList::SetChecked(int row, bool on) {
    if (row >= 0 && row < static_cast<int>(m_checked.size())) m_checked[static_cast<size_t>(row)] = on ? 1 : 0;
}

bool CResultList::IsCellMarked(int row, int col) const {
    return !g_rowFailFlags.empty() && g_cellMarkTable.IsMarked(row, col) == 1;
}
