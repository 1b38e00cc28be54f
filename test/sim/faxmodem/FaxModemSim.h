#pragma once
// A fax modem on a pseudo-terminal: the AT command set, service classes 2 and
// 2.0 (the modem runs the fax procedure) and class 1 (the modem only carries
// frames and page data). Two simulated modems joined by a SimLine call each
// other; a test can also stand at the far end of the line itself.
//
// The simulator records every command line and every byte the engine sends
// in data mode, so tests can check the engine's transcript.
#include "FaxSimPty.h"
#include "SimLine.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace faxsim {

struct FaxModemOptions {
    std::string classes = "0,1,2,2.0";  // the +FCLASS=? answer
    // The capability query's answer: VR, BR, WD, LN, DF, EC, BF, ST.
    std::string capabilities = "(0,1),(0-5),(0-2),(0-2),(0-3),(0-1),(0),(0-7)";
    std::string dialResult;       // a dial result instead of a call ("BUSY", "NO DIALTONE", ...)
    bool deafUntilReset = false;  // answers nothing before an ATZ
    bool deaf = false;            // answers nothing at all
    bool lowerCase = false;       // responses in lower case
    bool dleSub = false;          // class 2.0: two DLE data bytes reach the engine as <DLE><SUB>
    bool cancelPage = false;      // class 2.0: CAN to the engine as the page data starts (0: with CONNECT)
    int ringIntervalMs = 200;
    // Each result line comes this late: a slow modem, or a loaded machine. An
    // engine that miscounts the modem's results then reads a late one as the
    // answer to its next command.
    int answerDelayMs = 0;
    // Class 1: the +FTM=? / +FRM=? and +FTH=? / +FRH=? answers.
    std::string speeds = "24,48,72,73,74,96,97,98,121,122,145,146";
    std::string hdlcSpeeds = "3,24,48,72,73,74,96,97,98,121,122,145,146";
    std::string id = "SIM MODEM";  // the identity the station gives when no +FLI came
};

class FaxModemSim {
public:
    FaxModemSim(SimLine& line, int end, FaxModemOptions options = {});
    ~FaxModemSim();
    FaxModemSim(const FaxModemSim&) = delete;
    FaxModemSim& operator=(const FaxModemSim&) = delete;

    const std::string& Path() const { return m_pty.Path(); }
    int Baud() const { return m_pty.Baud(); }

    // Command lines as they came (without their CR).
    std::vector<std::string> Commands() const;
    // What the engine sent in data mode, escapes included: one entry per page.
    std::vector<std::vector<uint8_t>> DataBlocks() const;
    // The number the engine dialled last.
    std::string Dialled() const;
    // Returns once the modem has taken every byte the engine sent and dealt with it.
    void Settle();
    // Sends raw bytes to the engine, as if the modem had sent them.
    void Inject(const std::string& bytes) { m_pty.Write(bytes); }
    // Called on the modem's thread when the far end has confirmed a sent page
    // (1 for the first page), before the engine is told.
    void OnPageConfirmed(std::function<void(int)> hook);

private:
    void Run();
    void ExecuteLine(const std::string& raw);
    void Respond(const std::string& text);
    void Final(const std::string& text) { Respond(text); }
    void PollLine();
    bool Extended(const std::string& cmd, std::string& final);
    void Dial(const std::string& number);
    bool Class1() const { return m_class == "1"; }
    void Answer();
    bool TakeCall();
    LineMsg Station(LineMsg::Kind kind) const;
    void ReportCall(const char* idReport, const std::string& remoteId);
    void SendPage(bool class20);
    void PostPage(int post);
    void ReceivePage(bool class20);
    void Record(std::vector<uint8_t>&& block);
    // Class 1.
    bool Class1Command(const std::string& up, const std::string& arg, std::string& final);
    void Dial1();
    void Answer1();
    void HdlcTransmit(int code);
    void HdlcReceive(int code);
    void DeliverFrame();
    void DataTransmit(int code);
    void DataReceive(int code);
    // Waits for the next carrier from the far end; false when the engine
    // aborted, the call ended or nothing came (the final result is given).
    bool AwaitCarrier(LineMsg::Kind kind, int code, LineMsg& m);
    bool ReadDte(uint8_t& b, int ms);

    int Other() const { return 1 - m_end; }
    bool Class2x() const { return m_class == "2" || m_class == "2.0"; }
    bool C20() const { return m_class == "2.0"; }

    FaxSimPty m_pty;
    SimLine& m_line;
    const int m_end;
    FaxModemOptions m_o;

    // Modem state, touched by the modem's thread only.
    bool m_echo = true;
    bool m_reset = false;
    std::string m_class = "0";
    std::string m_localId;
    std::array<int, 8> m_caps{};     // session settings from +FCC= / +FDCC=
    std::array<int, 8> m_session{};  // the negotiated session
    bool m_inCall = false;
    bool m_ringing = false;
    bool m_callOver = false;         // class 2: the last page has come
    LineMsg m_ring;
    std::chrono::steady_clock::time_point m_lastRing{};
    std::vector<uint8_t> m_page;     // class 2: page data waiting for +FET
    int m_pagesConfirmed = 0;
    std::vector<LineFrame> m_rxFrames;  // class 1: frames of the received transmission not yet passed on
    int m_rxCode = 0;

    mutable std::mutex m_mutex;      // what tests read
    std::vector<std::string> m_commands;
    std::vector<std::vector<uint8_t>> m_blocks;
    std::string m_dialled;
    std::function<void(int)> m_onConfirmed;

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_idle{0};  // empty looks at the line since the last byte
    std::thread m_thread;
};

}  // namespace faxsim
