/*
 * Reads the lamp tables and limits of the ballast supply, checks the chosen settings and sends the
 * ballast its commands with retries. ReadLimitSet belongs before ReadBTsta, which cuts the allowed
 * currents of the entries to the limits in force at that time. CheckLimits stores the values that
 * Exchange later sends. The exchange methods return status codes with 0 for success, whereas the
 * readers, checks and single commands return 1 for success.
 */
#include "talvex/LampSupply.h"

#include <cmath>

#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {

CLampSupply g_LampSupply;

namespace {

using platform::MsgButtons;
using platform::MsgIcon;

void Say(const char* zh, const char* en, MsgIcon icon = MsgIcon::None) {
    platform::ShowMessage2(g_bEnglish, zh, en, MsgButtons::Ok, icon);
}

constexpr const char* kCommFailZh = "通讯失败，请检查：\n\n1: 仪器是否开机, \n2: 通讯线是否连接及良好!";
constexpr const char* kCommFailEn = "Communication fail!";

// The lines of a text file that hold something, in order.
class Lines {
public:
    explicit Lines(const std::string& path) : m_in(path) {}
    bool IsOpen() const { return m_in.IsOpen(); }
    // The next line that is not blank; false at the end of the file.
    bool Next(std::string& line) {
        // A line of blanks, tabs or a carriage return is skipped, so spacing in the data files
        // does not disturb the fixed order of their lines.
        while (m_in.ReadLine(line))
            if (line.find_first_not_of(" \t\r") != std::string::npos) return true;
        return false;
    }

private:
    platform::TextFileReader m_in;
};

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

void AllowedCurrent(float ratedA, float L, float limitMin, float limitMax, float* minMa, float* maxMa) {
    // Rounded up to 10 mA; the small allowance keeps a product that is a whole
    // multiple of 10 mA but lands a hair above it in binary from going up a step.
    const auto up10 = [](double mA) { return float(std::ceil(mA / 10.0 - 1e-4) * 10.0); };
    // A rated 0.17 A with L = 0.5 gives 85 mA, rounded up to 90, and 255 mA, rounded up to 260.
    // Both ends round upwards, and the limits are applied after that.
    float lo = up10((1.0 - double(L)) * double(ratedA) * 1000.0);
    float hi = up10((1.0 + double(L)) * double(ratedA) * 1000.0);
    if (lo < limitMin) lo = limitMin;
    if (hi > limitMax) hi = limitMax;
    *minMa = lo;
    *maxMa = hi;
}

CLampSupply::CLampSupply(const SerialOptions& form) : m_serial(form) {}
CLampSupply::~CLampSupply() = default;

// Takes the three ranges in fixed order, each with its lower value first. One bad line rejects the
// whole file and sets built-in ranges instead, so the limits are usable even when 0 is returned.
int CLampSupply::ReadLimitSet(const std::string& directory) {
    // The exact name: no case-insensitive match of the file itself.
    std::string dir = platform::ResolvePath(directory.empty() ? g_strAppPath : directory);
    if (dir.empty() || dir.back() != '/') dir += '/';
    Lines in(dir + "limit.set");
    float v[6] = {};
    std::string line;
    bool ok = in.IsOpen();
    // The label is part of the scan pattern, so a line with another label or in another place
    // fails.
    const char* const patterns[] = {"VOL RANGE(V):%f %f", "FREQ RANGE(kHz):%f %f", "CURR RANGE(mA):%f %f"};
    for (int i = 0; ok && i < 3; ++i)
        ok = in.Next(line) && platform::ScanC(line.c_str(), patterns[i], &v[2 * i], &v[2 * i + 1]) == 2 &&
             Finite(v[2 * i]) && Finite(v[2 * i + 1]) && v[2 * i] <= v[2 * i + 1];
    if (!ok) {
        m_fVolMin = 0, m_fVolMax = 600;
        m_fFreqMin = 20, m_fFreqMax = 30;
        m_fCurrMin = 0, m_fCurrMax = 600;
        Say("未找到limit.set文件", "Can't find the limit.set File", MsgIcon::Info);
        return 0;
    }
    m_fVolMin = v[0], m_fVolMax = v[1];
    m_fFreqMin = v[2], m_fFreqMax = v[3];
    m_fCurrMin = v[4], m_fCurrMax = v[5];
    return 1;
}

// Fills a local table and takes it over at the end, so a bad file leaves the former types and
// tolerance in place.
int CLampSupply::ReadBTsta() {
    const std::string dir = m_strDir.empty() ? g_strAppPath : m_strDir;
    Lines in(platform::ResolvePath(dir + "btsta.dat"));
    std::string line;
    float L = 0;
    int count = 0;
    // The header line, the tolerance and the number of types.
    bool ok = in.IsOpen() && in.Next(line) && in.Next(line) && platform::ScanC(line.c_str(), "Limit:%f", &L) == 1 &&
              Finite(L) && in.Next(line) && platform::ScanC(line.c_str(), "TYPE Number:%d", &count) == 1 &&
              count >= 0;
    // A tolerance of zero or less becomes 0.5, that is 50 % either way.
    if (L <= 0) L = 0.5f;
    // Types beyond the limit are left unread; nothing after them in the file is needed.
    if (count > kMaxTypes) count = kMaxTypes;
    std::vector<LampType> types;
    for (int t = 0; ok && t < count; ++t) {
        LampType type;
        // The width 63 in the scan pattern must not exceed kMaxLampName, since the scan cannot see
        // the size of this buffer.
        char name[kMaxLampName + 1] = "";
        int n = 0;
        // The scan ends at the first blank, so a name with a space in it is cut there.
        ok = in.Next(line) && platform::ScanC(line.c_str(), "%63s", name) == 1 && in.Next(line) &&
             platform::ScanC(line.c_str(), "Num:%d", &n) == 1 && n >= 0;
        type.name = platform::GbkToUtf8(name);
        // Every announced row is read, so the next type starts where it should;
        // the first hundred are kept.
        for (int e = 0; ok && e < n; ++e) {
            LampEntry entry;
            ok = in.Next(line) &&
                 platform::ScanC(line.c_str(), "%f %f %f", &entry.power, &entry.current, &entry.voltage) == 3 &&
                 Finite(entry.power) && Finite(entry.current) && Finite(entry.voltage);
            if (ok && e < kMaxEntries) {
                AllowedCurrent(entry.current, L, m_fCurrMin, m_fCurrMax, &entry.currentMin, &entry.currentMax);
                type.entries.push_back(entry);
            }
        }
        types.push_back(std::move(type));
    }
    if (!ok) {
        Say("未找到btsta.dat文件", "Can't find the btsta.dat file", MsgIcon::Info);
        return 0;
    }
    m_fL = L;
    m_types = std::move(types);
    return 1;
}

// Follows the same rule as ReadBTsta: the former rows stay unless the file is read successfully.
int CLampSupply::ReadGBsta() {
    const std::string dir = m_strDir.empty() ? g_strAppPath : m_strDir;
    Lines in(platform::ResolvePath(dir + "GBsta.dat"));
    std::string line;
    int n = 0;
    bool ok = in.IsOpen() && in.Next(line) && in.Next(line) && platform::ScanC(line.c_str(), "Num:%d", &n) == 1 &&
              n >= 0;
    std::vector<LampDataRow> rows;
    // Reading may stop at the limit because no further section follows the rows that this method
    // needs.
    for (int i = 0; ok && i < n && i < kMaxDataRows; ++i) {
        LampDataRow r;
        ok = in.Next(line) &&
             platform::ScanC(line.c_str(), "%f %f %f %f", &r.power, &r.voltage, &r.current, &r.resistance) == 4;
        rows.push_back(r);
    }
    if (!ok) {
        Say("未找到GBsta.dat文件", "Can't find the sta.dat file");
        return 0;
    }
    m_gbRows = std::move(rows);
    return 1;
}

// Irated is in A, C in mA. The values are stored before they are checked, so a refused set stays
// in the members and a caller must not start an exchange after a 0. The first failed check shows
// its message and ends the method, so the user sees one problem at a time.
int CLampSupply::CheckLimits(float P, float Irated, float F, float V, float C) {
    m_fP = P, m_fIrated = Irated, m_fF = F, m_fV = V, m_fC = C;
    if (P > 150.0f) {
        m_fP = 150.0f;
        Say("功率设置过大", "The Power setting too high!");
        return 0;
    }
    if (C > m_fCurrMax) {
        Say("电流调节超量程!\n请检查:\n1:灯管选择是否正确!\n2:灯管散热是否良好!",
            "The Current setting too high!\nPlease check:\n1:Whether the lamp right!\n2:Whether the lamp is too hot!");
        return 0;
    }
    if (V > m_fVolMax) {
        Say("电压设置过大", "The Voltage setting too high!");
        return 0;
    }
    // A value the ballast's frame cannot carry whole is refused, never sent cut.
    bt2401::Field bad = bt2401::Field::None;
    if (bt2401::EncodeSettings(Settings(), &bad).empty()) {
        switch (bad) {
            case bt2401::Field::Power: Say("功率设置过大", "The Power setting too high!"); break;
            case bt2401::Field::OpenVoltage: Say("电压设置过大", "The Voltage setting too high!"); break;
            case bt2401::Field::Frequency: Say("启动时频率不能大于30kHz!", "Please check the setup frequency!"); break;
            default:
                Say("电流调节超量程!\n请检查:\n1:灯管选择是否正确!\n2:灯管散热是否良好!",
                    "The Current setting too high!\nPlease check:\n1:Whether the lamp right!\n2:Whether the lamp is too "
                    "hot!");
                break;
        }
        return 0;
    }
    return 1;
}

// The order is rated power, rated current, frequency, open voltage and set current; the braces
// fill the fields by position.
bt2401::Settings CLampSupply::Settings() const { return {m_fP, m_fIrated, m_fF, m_fV, m_fC}; }

// Passes the address of m_bStop, so a stop request can end a running exchange. Statuses without a
// case of their own become 1, the communication failure.
int CLampSupply::Exchange() {
    switch (bt2401::Exchange(m_serial, m_strPort, Settings(), &m_bStop)) {
        case bt2401::Status::Ok: return 0;
        // Cleared here, or the next exchange would find the old request and end at once.
        case bt2401::Status::Stopped: m_bStop = 0; return 2;
        case bt2401::Status::Failed: return 3;
        case bt2401::Status::ByHand: return 4;
        case bt2401::Status::BadCurrent: return 5;
        default: return 1;
    }
}

// Tries up to three times and reports just the last failure, so a fault that clears on a repeat
// stays silent. Success and the user's stop return at once without a message.
int CLampSupply::ExchangeRetry() {
    int code = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The user's stop is final, before an attempt as during one.
        if (m_bStop) {
            m_bStop = 0;
            return 2;
        }
        code = Exchange();
        if (code == 0 || code == 2) return code;
    }
    switch (code) {
        case 1: Say(kCommFailZh, kCommFailEn, MsgIcon::Error); break;
        case 3:
            Say("调节失败!\n灯管选择是否正确!\n可能开路电压或工作电流过小,请重新设置!",
                "Communication fail,Please check the type of the lamp !", g_bEnglish ? MsgIcon::Error : MsgIcon::Info);
            break;
        case 4: Say("手动停止或复位!", "Reset or stop by manual!", MsgIcon::Error); break;
        case 5: Say("请选择正确的预热电流!", "Please select warm-up Current!", MsgIcon::Error); break;
        default: break;
    }
    return code;
}

