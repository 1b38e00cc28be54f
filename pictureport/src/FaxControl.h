#pragma once
// CFaxControl: the fax settings of an image control and the workers that run
// its sends and receives. Each send or receive runs one fax session on a worker
// thread of its own, with its own copy of the settings; at most one session of
// each direction runs at a time. The abort, done and result state of each
// direction is shared by the control and its worker (atomics, with a lock and
// condition for the waits), so AbortFax may come from any thread. Destroying
// the control aborts its sessions and joins its workers.
//
// Everything but AbortFax runs on the thread that owns the control.
#include "fax/FaxTypes.h"

#include <memory>
#include <string>
#include <thread>

namespace pictureport {

class CFaxControl {
public:
    enum Direction { kSend = 0, kReceive = 1 };
    // LastResult before a session of the direction has ended since the last
    // start, and when the session could not open the modem.
    static constexpr int kNoResult = -1;
    static constexpr int kNoModem = -2;
    // The connect speeds the capability command can carry: 2400 to 14400 in
    // steps of 2400.
    static constexpr int kMinConnectSpeed = 2400;
    static constexpr int kMaxConnectSpeed = 14400;

    explicit CFaxControl(const fax::FaxClock& clock = fax::SteadyClock());
    ~CFaxControl();
    CFaxControl(const CFaxControl&) = delete;
    CFaxControl& operator=(const CFaxControl&) = delete;

    // Values outside the ones named are ignored (the previous value stays).
    void SetFaxClass(int faxClass);  // 0, 1, 2 or 20
    void SetCommPort(int port);      // 1 to 4
    void SetErrorCorrection(int flag);
    void Set2D(int flag);
    void SetVerbose(int flag);
    void SetImmediateAnswer(int flag);
    // Limited to the speeds the modem command can carry (rounded down to a step).
    void SetConnectSpeed(int bitsPerSecond);
    // Texts that break their rule are refused (false) and the previous text stays:
    // the local ID at most 20 printable characters without a double quote, the
    // phone number dial characters only and at most 32 of them (empty: none).
    bool SetLocalId(const std::string& id);
    bool SetPhoneNumber(const std::string& number);
    void SetLogFile(const std::string& path);

    // Sets the abort flag of both directions; any thread.
    void AbortFax();
    // Starts a send (receive) session on a worker. Texts given and not empty
    // replace the stored ones. 1 when a worker was started; 0, nothing started
    // and nothing stored, when no phone number is known, a text is refused, or
    // a session of the direction still runs. With wait, returns once the
    // session ended or an abort came, and leaves the abort flag set.
    int SendFax(int wait, const char* phone, const char* pageFile, const char* localId, const char* logFile);
    int ReceiveFax(int wait, const char* pageFile, const char* localId, const char* logFile);
    // Sets the abort flags and joins both workers.
    void WaitThreads();

    // The result code of the last session of the direction that ended (0
    // done, else the fax procedure's code), kNoResult or kNoModem.
    int LastResult(Direction d) const;
    bool Running(Direction d) const;

    const fax::FaxSettings& Settings() const { return m_settings; }
    const std::string& PhoneNumber() const { return m_phone; }
    int ImmediateAnswer() const { return m_immediateAnswer; }

private:
    struct Shared;
    struct Worker {
        std::shared_ptr<Shared> shared;
        std::thread thread;
    };
    // Checks and takes the texts common to both directions; false when one is refused.
    bool TakeTexts(const char* pageFile, const char* localId, const char* logFile, fax::FaxSettings& s) const;
    bool Idle(Worker& w);
    int Start(Worker& w, int wait, fax::FaxSettings settings);

    const fax::FaxClock& m_clock;
    fax::FaxSettings m_settings;
    std::string m_phone;
    int m_immediateAnswer = 0;
    Worker m_workers[2];
};

}  // namespace pictureport
