/*
 * Takes readings at fixed times, writes them to CSV files and keeps running statistics.
 * StartLogging brings the output up; RunLogging then waits for each due time, reads the source
 * and, if asked, the standard meter, and hands the row to MeterLog, whose statistics go to the
 * callback. MeterLog's row counter decides when a new file is opened. A stop, a failed reading or
 * a failed write ends the loop, after which the output is reset.
 */
#include "rvzterm/MeterLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "platform/message.h"
#include "platform/textfile.h"

namespace rvzterm {
namespace {

void Inform(const std::string& text) { platform::ShowMessage(text, platform::MsgButtons::Ok, platform::MsgIcon::Info); }

// Text-mode output: every line ends with CR LF.
bool PutLine(std::FILE* f, const std::string& line) {
    // Only a final newline is turned into CR LF; one inside the line would go out as it is. The
    // empty test must come first, since back() needs a character.
    const bool newline = !line.empty() && line.back() == '\n';
    const size_t n = line.size() - (newline ? 1 : 0);
    return std::fwrite(line.data(), 1, n, f) == n && (!newline || std::fputs("\r\n", f) >= 0);
}

}  // namespace

// Text that is no number counts as 0 and becomes 1, while 5000 becomes 3600; seconds is set even
// when the result is false. The range is tested on the long, before the cast to int.
bool ClampInterval(const std::string& text, int& seconds) {
    long v = 0;
    if (platform::ScanC(text.c_str(), "%ld", &v) != 1) v = 0;
    if (v > 3600 || v <= 0) {
        seconds = v > 3600 ? 3600 : 1;
        return false;
    }
    seconds = static_cast<int>(v);
    return true;
}

bool ClampTotalHours(const std::string& text, float& hours) {
    double v = 0;
    // NaN is turned into 0 because it would pass both comparisons below; like unreadable text it
    // then ends as 0.5.
    if (platform::ScanC(text.c_str(), "%lf", &v) != 1 || std::isnan(v)) v = 0;
    bool inRange = true;
    if (v > 120 || v < 0.5) {
        v = v > 120 ? 120 : 0.5;
        inRange = false;
    }
    // Up to the next half hour, counted in whole tenths so that no sum of
    // tenths drifts past its step: 0.7 -> 1.0, 119.6 -> 120.0.
    long tenths = static_cast<long>(std::floor(v * 10.0 + 1e-6));
    // Integer division after adding 4 rounds up to a multiple of 5: 7 gives 11 / 5 * 5 = 10, while
    // 5 stays 5.
    tenths = (tenths + 4) / 5 * 5;
    hours = static_cast<float>(std::min(tenths, 1200L)) / 10.0f;
    return inRange;
}

// 24 h at 5 s gives 17280 readings. The fraction is cut, so 0.5 h at 3600 s gives 0 and the run
// takes no reading.
int LogReadings(float hours, int intervalSec) {
    if (intervalSec <= 0) return 0;
    return static_cast<int>(static_cast<double>(hours) * 3600.0 / intervalSec);
}

MeterLog::MeterLog(std::string folder, bool withStandard) : m_folder(std::move(folder)), m_bStandard(withStandard) {
    // Write joins folder and name without a separator of its own. An empty folder stays empty,
    // since a slash alone would mean the root.
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

MeterLog::~MeterLog() {
    if (m_file) std::fclose(m_file);
}

bool MeterLog::Write(const LogRow& r, std::time_t now) {
    // Add has already advanced the counter, so 1 means the first row of a file. If opening fails,
    // m_file stays null and later rows are refused until the counter comes round again.
    if (m_row == 1) {
        if (m_file) std::fclose(m_file);
        m_file = nullptr;
        std::error_code ec;
        // With ec a failure does not throw; it shows when the file cannot be opened.
        std::filesystem::create_directories(m_folder, ec);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[64];
        std::strftime(stamp, sizeof stamp, "Read_%Y-%m-%d %H-%M-%S", &tm);
        // A file of an earlier run with the same name is never overwritten.
        for (int n = 1; n < 10 && !m_file; ++n) {
            m_path = m_folder + stamp + (n == 1 ? std::string() : platform::FormatC(" (%d)", n)) + ".CSV";
            // The "x" makes fopen fail on an existing file, so a taken name moves on to " (2)" and
            // at most " (9)". Any other error would only repeat, hence the early end.
            m_file = std::fopen(m_path.c_str(), "wx");
            if (!m_file && errno != EEXIST) break;
        }
        if (!m_file) return false;
        const char* header = m_bStandard ? "No.,Vol(V),Vol-STD,Curr(A),Curr-STD,PF,PF-STD,Power(W),Power-STD,\n"
                                         : "No.,Vol(V),Curr(A),PF,Power(W),\n";
        if (!PutLine(m_file, header)) return false;
    }
    if (!m_file) return false;
    std::string line;
    // The order of the values has to match the header, with source and standard side by side.
    if (m_bStandard)
        line = platform::FormatC("%d,%.5g,%.5g,%.5g,%.5g,%.4f,%.4f,%.5g,%.5g,\n", m_row, r.U, r.stdU, r.I, r.stdI, r.PF,
                                 r.stdPF, r.P, r.stdP);
    else if (m_row == 1)
        line = platform::FormatC("%d,%.5g,%.5g,%.4f,%.4f,\n", m_row, r.U, r.I, r.PF, r.P);
    else
        line = platform::FormatC("%d,%.2f,%.2f,%.2f,%.2f,\n", m_row, r.U, r.I, r.PF, r.P);
    // Each row reaches the file at once: a run may end with the machine.
    return PutLine(m_file, line) && std::fflush(m_file) == 0;
}

bool MeterLog::Add(const LogRow& row, std::time_t now) {
    // Row 1000 is the last of its file; the next one counts as 1 and opens a new file. The
    // readings count runs on, so the statistics span all files of the run.
    if (m_row >= 1000) m_row = 0;
    ++m_stats.readings;
    ++m_row;
    const bool written = Write(row, now);
    const float values[4] = {row.U, row.I, row.PF, row.P};
    LogStats& s = m_stats;
    for (int k = 0; k < 4; ++k) {
        // The first reading seeds min and max; starting from 0 would hold the minimum at 0 for
        // positive readings.
        if (s.readings == 1) {
            s.sum[k] = 0;
            s.min[k] = s.max[k] = s.avg[k] = values[k];
        }
        s.current[k] = values[k];
        s.max[k] = std::max(s.max[k], values[k]);
        s.min[k] = std::min(s.min[k], values[k]);
        s.sum[k] += values[k];
        s.avg[k] = s.sum[k] / static_cast<float>(s.readings);
    }
    return written;
}

bool StartLogging(CRVZ1010MComm& link) {
    if (!link.Reset()) {
        Inform(Tr("通讯失败，请检查COM Serial 0连接", "Communication failed, check the COM Serial 0 connection"));
        return false;
    }
    // The second call of each pair is sent only when the first failed, and 'Z' only once 'D' went
    // through.
    const bool set = (link.SetParamD() || link.SetParamD()) &&
                     (link.m_bOtherModel || link.SendZValue() || link.SendZValue());
    if (!set) {
        Inform(Tr("通讯失败，请检查COM Serial连接", "Communication failed, check the COM Serial connection"));
        return false;
    }
    if (!link.StartOutput() && !link.StartOutput()) {
        Inform(Tr("通讯失败，请检查COM Serial 2连接", "Communication failed, check the COM Serial 2 connection"));
        return false;
    }
    return true;
}

void RunLogging(CRVZ1010MComm& link, const BurnInSettings& s, const std::string& folder, TermClock& clock,
                const std::atomic<bool>& stop, const LoggingCallbacks& cb) {
    MeterLog log(folder, s.logStandard);
    const int n = LogReadings(s.totalHours, s.intervalSec);
    const int64_t start = clock.NowMs();
    for (int j = 1; j <= n && !stop; ++j) {
        // Due times count from the start, not from the last reading, so the time spent reading
        // does not add up: at 5 s, reading 3 is due at 15000 ms. A late reading follows at once.
        if (WaitUntil(clock, start + static_cast<int64_t>(j) * s.intervalSec * 1000, stop, 50)) break;
        if (!link.ReadValues() && !link.ReadValues()) {
            Inform(Tr("通讯失败，请检查COM Serial连接", "Communication failed, check the COM Serial connection"));
            break;
        }
        LogRow row{link.m_fVoltage, link.m_fCurrent, link.m_fPF, link.m_fPower};
        if (s.logStandard) {
            MeterReading m;
            bool read = false;
            for (int attempt = 0; attempt < 3 && !read && !stop; ++attempt) read = ReadStandardMeter(s.meterPort, s.meterType, m);
            if (!read) {
                // A stop may have cut the attempts short, which is no meter fault and needs no
                // message.
                if (!stop) Inform(Tr("标准表通讯失败!", "Standard meter communication failed!"));
                break;
            }
            row.stdU = m.U, row.stdI = m.I, row.stdPF = m.PF, row.stdP = m.P;
        }
        const bool written = log.Add(row, clock.WallTime());
        // Add advances the statistics even when the write failed, so the window still gets the
        // last reading before the run ends.
        if (cb.stats) cb.stats(log.Stats());
        if (!written) {
            // One message, and no run that goes on losing its rows.
            Inform(Tr("导出文件失败", "Export file failed"));
            break;
        }
    }
    // Each way out of the loop arrives here, including a run of zero readings.
    link.Reset();
}

}  // namespace rvzterm
