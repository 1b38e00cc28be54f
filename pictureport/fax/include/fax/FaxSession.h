#pragma once
// One fax call: the session owns the modem port, the page file and the log for
// the length of a send or a receive, and runs the procedure of the modem's
// class on the caller's thread (the control runs each session on a worker).
#include "fax/FaxLog.h"
#include "fax/FaxTypes.h"
#include "fax/ModemPort.h"
#include "fax/TiffFax.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fax {

class CFaxSession {
public:
    explicit CFaxSession(const FaxClock& clock = SteadyClock());
    ~CFaxSession();
    CFaxSession(const CFaxSession&) = delete;
    CFaxSession& operator=(const CFaxSession&) = delete;

    FaxSettings& Settings() { return m_s; }
    const FaxSettings& Settings() const { return m_s; }

    // --- the session
    // 1 when the modem could be opened (the procedure ran), else 0.
    int RunSend();
    int RunReceive();
    void Close();
    int SendFromTiff();
    int ReceiveToTiff();
    // The result code the last procedure of this session ended with (-1 before any).
    int LastResult() const { return m_lastResult; }

    // --- the modem layer
    // 0 ready; 1 port cannot be opened or set up; 2 modem does not answer; 5 fax class not available.
    int OpenModem();
    int CloseModem();
    int SendCommand(const std::string& text);
    // Reads one response line, upper-cased, into `line` (at most size - 1
    // characters); its length, 0 on time-out.
    int ReadLine(std::string& line, size_t size, int seconds);
    int WaitFor(const char* text, int seconds);
    int WaitResult();  // 1 OK or CONNECT, 0 ERROR or NO CARRIER, -1 time-out
    void WaitQuiet();
    uint8_t WriteByte(uint8_t b);
    uint8_t ReadByte();
    int InputCount() const { return m_port.InputCount(); }
    int OutputCount() const { return m_port.OutputCount(); }

    // --- class 2 and 2.0
    int SendClass20() { return SendClass2x(true); }
    int SendClass2() { return SendClass2x(false); }
    int ReceiveClass20() { return ReceiveClass2x(true); }
    int ReceiveClass2() { return ReceiveClass2x(false); }

    // --- class 1 and error correction mode
    // A control frame in memory: its length (the bytes that follow), the
    // control field, the FCF, the FIF bytes.
    using Frame = std::vector<uint8_t>;
    int SendClass1();
    int ReceiveClass1();
    int SendPageClass1(int scanTimeMs);
    int ReceivePageClass1();
    // Sends the frame (none: the last frame again); 1, 0 or -1 as WaitResult, 0 when nothing went out.
    int SendFrame(const Frame* frame);
    // 1 with a good frame in Received(), 0 after three failed attempts.
    int ReceiveFrame();
    int SendEcm(int frameSize);
    int ReceiveEcm(int frameSize);
    // The frame received last: address, control, FCF, FIF and whatever the modem passed after them.
    const std::vector<uint8_t>& Received() const { return m_frame; }

    // The page the reader read last, and the directory of the page being received.
    const FaxPageInfo& Page() const { return m_page; }
    TiffPageTemplate& PageTemplate() { return m_writer.page; }

private:
    friend struct Class2Steps;
    int Run(char direction);
    int64_t Now() const { return m_clock.NowMs(); }
    bool WaitInputUntil(int64_t deadline);
    // One line of a wait for a given response: each line within `seconds`,
    // and the wait as a whole (from its first line on, `deadline` 0 until
    // then) within `seconds` too, however many other lines come.
    bool NextLine(std::string& line, int seconds, int64_t& deadline);
    bool Aborted() const;
    void LogLine(const std::string& line);
    // Whether the phone number is made of dial characters only (logged when not).
    bool DialableNumber();

    // Reads directories from the current one on until a page that can be sent
    // (or the end of the chain); false when the reader failed.
    bool ReadAhead();
    bool AllocatePageBuffer();
    // Sends one byte of page data as the modem takes it: DLE doubled.
    void SendDataByte(uint8_t b);

    int SendClass2x(bool c20);
    int ReceiveClass2x(bool c20);
    int Class2Setup(bool c20, bool sending);
    int CapabilitySetting(bool c20, bool sending);
    // Receives one page of T.4 data after CONNECT into the page file.
    enum class PageMode { Class20, Class2, Class1 };
    int ReceivePageData(PageMode mode);
    bool FlushPageBuffer();

    // Class 1 helpers.
    int StartingSpeed(bool calling);
    Frame IdentityFrame(uint8_t fcf) const;
    Frame DisFrame() const;
    int BuildDcs();  // from the DIS and the current page; 0 or a refusal code
    // Bytes of the received frame; those it did not hold (and its frame check,
    // when the modem passed one) count as 0.
    uint8_t FrameByte(size_t i) const { return i < m_frameLength ? m_frame[i] : 0; }
    uint8_t Fif(size_t i) const { return FrameByte(3 + i); }
    bool FrameIsFinal() const { return (FrameByte(1) & 0x10) != 0; }
    void LogIdentity();
    int SendSimpleFrame(uint8_t fcf);
    bool ReadFrameBytes(std::vector<uint8_t>& out, size_t limit, int64_t waitMs, bool reverseAfter4);
    int TrainingCheck();
    int DcsSteps();
    int Negotiate();
    int HangUp(int result, bool sendDcn);
    // Moves to the n-th sendable page of the file (0 the first); false when there is none.
    bool SeekSendablePage(unsigned n);
    bool PageRejected(const char* logText);
    int EcmTransmit(const FaxPageInfo& page, int frameSize, unsigned block, const uint8_t* map, int& frames,
                    bool& pageEnds);
    int EcmSendControl(uint8_t fcf, uint8_t post, unsigned page, unsigned block, int frames, uint8_t& answer);
    int EcmReceiveBlock(int frameSize, unsigned block, uint8_t* missing, size_t& lastSize);
    uint32_t CountReceivedLines();

    const FaxClock& m_clock;
    FaxSettings m_s;
    FaxLog m_log;
    ModemPort m_port;
    bool m_portOpen = false;
    PageFile m_file;
    TiffReader m_reader;
    TiffWriter m_writer;
    FaxPageInfo m_page;
    std::vector<uint8_t> m_buffer;  // page buffer
    size_t m_fill = 0;
    int m_lastResult = -1;
    char m_vr = -1, m_br = -1, m_df = -1;  // the modem's capability digits
    std::string m_lastLine;                // the response line read last

    // Class 1 call state.
    Frame m_lastFrame;                     // the frame given to SendFrame last
    std::vector<uint8_t> m_frame;          // the frame received last
    size_t m_frameLength = 0;              // its bytes without a frame check the modem passed on
    bool m_callJustAnswered = false;       // the CONNECT of the call counts as the first frame's
    bool m_ecm = false;                    // error correction offered for this call
    uint8_t m_dis[4] = {};
    uint8_t m_dcs[4] = {};
    int m_dcsLength = 0;                   // FIF bytes of the DCS; 0 before a DIS came
    int m_scanTimeMs = 0;                  // minimum scan line time the DCS asks for
    unsigned m_confirmed = 0;              // pages the receiver confirmed
    int m_rejections = 0;                  // times the receiver rejected the current page
};

}  // namespace fax
