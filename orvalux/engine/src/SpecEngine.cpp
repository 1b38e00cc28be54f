/*
 * Keeps the engine's configuration in two places: a text file of device properties read in a fixed
 * line order, and the application profile for the operator's choices. ReadSetDat fills the members
 * that WriteSetDat puts back in the same order, and ReadSettings and WriteSettings do likewise
 * through a shared set of section and key names. The two stores meet in the working range g_fWL1
 * to g_fWL2, which either reader cuts down to the device range m_fWL1 to m_fWL2. ReadSettings
 * therefore needs the device range of the connected instrument in place, or a later full
 * ReadSetDat to cut the range again.
 */
#include "SpecEngine.h"

#include <algorithm>
#include <filesystem>

#include "AppGlobals.h"
#include "EngineText.h"
#include "platform/textfile.h"
#include "platform/path.h"
#include "platform/profile.h"

using platform::FormatC;

// Both come from the CAL_SMALL_AD line of the set file and are zero together when that line is
// absent.
float g_fCalSmallADWL = 0.0f, g_fCalSmallAD = 0.0f;
// The working range in nm, held inside the device range by ReadSetDat and ReadSettings.
float g_fWL1 = 380.0f, g_fWL2 = 780.0f;
// -1 is the starting value and no pixel index, so test for it before indexing with it.
int g_iPeakPix = -1;
std::atomic<int> g_bOverAtMinTime{0};
int g_iOkTime = 0, g_iOkNum = 0, g_iFailTime = 0, g_iFailNum = 0;

CSpecEngine g_SpecEngine;

namespace {

// Reading and writing share these section names; changing one orphans the values already stored in
// users' profiles.
const char* const kSetup = "Vesmar SETUP";
const char* const kTrig = "Trig Setup";

// The comparison is exact, so a type that differs in case or carries a blank is unknown.
bool IsKnownType(const std::string& t) {
    for (const char* k : kSpecTypes)
        if (t == k) return true;
    return false;
}

}  // namespace

CSpecEngine::CSpecEngine() {
    // Starts each calibration point at 1 and each dark value at 0, so nothing is read
    // uninitialised before a file or a measurement fills the tables.
    std::fill(m_fCal, m_fCal + 10001, 1.0f);
    std::fill(m_fDark, m_fDark + kMaxPix, 0.0f);
    m_strAngleView[0] = "0.1";
    m_strAngleView[1] = "0.2";
    m_strAngleView[2] = "1.0";
    m_strAngleView[3] = "2.0";
    // A scale to start with, until the wavelength files are loaded.
    for (int i = 0; i < kMaxPix; ++i) {
        // The first coefficient is the wavelength of pixel 0 and the second the nm per pixel: with
        // 380 and 0.2, pixel 100 lies at 400 nm.
        m_dPixWL[i] = m_dWLCoef[0] + m_dWLCoef[1] * i;
        m_iPixIndex[i] = i;
    }
    // These are program-wide variables, so constructing a second engine would also switch demo
    // mode off and forget the peak pixel.
    g_bDemo = false;
    g_bOverAtMinTime = 0;
    g_iPeakPix = -1;
}

CSpecEngine::~CSpecEngine() = default;

