#pragma once
// The external test box of a production line: a serial digital I/O unit whose
// input bit 0 carries the fixture's start signal and whose outputs report PASS
// or FAIL after each test. CExTestBox holds the box's settings and runs the
// poll thread; the settings window (engine ui) owns one and turns its start
// signal into the main window's single-test command.
//
// Protocol: 9600 baud, address 53 with the nine-bit handshake before each
// 6-byte frame; 0xA1 reads the inputs (2-byte reply, the second is the input
// byte), 0xA2 writes the output byte (1-byte reply).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Serial.h"
#include "platform/events.h"

struct ExTestBoxSettings {
    int m_iTestSigType = 1;  // 0: input bit 0 rises ("0变1"), 1: it falls ("1变0")
    std::string m_strExTestBoxCom = "COM3";
    int m_iFailOutDef = 1, m_iFailOutDef2 = 1;  // output bits D0..D7
    int m_iPassOutDef = 0, m_iPassOutDef2 = 0;
    float m_fDelayFail = 3.0f;  // s, 0..30
    float m_fDelayPass = 3.0f;  // s, 0..30
    float m_fDelay = 0.0f;      // s before the test, 0..30
    int m_iMaxSNNum = 8;        // 2..65536

    // 1 when every value lies in its range.
    int IsValid() const;
    // Profile section "ExTestBox" of the given profile (the use flag is not kept).
    void Load(const std::string& profilePath);
    void Save(const std::string& profilePath) const;
};

// What the poll thread posts to the window that owns the box.
inline constexpr int kExTestBoxSignal = 0x602;  // the fixture's start signal: run a single test
inline constexpr int kExTestBoxStatus = 0x603;  // text: the poll thread's status line

class CExTestBox {
public:
    // `events` receives kExTestBoxSignal and kExTestBoxStatus (on the poll thread).
    explicit CExTestBox(platform::EventSink events);
    ~CExTestBox();  // stops and joins the poll thread
    CExTestBox(const CExTestBox&) = delete;
    CExTestBox& operator=(const CExTestBox&) = delete;

    void Start();  // starts the poll thread (once)
    void Stop();   // asks it to end and waits for it

    void SetSettings(const ExTestBoxSettings& s);
    ExTestBoxSettings Settings() const;
    void SetUse(int use) { m_bUse = use; }
    int Use() const { return m_bUse; }

    // A test's grade (1 PASS, else FAIL): the output byte to write after it.
    void SetTestResult(int pass);
    int ResultPending() const { return m_iResultSeq != m_iResultDone; }
    uint8_t OutputByte() const { return m_byOutput; }
    static uint8_t OutputByteFor(int pass, const ExTestBoxSettings& s);

    // One exchange each; 1 success, 0 failure. Used by the poll thread.
    int ReadIO(const std::string& port, uint8_t* input);
    int WriteIO(const std::string& port, uint8_t output);

    int TriggerCount() const { return m_iTrigger; }
    int ReadCount() const { return m_iReadCount; }

    // Pause after both reads of a pass failed (ms).
    static constexpr int kReadFailPauseMs = 1000;

    // Test hook: scales the box's read time-outs and every pause of the poll
    // thread; 1.0 (the default) is the box's timing. Set it before Start.
    void SetTimeScale(double scale);

private:
    void Run();
    bool Wait(int ms);  // false when asked to stop
    void Status(const char* en, const char* zh);
    void StatusText(const std::string& text);

    platform::EventSink m_events;
    Serial m_serial;
    std::atomic<double> m_timeScale{1.0};
    mutable std::mutex m_mutex;  // settings, stop wait
    std::condition_variable m_cv;
    ExTestBoxSettings m_settings;
    std::atomic<int> m_bUse{0};
    std::atomic<bool> m_bStop{false};
    std::atomic<uint8_t> m_byOutput{0};
    std::atomic<int> m_bResultPass{0};
    std::atomic<int> m_iResultSeq{0}, m_iResultDone{0};
    std::atomic<int> m_iTrigger{0}, m_iReadCount{0};
    std::thread m_thread;
};
