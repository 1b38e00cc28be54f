/*
 * Reads a lamp on a worker thread until its light is steady and leaves 1 or 0 as the result. Start
 * launches Run, which reads through the pre-heat time and then, if the settings ask for it, judges
 * the latest readings with TestStability. Each reading is stored under m_mutex and logged before
 * its event is posted. Other threads look at the readings through Snapshot and end the wait
 * through RequestStop.
 */
#include "WaitCore.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/atomicfile.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/profilekeys.h"
#include "platform/textfile.h"

namespace plateau {

namespace {
const char* kSection = "DlgWait";
platform::Profile LibraryProfile() { return platform::Profile::ForIniFile("Plateau.ini"); }
}  // namespace

// One key table for loading and saving; the defaults are the struct's own.
const platform::ProfileKey<WaitSettings> kKeys[] = {
    {"m_fPreTimeMin", &WaitSettings::m_fPreTimeMin}, {"m_fIntervalSec", &WaitSettings::m_fIntervalSec},
    {"m_fOkTimeMin", &WaitSettings::m_fOkTimeMin},   {"m_fLimitChange", &WaitSettings::m_fLimitChange},
    {"m_iType", &WaitSettings::m_iType},             {"m_iDefP", &WaitSettings::m_iDefP},
};

void WaitSettings::Load() { platform::LoadKeys<WaitSettings>(LibraryProfile(), kSection, kKeys, *this, WaitSettings{}); }

void WaitSettings::Save() const {
    platform::Profile p = LibraryProfile();
    platform::SaveKeys<WaitSettings>(p, kSection, kKeys, *this);
}

// Setting the flag under the mutex keeps a waiter from missing it between its check and its sleep.
void StopSignal::Request() {
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_all();
}

void StopSignal::Reset() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_bStop = false;
}

bool StopSignal::Requested() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_bStop;
}

// The flag is checked before sleeping and after each wake-up, so an earlier request returns true
// at once and a stray wake-up does not shorten the wait.
bool StopSignal::WaitFor(int ms) {
    std::unique_lock<std::mutex> l(m_mutex);
    m_cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_bStop; });
    return m_bStop;
}

int64_t SteadyClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The 1.5 rounds to the nearest whole interval and adds one, since eleven readings span ten
// intervals: 2 min at 12 s gives 10 + 1.5, cut to 11. An interval that is not above 0 gives 1.
int ReadingsPerPeriod(float okTimeMin, float intervalSec) {
    if (!(intervalSec > 0)) return 1;
    return int(okTimeMin * 60 / intervalSec + 1.5f);
}

// With n = 4 and the values 50, 100, 102, 98 the last three are judged: average 100, spread 2,
// range 4. p is then 2, 4, 2.04 or 4.08 percent for defP 0 to 3.
Stability TestStability(const std::vector<float>& values, int n, int defP, float limit) {
    Stability s;
    const int count = int(values.size());
    const int m = std::min(n, count);
    if (count == 0) {
        s.max = s.min = 0;
    } else if (m <= 1) {
        s.max = s.min = values.back();
        s.avg = 0;
    } else {
        float sum = 0;
        s.max = s.min = values[count - 1];
        for (int i = count - (m - 1); i < count; i++) {
            sum += values[i];
            s.max = std::max(s.max, values[i]);
            s.min = std::min(s.min, values[i]);
        }
        s.avg = sum / float(m - 1);
    }
    float spread = std::max(s.max - s.avg, s.avg - s.min);
    float range = s.max - s.min;
    float divisor = defP == 0 || defP == 1 ? s.avg : s.min;
    float numerator = defP == 0 || defP == 2 ? spread : range;
    // A divisor of 0 or less gives p = 100, which is above the limit's range of 0.1 to 10 and so
    // not stable.
    s.p = divisor > 0 ? numerator * 100 / divisor : 100;
    s.stable = s.p <= limit;
    s.text = platform::FormatC("p=%.2f%% Avg=%.4g Max=%.4g Min=%.4g", double(s.p), double(s.avg), double(s.max),
                               double(s.min));
    return s;
}

WaitWorker::WaitWorker(WaitSettings settings, ReadFn read, std::string logDir, int english, Notify notify,
                       WaitClock* clock)
    : m_settings(settings),
      m_read(std::move(read)),
      m_logDir(std::move(logDir)),
      m_iEnglish(english),
      m_notify(std::move(notify)),
      m_clock(clock ? clock : &m_steady) {}

WaitWorker::~WaitWorker() {
    m_stop.Request();
    Join();
}

void WaitWorker::Join() {
    if (m_thread.joinable()) m_thread.join();
}

// The old worker must have ended before the flag is reset, or it could miss its stop and add to
// the cleared arrays. m_bRunning is set before the thread starts, so it cannot overwrite the false
// of a worker that ends at once.
void WaitWorker::Start(const WaitSettings& settings) {
    RequestStop();
    Join();
    m_settings = settings;
    m_stop.Reset();
    m_iResult = 0;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_time.clear();
        m_value.clear();
        m_fMax = 0.001f;
        m_status.clear();
    }
    m_bRunning = true;
    m_thread = std::thread([this] { Run(); });
}

