// The external test box: settings, exchanges and the poll thread.
#include "ExTestBox.h"

#include <chrono>

#include "Supplies.h"
#include "platform/profile.h"
#include "platform/profilekeys.h"
#include "platform/textfile.h"

namespace {
constexpr const char* kSection = "ExTestBox";
}

// The bit numbers must lie in 0 to 7 because OutputByteFor shifts them into one byte. Delays are
// in seconds, up to 30, and a NaN fails both comparisons, so it is refused as well.
int ExTestBoxSettings::IsValid() const {
    auto bit = [](int b) { return b >= 0 && b <= 7; };
    auto secs = [](float t) { return t >= 0.0f && t <= 30.0f; };
    return (m_iTestSigType == 0 || m_iTestSigType == 1) && bit(m_iFailOutDef) && bit(m_iFailOutDef2) &&
           bit(m_iPassOutDef) && bit(m_iPassOutDef2) && secs(m_fDelayFail) && secs(m_fDelayPass) &&
           secs(m_fDelay) && m_iMaxSNNum >= 2 && m_iMaxSNNum <= 65536 && !m_strExTestBoxCom.empty();
}

namespace {
// Load and Save share this table, so a setting added here is both read and written under the same
// name.
const platform::ProfileKey<ExTestBoxSettings> kKeys[] = {
    {"m_iTestSigType", &ExTestBoxSettings::m_iTestSigType},
    {"m_strExTestBoxCom", &ExTestBoxSettings::m_strExTestBoxCom},
    {"m_iFailOutDef", &ExTestBoxSettings::m_iFailOutDef},
    {"m_iFailOutDef2", &ExTestBoxSettings::m_iFailOutDef2},
    {"m_iPassOutDef", &ExTestBoxSettings::m_iPassOutDef},
    {"m_iPassOutDef2", &ExTestBoxSettings::m_iPassOutDef2},
    {"m_fDelayFail", &ExTestBoxSettings::m_fDelayFail},
    {"m_fDelayPass", &ExTestBoxSettings::m_fDelayPass},
    {"m_fDelay", &ExTestBoxSettings::m_fDelay},
    {"m_iMaxSNNum", &ExTestBoxSettings::m_iMaxSNNum},
};
}  // namespace

void ExTestBoxSettings::Load(const std::string& profilePath) {
    const ExTestBoxSettings d;
    platform::LoadKeys<ExTestBoxSettings>(platform::Profile(profilePath), kSection, kKeys, *this, d);
    // Values edited out of range fall back to the defaults as a whole.
    if (!IsValid()) *this = d;
}

void ExTestBoxSettings::Save(const std::string& profilePath) const {
    platform::Profile p(profilePath);
    platform::SaveKeys<ExTestBoxSettings>(p, kSection, kKeys, *this);
}

CExTestBox::CExTestBox(platform::EventSink events) : m_events(std::move(events)), m_serial(Serial::FullForm()) {}

CExTestBox::~CExTestBox() { Stop(); }

void CExTestBox::Start() {
    // A thread that has not been joined counts as running, so a second Start does nothing; Stop
    // must come before a restart.
    if (m_thread.joinable()) return;
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
}

void CExTestBox::Stop() {
    {
        // The flag changes under the mutex that Wait holds while testing it. Otherwise the
        // notification could fall between that test and the sleep, and Stop would wait out the
        // full pause.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_all();
    // The join lasts until any serial exchange in progress has returned.
    if (m_thread.joinable()) m_thread.join();
}

void CExTestBox::SetSettings(const ExTestBoxSettings& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = s;
}

ExTestBoxSettings CExTestBox::Settings() const {
    // The caller gets a copy, so one pass of Run works with a consistent set even if SetSettings
    // is called meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

uint8_t CExTestBox::OutputByteFor(int pass, const ExTestBoxSettings& s) {
    const bool p = pass == 1;
    const int a = p ? s.m_iPassOutDef : s.m_iFailOutDef;
    const int b = p ? s.m_iPassOutDef2 : s.m_iFailOutDef2;
    uint8_t out = static_cast<uint8_t>(1u << (a & 7));
    // Bits 2 and 5 give 0x04 + 0x20 = 0x24. With equal numbers the bit must be added only once: 3
    // and 3 give 0x08, while adding twice would carry into bit 4.
    if (a != b) out = static_cast<uint8_t>(out + (1u << (b & 7)));
    return out;
}

void CExTestBox::SetTestResult(int pass) {
    m_byOutput = OutputByteFor(pass, Settings());
    m_bResultPass = pass == 1;
    // The number goes up last, after the byte and the flag are stored, and Run reads it first. A
    // result arriving between those reads is at worst sent twice, not lost.
    ++m_iResultSeq;
}

int CExTestBox::ReadIO(const std::string& port, uint8_t* input) {
    SerialHandle h = kInvalidSerialHandle;
    if (!m_serial.Open(h, port, 9600)) return 0;
    const uint8_t frame[6] = {0xA1, 0, 0, 0, 0, 0};
    uint8_t reply[2] = {};
    // The chain stops at the first step that fails, and the port is closed either way. The input
    // byte is the second of the two reply bytes; on failure the caller's value is untouched.
    int ok = m_serial.SetAd(h, "53") && m_serial.SetReadTime(h, 500, 2, 500) && m_serial.Output(h, frame, 6) &&
             m_serial.Input(h, reply, 2);
    m_serial.Close(h);
    if (ok && input) *input = reply[1];
    return ok;
}

int CExTestBox::WriteIO(const std::string& port, uint8_t output) {
    SerialHandle h = kInvalidSerialHandle;
    if (!m_serial.Open(h, port, 9600)) return 0;
    const uint8_t frame[6] = {0xA2, output, 0, 0, 0, 0};
    uint8_t reply = 0;
    // The reply has to arrive, but its value is not examined.
    int ok = m_serial.SetAd(h, "53") && m_serial.SetReadTime(h, 1000, 1, 1000) && m_serial.Output(h, frame, 6) &&
             m_serial.Input(h, &reply, 1);
    m_serial.Close(h);
    return ok;
}

void CExTestBox::SetTimeScale(double scale) {
    m_timeScale = scale > 0 ? scale : 1.0;
    m_serial.SetTimeScale(m_timeScale);
}

bool CExTestBox::Wait(int ms) {
    // Adding 0.5 rounds to the nearest millisecond: 1000 ms at a scale of 0.25 waits 250.
    ms = static_cast<int>(ms * m_timeScale.load() + 0.5);
    std::unique_lock<std::mutex> lock(m_mutex);
    // True means the time ran out, false that Stop was called; Run leaves its loop on false. The
    // condition is tested before sleeping, so an earlier Stop returns at once.
    return !m_cv.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return m_bStop.load(); });
}

