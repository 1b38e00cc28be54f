#pragma once
// The fax engine's settings record, its view of one page of a TIFF page file,
// the result codes that end a fax procedure, and the clock its waits run on.
#include <atomic>
#include <cstdint>
#include <string>

namespace fax {

// Result codes of the fax procedures; 0 is success. They end the procedure
// and reach the caller only through the log.
enum Result : int {
    kDone = 0,
    kNoClass1Speeds = 2,         // the modem gave no usable class 1 speed list
    kBadClass = 3,               // fax class not 1, 2 or 20
    kIdentFailed = 5,            // an identification or capability command failed
    kAnswerSetupFailed = 6,      // the answer set-up commands failed
    kNoDialResponse = 7,         // no response to the dial command within 100 s
    kHangupInSetup = 8,          // hang-up or no response while setting up a call or starting a page
    kPageFileOpen = 9,           // page file cannot be opened
    kNoPageBuffer = 10,          // page buffer cannot be allocated
    kNoResponseAfterPage = 12,   // no response after a page
    kNoFinalConfirm = 13,        // no final confirmation after the last page
    kPageFileCreate = 14,        // page file cannot be created
    kAborted = 15,
    kNoFaxConnection = 16,       // the answered call ended without a fax connection
    kNoReceiveResponse = 17,     // no response after the receive command or after answering
    kNoPageData = 18,            // no page data within the time limit
    kNoOkAfterEop = 19,          // no OK after the end-of-page report
    kOkForEop = 20,              // OK came where the end-of-page report was awaited
    kHangupInReceive = 21,       // the modem reported hang-up during reception
    kBadEopReport = 22,          // unrecognised end-of-page report
    kWriteFailed = 23,           // page file write failed
    kReadFailed = 24,            // page data cannot be positioned or read
    kNoSendablePage = 25,        // page file holds no sendable page
    kHeaderFailed = 26,          // TIFF header cannot be written
    kCsiFailed = 27,
    kDisFailed = 28,
    kTrainingFailed = 30,        // three training attempts failed
    kFttFailed = 31,             // FTT failed to send, or the speed cannot be lowered further
    kNoOkAfterTcf = 32,
    kCfrFailed = 33,
    kMpsFailed = 35,             // MPS or PPS failed to send
    kMcfFailed = 36,             // MCF, PPR, CTR or ERR failed to send
    kNoFrame = 38,
    kCrpFailed = 39,
    kNoHighSpeedConnect = 42,
    kNoOkAfterPage = 43,         // no OK after a sent page, or no NO CARRIER after a received one
    kTsiDcsFailed = 44,
    kEopFailed = 45,
    kRemoteDcn = 46,
    kDcnFailed = 47,
    kSilenceFailed = 50,
    kPageTooLong = 59,
    kRemoteCannotDecode = 61,
    kEcmFrameRefused = 62,
    kEcmSeekFailed = 63,
    kReceiverNotReady = 64,
    kRrFailed = 65,
    kCtcEorFailed = 66,
    kRrNoAnswer = 67,
    kRemoteCannotReceive = 68,
    kEcmNoFrame = 69,
    kEcmWriteFailed = 70,
    kPpsOtherBlock = 71,
    kEcmBlockOverrun = 72,
    kNoLowerSpeed = 73,
    kModemCancelledPage = 74,
    kNoDialtone = 100,
    kBusy = 101,
    kNoAnswer = 102,
    kNoCarrier = 103,
    kRenegotiate = 255,          // class 1: start again at the session's negotiation
};

// Options bits of a page.
constexpr uint8_t kOptTwoD = 0x01;  // two-dimensional T.4 coding
constexpr uint8_t kOptT6 = 0x02;    // the value 2 (not a bit): T.6 coding
constexpr uint8_t kOptFine = 0x80;  // fine vertical resolution

// The page that the TIFF reader read last.
struct FaxPageInfo {
    int16_t width = 0;
    uint32_t length = 65535;          // ImageLength (lines)
    uint8_t fillOrder = 1;
    uint32_t stripOffset = 0;         // 0 marks a page that cannot be sent
    uint32_t stripByteCount = 0xFFFFFFFFu;
    uint8_t options = 0;
    int16_t pageNumber = 0;
    uint32_t nextDirectory = 0;       // 0 at the end of the chain and before the first page

    bool TwoD() const { return options != kOptT6 && (options & kOptTwoD); }
    bool T6() const { return (options & 0x7F) == kOptT6; }
    bool Fine() const { return (options & kOptFine) != 0; }
};

// The fax settings that a session copies whole from the control.
struct FaxSettings {
    uint8_t faxClass = 0;          // 0 automatic, 1, 2 or 20 (class 2.0)
    uint8_t port = 0;              // COM1 to COM4; 0 is no port
    char direction = 0;            // 'S' send, 'R' receive
    uint8_t verbose = 1;           // write the log
    uint8_t errorCorrection = 0;   // class 1: offer and use error correction mode
    uint8_t twoD = 1;              // accept two-dimensional coding when receiving
    uint32_t connectSpeed = 14400; // highest line speed to negotiate (bit/s)
    uint32_t serialSpeed = 38400;  // speed of the serial port (bit/s)
    uint32_t modulation = 0;       // class 1: the modulation code in force
    uint32_t resultTimeout = 0;    // class 1: seconds WaitResult waits for a line
    std::string localId;           // at most 20 printable characters, no quote
    std::string pageFile;          // TIFF page file to send or to write
    std::string phoneOrAnswer;     // send: number to dial; receive: "W" (wait for RING) or "I" (answer at once)
    std::string logFile;           // empty: no log
    std::atomic<int>* abortFlag = nullptr;
    std::atomic<int>* doneFlag = nullptr;
};

constexpr size_t kMaxLocalId = 20;
constexpr size_t kMaxPhoneNumber = 32;
constexpr size_t kMaxFileName = 299;

// A number the modem can dial and nothing else: digits, * # A-D, the dial
// modifiers P T W , ! @ and the spacing characters space - ( ). Nothing in it
// can end the dial command or start another one. At most 32 characters.
bool IsDialString(const std::string& number);
// A local identity: at most 20 printable ASCII characters and no double quote,
// so that it stays inside the quoted argument of its command.
bool IsLocalId(const std::string& id);

// Checked setters of the texts a session takes from outside; each refuses a
// text that breaks its rule and leaves the field as it was.
bool SetPhoneNumber(FaxSettings& s, const std::string& number);
bool SetLocalId(FaxSettings& s, const std::string& id);

// The clock that every wait of the engine runs on: monotonic, in milliseconds.
// Tests put a faster one in so that time-outs of minutes pass in moments.
class FaxClock {
public:
    virtual ~FaxClock() = default;
    virtual int64_t NowMs() const = 0;
    // The longest real time, in ms, that a wait with `ms` of this clock left
    // may block before looking at the clock again.
    virtual int SliceMs(int64_t ms) const;
};

// std::chrono::steady_clock.
FaxClock& SteadyClock();

}  // namespace fax