// Returns 0 only when the file cannot be opened; lines that fail to match still give 1. With
// deviceLinesOnly set, it stops after the baud rate and leaves the working range and the small-AD
// pair alone.
int CSpecEngine::ReadSetDat(const std::string& path, bool deviceLinesOnly) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;

    // The file is read in its fixed order: a line that does not match ends the
    // reading, and the members of the lines after it keep their values.
    char word[256];
    in.Scan("Set\n");
    if (in.Scan("MODE           :%255s\n", word) && IsKnownType(m_strSpecType)) m_strSpecType = word;
    m_strSpecName = m_strSpecType;
    if (in.Scan("SN.            :%255s\n", word)) m_strSN = word;
    int i = 0;
    float a = 0, b = 0;
    if (in.Scan("Dark           :%d\n", &i)) m_iDark = i;
    if (in.Scan("OverK          :%f\n", &a)) m_fOverK = a;
    if (in.Scan("WLK            :%f\n", &a)) m_fWLK = a;
    if (in.Scan("WL             :%f-%f\n", &a, &b)) {
        m_fWL1 = a;
        m_fWL2 = b;
    }
    if (!deviceLinesOnly) {
        // Only ever narrows the working range: with a device range of 350-1050, a working range of
        // 300-1100 becomes 350-1050, while 380-780 stays as it is.
        if (g_fWL1 < m_fWL1) g_fWL1 = m_fWL1;
        if (g_fWL2 > m_fWL2) g_fWL2 = m_fWL2;
    }
    if (in.Scan("IntTime        :%f-%f\n", &a, &b)) {
        m_fIntTimeMin = a;
        m_fIntTimeMax = b;
    }
    if (in.Scan("BIN MODE       :%d\n", &i)) m_iBinMode = i;
    // Range indexes run from 0 to m_iBinMode - 1, so an index at or past the count falls back to
    // range 0.
    if (m_iBin >= m_iBinMode) m_iBin = 0;
    if (in.Scan("CCD MODE       :%d\n", &i)) m_iCCDMode = i;
    if (in.Scan("EDITION        :V%d\n", &i)) m_iEdition = i;
    m_iBinMode = std::min(m_iBinMode, m_iCCDMode == 64 ? 3 : 4);
    // Unlike the fields above, a missing baud rate does not keep its old value but becomes 9600.
    m_iBaudRate = in.Scan("BAUDRATE       :%d\n", &i) ? i : 9600;
    if (deviceLinesOnly) return 1;
    // The name is the whole rest of its line, so blanks or an empty name never
    // shift the fields after it.
    std::string name;
    if (in.Scan("NAME           :") && in.RestOfLine(name) && !name.empty()) m_strSpecName = name;
    if (in.Scan("CAL_SMALL_AD   :%fnm %f\n", &a, &b)) {
        g_fCalSmallADWL = a;
        g_fCalSmallAD = b;
    } else {
        // The pair is cleared here so that values from a set file read earlier do not stay in
        // force for this one.
        g_fCalSmallADWL = 0;
        g_fCalSmallAD = 0;
    }
    return 1;
}

// Labels, padding and line order must match the formats in ReadSetDat character for character,
// since the reader stops at the first line that differs.
int CSpecEngine::WriteSetDat(const std::string& path) {
    std::string t = "Set\n";
    t += FormatC("MODE           :%s\n", m_strSpecType.c_str());
    t += FormatC("SN.            :%s\n", m_strSN.c_str());
    t += FormatC("Dark           :%d\n", m_iDark);
    t += FormatC("OverK          :%.2f\n", m_fOverK);
    t += FormatC("WLK            :%.2f\n", m_fWLK);
    // The range limits are rounded to whole nm, so 380.4 comes back as 380.
    t += FormatC("WL             :%.0f-%.0f\n", m_fWL1, m_fWL2);
    // A minimum below 1 ms needs the decimals: 0.2 would be written as 0 by the whole-number
    // format.
    if (m_fIntTimeMin < 1)
        t += FormatC("IntTime        :%.2f-%.0f\n", m_fIntTimeMin, m_fIntTimeMax);
    else
        t += FormatC("IntTime        :%.0f-%.0f\n", m_fIntTimeMin, m_fIntTimeMax);
    t += FormatC("BIN MODE       :%d\n", m_iBinMode);
    t += FormatC("CCD MODE       :%d\n", m_iCCDMode);
    t += FormatC("EDITION        :V%d\n", m_iEdition);
    t += FormatC("BAUDRATE       :%d\n", m_iBaudRate);
    t += FormatC("NAME           :%s\n", m_strSpecName.c_str());
    t += FormatC("CAL_SMALL_AD   :%gnm %g\n", g_fCalSmallADWL, g_fCalSmallAD);
    t += "\n\n";
    // The legend stands after the last line ReadSetDat scans, so it informs people and never
    // reaches the parser.
    t += "//MODE           :光谱仪类型\n";
    t += "//SN.            :仪器编号\n";
    t += "//Dark           :光谱仪大多数情况下的暗电流,一般设为0,(VRN4000有一段时间是20000)\n";
    t += "//OverK          :溢出判定(满AD的比例)\n";
    t += "//WLK            :波长校正时用\n";
    t += "//WL             :波长范围\n";
    t += "//IntTime        :积分时间可设定范围(ms)\n";
    t += "//BIN MODE       :2或者3，高中低\n";
    t += "//CCD MODE       :64或者128\n";
    t += "//EDITION        :ORVA-2000的版本号 V1只有704001一台 V2是706的一批 V3是现在生产的\n";
    t += "\n\n";
    for (const char* k : kSpecTypes) t += FormatC("//光谱仪类型　%s\n", k);
    return engine_text::WriteText(platform::ResolvePath(path), t) ? 1 : 0;
}

