/*
 * Runs fax sends and receives on worker threads, one thread for each direction. SendFax and
 * ReceiveFax follow the same path: they join the ended worker of their direction, build a copy of
 * the settings from the stored values and the given texts, store it, and hand it to Start. Start
 * resets the shared flags, points the copy at them and launches a thread that runs one session,
 * publishes its result and then raises done. AbortFax, Running and LastResult reach a worker only
 * through those flags, while the settings stay plain members of the calling thread.
 */
#include "FaxControl.h"

#include "fax/FaxSession.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace pictureport {

// What a worker shares with its control: the flags the session reads and
// writes through its settings, and the result. The worker holds it as long as
// it runs, so no flag outlives its readers.
struct CFaxControl::Shared {
    std::atomic<int> abort{0};
    // Starts at 1 so that a direction that has never run counts as idle.
    std::atomic<int> done{1};
    std::atomic<int> result{kNoResult};
    std::mutex mutex;  // with `changed`, for the waits on done or abort
    std::condition_variable changed;

    void Signal(std::atomic<int>& flag)
    {
        {
            // The flag changes under the mutex because a waiter in Start tests it under the same
            // mutex. Set without it, the flag could change between that test and the sleep, and
            // the notification would be lost.
            std::lock_guard<std::mutex> lock(mutex);
            flag = 1;
        }
        changed.notify_all();
    }
};

CFaxControl::CFaxControl(const fax::FaxClock& clock) : m_clock(clock)
{
    // Made once and used again by each session of the direction, so Start may reset it only after
    // Idle has found the previous worker ended.
    for (Worker& w : m_workers) w.shared = std::make_shared<Shared>();
}

CFaxControl::~CFaxControl() { WaitThreads(); }

void CFaxControl::SetFaxClass(int faxClass)
{
    if (faxClass == 0 || faxClass == 1 || faxClass == 2 || faxClass == 20) m_settings.faxClass = uint8_t(faxClass);
}

void CFaxControl::SetCommPort(int port)
{
    if (port >= 1 && port <= 4) m_settings.port = uint8_t(port);
}

void CFaxControl::SetErrorCorrection(int flag) { m_settings.errorCorrection = flag ? 1 : 0; }
void CFaxControl::Set2D(int flag) { m_settings.twoD = flag ? 1 : 0; }
void CFaxControl::SetVerbose(int flag) { m_settings.verbose = flag ? 1 : 0; }
void CFaxControl::SetImmediateAnswer(int flag) { m_immediateAnswer = flag; }

void CFaxControl::SetConnectSpeed(int bitsPerSecond)
{
    const int speed = std::clamp(bitsPerSecond, kMinConnectSpeed, kMaxConnectSpeed);
    // 10000 leaves 400 over a multiple of 2400 and becomes 9600; 1000 is first raised to 2400 and
    // 20000 lowered to 14400.
    m_settings.connectSpeed = uint32_t(speed - speed % kMinConnectSpeed);
}

bool CFaxControl::SetLocalId(const std::string& id) { return fax::SetLocalId(m_settings, id); }

bool CFaxControl::SetPhoneNumber(const std::string& number)
{
    if (!number.empty() && !fax::IsDialString(number)) return false;
    m_phone = number;
    return true;
}

void CFaxControl::SetLogFile(const std::string& path) { m_settings.logFile = path; }

void CFaxControl::AbortFax()
{
    for (Worker& w : m_workers) w.shared->Signal(w.shared->abort);
}

bool CFaxControl::Running(Direction d) const { return m_workers[d].shared->done.load() == 0; }

int CFaxControl::LastResult(Direction d) const { return m_workers[d].shared->result.load(); }

bool CFaxControl::Idle(Worker& w)
{
    // Tested before the join, so a direction that is still busy is refused at once instead of
    // blocking the caller.
    if (w.shared->done.load() == 0) return false;
    if (w.thread.joinable()) w.thread.join();  // ended: only its last steps are left
    return true;
}

