/*
 * Carries one fax job from its settings to a result code. Run opens the modem, hands over to
 * SendFromTiff or ReceiveToTiff, then releases buffer, file, modem and log in turn. Both
 * directions allocate the page buffer and prepare the TIFF file before branching on the modem
 * class, so an unusable file ends the job before a class procedure starts. OpenModem has to come
 * first because it may fill in the class in m_s that both branches depend on.
 */
#include "fax/FaxSession.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace fax {

// ---------------------------------------------------------------- settings

bool IsDialString(const std::string& number) {
    if (number.empty() || number.size() > kMaxPhoneNumber) return false;
    static const char kAllowed[] = "0123456789*#ABCDabcdPpTtWw,!@ -()";
    // strchr also matches the string's terminator, so an embedded NUL has to be refused
    // separately.
    return std::all_of(number.begin(), number.end(),
                       [](char c) { return c != '\0' && std::strchr(kAllowed, c) != nullptr; });
}

bool IsLocalId(const std::string& id) {
    if (id.size() > kMaxLocalId) return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '"'; });
}

bool SetPhoneNumber(FaxSettings& s, const std::string& number) {
    if (!IsDialString(number)) return false;
    s.phoneOrAnswer = number;
    return true;
}

bool SetLocalId(FaxSettings& s, const std::string& id) {
    if (!IsLocalId(id)) return false;
    s.localId = id;
    return true;
}

// ---------------------------------------------------------------- clock

int FaxClock::SliceMs(int64_t ms) const { return static_cast<int>(std::clamp<int64_t>(ms, 0, 50)); }

namespace {
class Steady : public FaxClock {
public:
    int64_t NowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};
}  // namespace

FaxClock& SteadyClock() {
    static Steady clock;
    return clock;
}

// ---------------------------------------------------------------- session

CFaxSession::CFaxSession(const FaxClock& clock) : m_clock(clock) {}

CFaxSession::~CFaxSession() { Close(); }

bool CFaxSession::Aborted() const { return m_s.abortFlag && m_s.abortFlag->load() == 1; }

// Input is tested before the deadline, so bytes already queued count even when time has run out.
// Waiting in short slices lets the loop notice a closed port: with 120 ms left, SliceMs as defined
// here gives 50.
bool CFaxSession::WaitInputUntil(int64_t deadline) {
    for (;;) {
        if (m_port.InputCount() > 0) return true;
        const int64_t left = deadline - Now();
        if (left < 0 || !m_port.IsOpen()) return false;
        m_port.WaitInput(std::max(1, m_clock.SliceMs(left)));
    }
}

bool CFaxSession::DialableNumber() {
    if (IsDialString(m_s.phoneOrAnswer)) return true;
    // The number goes out inside a command line, where anything but dial
    // characters could end it or start another command.
    m_log.Printf("\nThe phone number holds characters that cannot be dialled\n");
    return false;
}

void CFaxSession::LogLine(const std::string& line) { m_log.Printf("%s\n", line.c_str()); }

int CFaxSession::RunSend() { return Run('S'); }
int CFaxSession::RunReceive() { return Run('R'); }

// The return value only says whether the modem opened; the outcome of the fax itself is in
// m_lastResult, which a failed open leaves unchanged.
int CFaxSession::Run(char direction) {
    m_log.SetOn(m_s.verbose != 0);
    if (!m_s.logFile.empty()) m_log.Open(m_s.logFile);
    if (OpenModem() != 0) {
        m_log.Close();
        return 0;
    }
    m_s.direction = direction;
    m_lastResult = direction == 'S' ? SendFromTiff() : ReceiveToTiff();
    m_log.Printf("\nFax procedure ended with result %d\n", m_lastResult);
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_file.Close();
    CloseModem();
    // The log closes last because CloseModem still writes its commands and the modem's replies to
    // it.
    m_log.Close();
    return 1;
}

void CFaxSession::Close() {
    m_log.Close();
    CloseModem();
    m_file.Close();
}

// Follows the directory chain to the next page with a strip offset. It returns true at the end of
// the chain as well, so callers must test stripOffset again; false means a directory could not be
// read.
bool CFaxSession::ReadAhead() {
    m_page.stripOffset = 0;
    while (m_page.stripOffset == 0 && m_page.nextDirectory != 0)
        if (!ReadTiffIfd(m_file, m_page, m_reader)) {
            m_page.stripOffset = 0;
            return false;
        }
    return true;
}

bool CFaxSession::AllocatePageBuffer() {
    m_fill = 0;
    try {
        // ReceivePageData stores its first three bytes without a bounds check and flushes when
        // m_fill reaches this size, so the buffer must never be smaller than four bytes.
        m_buffer.assign(4096, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int CFaxSession::SendFromTiff() {
    if (!AllocatePageBuffer()) return kNoPageBuffer;
    if (!m_file.OpenRead(m_s.pageFile)) return kPageFileOpen;
    // The first page that can be sent: unsendable pages in front of it are
    // skipped before anything is dialled.
    m_page = FaxPageInfo{};
    if (!ReadTiffIfd(m_file, m_page, m_reader)) return kNoSendablePage;
    if (m_page.stripOffset == 0 && (!ReadAhead() || m_page.stripOffset == 0)) return kNoSendablePage;
    // Under Run, OpenModem has already turned class 0 into a detected one and rejected anything
    // but 1, 2 and 20.
    switch (m_s.faxClass) {
        case 1: return SendClass1();
        case 2: return SendClass2();
        case 20: return SendClass20();
        default: return kBadClass;
    }
}

int CFaxSession::ReceiveToTiff() {
    if (!AllocatePageBuffer()) return kNoPageBuffer;
    if (!m_file.Create(m_s.pageFile)) return kPageFileCreate;
    if (!WriteTiffHeader(m_file, m_writer)) return kHeaderFailed;
    switch (m_s.faxClass) {
        case 1: return ReceiveClass1();
        case 2: return ReceiveClass2();
        case 20: return ReceiveClass20();
        default: return kBadClass;
    }
}

}  // namespace fax