void CSpecEngine::ReadSettings() {
    platform::Profile p = OpenAppProfile();
    // Fractional settings are stored as text, so their defaults are given as text too and go
    // through the same conversion.
    auto text = [&](const char* section, const char* key, const char* def) {
        return float(engine_text::ToDouble(p.GetString(section, key, def)));
    };
    m_iTestType = p.GetInt(kSetup, "TestType", 1);
    m_iAutoLimit = p.GetInt(kSetup, "AutoLimit", 5000);
    m_iBin = p.GetInt(kSetup, "BIN", 0);
    m_iPar = p.GetInt(kSetup, "PAR", 0);
    m_iMode = p.GetInt(kSetup, "MODE", 0);
    g_bDemo = p.GetInt(kSetup, "DEMO", 0) != 0;
    m_bBATT = p.GetInt(kSetup, "BATT", 0);
    m_iIATT = p.GetInt(kSetup, "IATT", 0);
    m_iLamp = p.GetInt(kSetup, "LAMP", 0);
    m_bPE = p.GetInt(kSetup, "PE", 0);
    m_bTrig = p.GetInt(kSetup, "bTrig", 0);
    m_iTrigMode = p.GetInt(kSetup, "TrigMode", 0);
    m_fDistance = text(kSetup, "Distance", "0.1");
    m_fIntK = text(kSetup, "INT K", "1.0");
    g_fWL1 = text(kSetup, "WL1", "380");
    g_fWL2 = text(kSetup, "WL2", "780");
    // The stored range may come from another instrument, so it is cut to the limits of the present
    // one.
    if (g_fWL1 < m_fWL1) g_fWL1 = m_fWL1;
    if (g_fWL2 > m_fWL2) g_fWL2 = m_fWL2;
    m_fPulseTime = text(kTrig, "PulseTime", "10");
    m_iPulseNum = p.GetInt(kTrig, "PulseNum", 1);
    // A pulsed measurement is never resumed after a restart.
    m_bTrig = 0;
}

void CSpecEngine::WriteSettings() {
    platform::Profile p = OpenAppProfile();
    p.WriteInt(kSetup, "TestType", m_iTestType);
    p.WriteInt(kSetup, "AutoLimit", m_iAutoLimit);
    p.WriteInt(kSetup, "BIN", m_iBin);
    p.WriteInt(kSetup, "PAR", m_iPar);
    p.WriteInt(kSetup, "MODE", m_iMode);
    p.WriteInt(kSetup, "DEMO", g_bDemo ? 1 : 0);
    p.WriteInt(kSetup, "BATT", m_bBATT);
    p.WriteInt(kSetup, "IATT", m_iIATT);
    p.WriteInt(kSetup, "LAMP", m_iLamp);
    p.WriteInt(kSetup, "PE", m_bPE);
    p.WriteInt(kSetup, "bTrig", m_bTrig);
    p.WriteInt(kSetup, "TrigMode", m_iTrigMode);
    p.WriteString(kSetup, "Distance", FormatC("%f", m_fDistance));
    p.WriteString(kSetup, "INT K", FormatC("%f", m_fIntK));
    p.WriteString(kSetup, "WL1", FormatC("%f", g_fWL1));
    p.WriteString(kSetup, "WL2", FormatC("%f", g_fWL2));
    p.WriteString(kTrig, "PulseTime", FormatC("%f", m_fPulseTime));
    p.WriteInt(kTrig, "PulseNum", m_iPulseNum);
}

// Returns true only when it has created the profile itself. An existing profile is left untouched,
// so a user's own DEMO setting is not overwritten.
bool CSpecEngine::SeedDemoProfile() {
    platform::Profile p = OpenAppProfile();
    // The error code overloads keep the file system calls from throwing; a folder that could not
    // be made shows up in the write or in the last check.
    std::error_code ec;
    if (std::filesystem::exists(p.Path(), ec)) return false;
    std::filesystem::create_directories(std::filesystem::path(p.Path()).parent_path(), ec);
    if (!p.WriteInt(kSetup, "DEMO", 1)) return false;
    // Looks on the disk again, so success means that the file is really there.
    return std::filesystem::exists(p.Path(), ec);
}