void CExTestBox::StatusText(const std::string& text) {
    if (m_events) m_events({kExTestBoxStatus, 0, 0, text});
}

void CExTestBox::Status(const char* en, const char* zh) { StatusText(StationEnglish() ? en : zh); }

void CExTestBox::Run() {
    // The level before the first read is unknown: only a change seen between
    // two reads is a start signal, so enabling the box while the input already
    // sits on the level the edge ends on starts no test.
    bool prevKnown = false;
    uint8_t prev = 0xFF;
    while (!m_bStop) {
        if (!m_bUse) {
            m_iTrigger = 0;
            m_iReadCount = 0;
            prevKnown = false;
            StatusText("");
            if (!Wait(1000)) break;
            continue;
        }
        // Taken once per pass, so changed settings apply from the next pass on.
        const ExTestBoxSettings s = Settings();
        uint8_t input = 0;
        // One immediate retry covers a single lost exchange. After two failures prev is kept, so a
        // level change that happened in between is still seen by the next good read.
        if (!ReadIO(s.m_strExTestBoxCom, &input) && !ReadIO(s.m_strExTestBoxCom, &input)) {
            Status(" Read IO Fail!", " Read IO 通讯失败!");
            // A missing port fails at once: pause rather than spin.
            if (!Wait(kReadFailPauseMs)) break;
            continue;
        }
        ++m_iReadCount;
        StatusText(platform::FormatC(" Read IO Byte: 0x%02X", input));

        const bool rising = s.m_iTestSigType == 0;
        // Only bit 0 counts: for a rising signal 0x02 to 0x03 is an edge, 0x00 to 0x02 is not.
        const bool edge = prevKnown && (rising ? (!(prev & 1) && (input & 1)) : ((prev & 1) && !(input & 1)));
        prev = input;
        prevKnown = true;
        if (edge) {
            const int n = ++m_iTrigger;
            StatusText(platform::FormatC(StationEnglish() ? " Test...[%d]" : " 测试...[%d]", n));
            if (s.m_fDelay > 0.0f) {
                StatusText(platform::FormatC(StationEnglish() ? " Delay and Test...[%d]" : " 延时后测试...[%d]", n));
                // If Stop comes during the delay, the start signal is not sent.
                if (!Wait(static_cast<int>(s.m_fDelay * 1000.0f + 0.5f))) break;
            }
            if (m_events) m_events({kExTestBoxSignal, 0, 0, {}});
        }

        const int seq = m_iResultSeq;
        // Equal numbers mean that no result is waiting. Several results set since the last pass
        // lead to one output, that of the latest.
        if (seq == m_iResultDone) continue;
        Status(" Write IO...", " 输出...");
        const uint8_t out = m_byOutput;
        const bool pass = m_bResultPass;
        if (!WriteIO(s.m_strExTestBoxCom, out) && !WriteIO(s.m_strExTestBoxCom, out)) {
            Status(" IO_Write Fail!", " IO_Write 通讯失败!");
            if (!Wait(1000)) break;
            // m_iResultDone is unchanged here, so the same result is tried again on a later pass,
            // after another successful read.
            continue;
        }
        Status(" Output Delay...", " 输出后延时...");
        const float hold = pass ? s.m_fDelayPass : s.m_fDelayFail;
        if (hold > 0.0f && !Wait(static_cast<int>(hold * 1000.0f + 0.5f))) {
            // Stopping during the hold still clears the outputs, so they are not left set when the
            // thread ends.
            WriteIO(s.m_strExTestBoxCom, 0);
            break;
        }
        WriteIO(s.m_strExTestBoxCom, 0);
        // A result that came in during the hold stays pending for the next pass.
        m_iResultDone = seq;
    }
}