bool CFaxControl::TakeTexts(const char* pageFile, const char* localId, const char* logFile,
                            fax::FaxSettings& s) const
{
    // Works on the caller's copy, so a refused text leaves m_settings as it was.
    if (localId && *localId && !fax::SetLocalId(s, localId)) return false;
    if (pageFile && *pageFile) s.pageFile = pageFile;
    if (logFile && *logFile) s.logFile = logFile;
    return true;
}

int CFaxControl::SendFax(int wait, const char* phone, const char* pageFile, const char* localId,
                         const char* logFile)
{
    Worker& w = m_workers[kSend];
    if (!Idle(w)) return 0;
    fax::FaxSettings s = m_settings;
    std::string number = m_phone;
    if (phone && *phone) {
        if (!fax::IsDialString(phone)) return 0;
        number = phone;
    }
    // The last check that can refuse; the stored number and settings change only below it.
    if (number.empty() || !TakeTexts(pageFile, localId, logFile, s)) return 0;
    m_phone = number;
    s.phoneOrAnswer = number;
    s.direction = 'S';
    m_settings = s;
    return Start(w, wait, std::move(s));
}

int CFaxControl::ReceiveFax(int wait, const char* pageFile, const char* localId, const char* logFile)
{
    Worker& w = m_workers[kReceive];
    if (!Idle(w)) return 0;
    fax::FaxSettings s = m_settings;
    if (!TakeTexts(pageFile, localId, logFile, s)) return 0;
    // The same field carries the number for a send and the answer mode for a receive.
    s.phoneOrAnswer.assign(1, m_immediateAnswer ? 'I' : 'W');
    s.direction = 'R';
    m_settings = s;
    return Start(w, wait, std::move(s));
}

int CFaxControl::Start(Worker& w, int wait, fax::FaxSettings settings)
{
    std::shared_ptr<Shared> shared = w.shared;
    // Clears an abort left over from an earlier wait or AbortFax. All three values must be reset
    // before the thread exists; a done of 1 from the last session would also end the wait below at
    // once.
    shared->abort = 0;
    shared->done = 0;
    shared->result = kNoResult;
    settings.abortFlag = &shared->abort;
    settings.doneFlag = &shared->done;
    // The worker uses the caller's clock itself, not a copy, so the clock must outlive the
    // control, whose destructor joins the worker.
    const fax::FaxClock& clock = m_clock;
    auto run = [shared, settings = std::move(settings), &clock] {
        // Stays the result when the session's run returns false.
        int result = kNoModem;
        {
            fax::CFaxSession session(clock);
            session.Settings() = settings;
            // An exception that left the thread function would terminate the whole process.
            try {
                if (settings.direction == 'S' ? session.RunSend() : session.RunReceive())
                    result = session.LastResult();
            } catch (...) {
                result = kNoResult;
            }
            session.Close();
        }
        // Done only once the port and the files are closed, so a session
        // started on seeing it finds them free.
        shared->result = result;
        // Raised after the result is stored, so whoever sees done set also reads the final result.
        shared->Signal(shared->done);
    };
    try {
        w.thread = std::thread(std::move(run));
    } catch (const std::system_error&) {
        // Done was cleared above; left at 0 it would make the direction look busy forever.
        shared->Signal(shared->done);  // no thread to be had: nothing started
        return 0;
    }
    if (!wait) return 1;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->done.load() != 0 || shared->abort.load() != 0; });
    }
    shared->Signal(shared->abort);
    return 1;
}

void CFaxControl::WaitThreads()
{
    // Comes before the joins, which would otherwise last until the sessions ended by themselves. A
    // second call finds nothing joinable and passes through.
    AbortFax();
    for (Worker& w : m_workers)
        if (w.thread.joinable()) w.thread.join();
}

}  // namespace pictureport