int CLampSupply::Letter(uint8_t letter, int timeoutMs) {
    return bt2401::Command(m_serial, m_strPort, letter, timeoutMs) == bt2401::Status::Ok ? 1 : 0;
}

// Sent directly rather than through Letter, because that reduces the status to 1 or 0 and a port
// that fails to open has its own message here.
int CLampSupply::Stop() {
    const bt2401::Status st = bt2401::Command(m_serial, m_strPort, 'S', 5000);
    if (st == bt2401::Status::NoPort) Say("打开串口失败!", "Fail open the port!", MsgIcon::Error);
    return st == bt2401::Status::Ok ? 1 : 0;
}

int CLampSupply::Reset() { return Letter('R', 5000); }
int CLampSupply::AuxTriggerOn() { return Letter('A', 5000); }
int CLampSupply::AuxTriggerOff() { return Letter('N', 2000); }

// Takes the command as a member pointer, so one loop serves all four. The first success ends it;
// with report 0 a final failure is told by the return value alone.
int CLampSupply::Retry(int (CLampSupply::*command)(), int report) {
    for (int attempt = 0; attempt < 3; ++attempt)
        if ((this->*command)()) return 1;
    if (report) Say(kCommFailZh, kCommFailEn, MsgIcon::Error);
    return 0;
}

int CLampSupply::StopRetry() { return Retry(&CLampSupply::Stop, 1); }
int CLampSupply::ResetRetry() { return Retry(&CLampSupply::Reset, 1); }
int CLampSupply::AuxTriggerOnRetry(int report) { return Retry(&CLampSupply::AuxTriggerOn, report); }
int CLampSupply::AuxTriggerOffRetry(int report) { return Retry(&CLampSupply::AuxTriggerOff, report); }

}  // namespace talvex