void WaitWorker::RequestStop(int result) {
    m_iResult = result;
    m_stop.Request();
}

void WaitWorker::RequestStop() { m_stop.Request(); }

WaitSnapshot WaitWorker::Snapshot() const {
    std::lock_guard<std::mutex> l(m_mutex);
    WaitSnapshot s;
    s.time = m_time;
    s.value = m_value;
    s.maxValue = m_fMax;
    s.status = m_status;
    s.logPath = m_logShown;
    return s;
}

std::string WaitWorker::LogPath() const { return platform::ResolvePath(m_logDir + "wait_lamp_stable.txt"); }

// At 1800 readings the oldest is dropped, and the maximum is searched anew because it may have
// been that one. The log is written from copies after the unlock, so a slow disk does not hold up
// Snapshot.
void WaitWorker::AddReading(float t, float v) {
    std::vector<float> time, value;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        if (int(m_value.size()) >= kMaxReadings) {
            m_time.erase(m_time.begin());
            m_value.erase(m_value.begin());
        }
        m_time.push_back(t);
        m_value.push_back(v);
        m_fMax = 0.001f;
        for (float x : m_value) m_fMax = std::max(m_fMax, x);
        time = m_time;
        value = m_value;
        m_logShown = LogPath();
    }
    WriteLog(time, value);
}

void WaitWorker::WriteLog(const std::vector<float>& time, const std::vector<float>& value) {
    // A log that cannot be written costs nothing but the log: the reading stays.
    // It is rewritten whole after every reading: each rewrite replaces it
    // atomically, without a flush to disk every time.
    std::string text = "Time(sec)\tPhotometric\r\n";
    text.reserve(text.size() + value.size() * 20);
    for (size_t i = 0; i < value.size(); i++)
        text += platform::FormatC("%.1f\t%.5g\r\n", double(time[i]), double(value[i]));
    platform::WriteFileAtomic(LogPath(), text, 0644, false);
}

bool WaitWorker::ReadOnce() {
    float v = 0;
    if (!m_read || !m_read(&v)) {
        platform::ShowMessage2(m_iEnglish, "通讯光度失败!", "Comm Ph Fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        m_iResult = 0;
        return false;
    }
    // The event follows the storing, so a snapshot taken on its arrival already holds the new
    // reading.
    AddReading(float(double(m_clock->NowMs() - m_t0) * 0.001), v);
    Post(kNewReading);
    return true;
}

void WaitWorker::Run() {
    m_t0 = m_clock->NowMs();
    const WaitSettings s = m_settings;
    // The flag is cleared before the event, so its receiver finds Running() false.
    auto finish = [this] {
        m_bRunning = false;
        Post(kWorkerEnded);
    };
    // Pre-heat: a reading a second until the pre-heat time has passed.
    const double preMs = double(s.m_fPreTimeMin) * 60000.0;
    for (;;) {
        // Checked before the first reading: a pre-heat time of 0 takes none, and type 0 then ends
        // at once with result 1.
        if (double(m_clock->NowMs() - m_t0) >= preMs) {
            if (s.m_iType == 0) {
                m_iResult = 1;
                return finish();
            }
            break;
        }
        if (m_stop.Requested()) return finish();
        if (!ReadOnce()) return finish();
        if (m_clock->Sleep(1000, m_stop)) return finish();
    }
    // Stable: a reading each interval; from the N-th on, judge the last ones.
    const int n = ReadingsPerPeriod(s.m_fOkTimeMin, s.m_fIntervalSec);
    const double intervalMs = double(s.m_fIntervalSec) * 1000.0;
    int i = 0;
    // Starting from now puts the first reading of this stage a full interval after the pre-heat.
    int64_t last = m_clock->NowMs();
    for (;;) {
        if (m_stop.Requested()) return finish();
        if (double(m_clock->NowMs() - last) < intervalMs) {
            m_clock->Sleep(100, m_stop);
            continue;
        }
        // Taken before the reading, so the time the reading needs counts towards the next
        // interval.
        last = m_clock->NowMs();
        if (!ReadOnce()) return finish();
        i++;
        // The stored values also include the pre-heat; waiting for n readings of this stage keeps
        // those out of the judged ones.
        if (i >= n) {
            std::vector<float> values;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                values = m_value;
            }
            Stability st = TestStability(values, n, s.m_iDefP, s.m_fLimitChange);
            {
                std::lock_guard<std::mutex> l(m_mutex);
                m_status = st.text;
            }
            if (st.stable) {
                m_iResult = 1;
                return finish();
            }
        }
    }
}

PlateauState& Plateau_State() {
    static PlateauState state;
    return state;
}

}  // namespace plateau
