// Class 1: the engine runs the T.30 procedure itself; the modem only carries
// the V.21 control frames and the high-speed page data.
#include "Class1Codes.h"
#include "fax/FaxSession.h"
#include "fax/PageScan.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace fax {

using namespace c1;

namespace {

// The receiver may reject a page this many times before the call gives up.
constexpr int kMaxRejections = 2;

// One answer to a receiver's minimum scan line time: BuildDcs copies dcsBits into the DCS and
// keeps ms as m_scanTimeMs, from which SendPageClass1 works out its fill. The two must agree, or
// the lines sent would not keep to the time announced.
struct ScanTime {
    uint8_t dcsBits;
    int ms;
};
// By the DIS's bits 21 to 23 (third FIF byte masked with 0x70).
constexpr ScanTime kScanTimes[8] = {{0x00, 20}, {0x10, 5}, {0x20, 10}, {0x00, 20},
                                    {0x40, 40}, {0x40, 40}, {0x20, 10}, {0x70, 0}};

// These go out through WriteByte after the strip data and skip the bit reversal that strip bytes
// may get, so they must be stored in the order the modem takes them. SendPageClass1 picks the
// table by TwoD(); a T.6 page gets neither.
const uint8_t kRtc2D[] = {0x00, 0x60, 0x00, 0x0C, 0x80, 0x01, 0x30, 0x00, 0x06, 0xC0};
const uint8_t kRtc1D[] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80};

}  // namespace

// Ends the call from our side: DCN (its failure gives 47), then the hang-up.
int CFaxSession::HangUp(int result, bool sendDcn) {
    if (sendDcn) {
        m_log.Printf("\nsending DCN\n");
        if (SendSimpleFrame(m_s.direction == 'S' ? kDcnCalling : kDcnAnswering) == 0) return kDcnFailed;
    }
    // The replies from here on do not change the outcome: the caller's result is returned whether
    // or not the modem answers OK to the hang-up.
    WaitQuiet();
    SendCommand("ATH0\r");
    WaitFor("OK", 2);
    return result;
}

// Makes the sendable page with zero-based index n the current one by walking the chain again from
// the first directory. With directories sendable, unsendable, sendable and n = 1, the first raises
// seen to 1, the second is passed over without counting, and the third matches. On failure
// stripOffset is 0, which the senders read as "no page".
bool CFaxSession::SeekSendablePage(unsigned n) {
    m_page = FaxPageInfo{};
    if (!ReadTiffIfd(m_file, m_page, m_reader)) return false;
    for (unsigned seen = 0;;) {
        if (m_page.stripOffset != 0 && seen++ == n) return true;
        if (m_page.nextDirectory == 0 || !ReadTiffIfd(m_file, m_page, m_reader)) {
            m_page.stripOffset = 0;
            return false;
        }
    }
}

// RTN or PIN: the page was not taken. It goes again after a new training, a
// bounded number of times; the call never counts it as sent.
bool CFaxSession::PageRejected(const char* what) {
    m_log.Text(what);
    // The count covers one page, since a confirmation in SendClass1 sets it back to 0. With a
    // limit of 2, the first and second refusals lead to a resend and the third ends the call.
    if (++m_rejections > kMaxRejections) {
        m_log.Printf("\nPage %u refused %d times - giving up\n", m_confirmed + 1, m_rejections);
        return false;
    }
    // By now SendPageClass1 has read ahead, so m_page is no longer the refused page. The number of
    // confirmed pages is also the zero-based index of the refused one, so the walk leads back to
    // it.
    return SeekSendablePage(m_confirmed);
}

// Builds the DCS information bytes for the current page from the receiver's DIS, or refuses a page
// whose coding the receiver cannot decode. It needs m_dis filled and m_s.modulation already
// limited to the receiver's speed. Negotiate sends the result.
int CFaxSession::BuildDcs() {
    const FaxPageInfo& p = m_page;
    // Error correction needs three things: our own setting, the extension bit 0x80 that says a
    // fourth DIS byte exists, and bit 0x04 in that byte.
    const bool ecm = m_ecm && (m_dis[2] & 0x80) && (m_dis[3] & 0x04);
    // A T.6 page can only go with error correction.
    if (p.T6() && (!ecm || !(m_dis[3] & 0x40))) return kRemoteCannotDecode;
    if (p.TwoD() && !(m_dis[1] & 0x80)) return kRemoteCannotDecode;
    // Example: a third DIS byte of 0x20 gives index 2, so 0x20 goes into the DCS and each line
    // must last at least 10 ms.
    const ScanTime st = kScanTimes[(m_dis[2] & 0x70) >> 4];
    m_dcs[0] = 0x00;
    m_dcs[1] = static_cast<uint8_t>(0x02 | RateField(static_cast<int>(m_s.modulation)) |
                                    ((p.Fine() && (m_dis[1] & 0x40)) ? 0x40 : 0x00) | (p.TwoD() ? 0x80 : 0x00));
    m_dcs[2] = static_cast<uint8_t>((ecm ? 0x70 : st.dcsBits) | (m_dis[2] & 0x0C));
    // With error correction no fill is wanted; a time of 0 makes SendPageClass1 leave it out.
    m_scanTimeMs = ecm ? 0 : st.ms;
    m_dcsLength = 3;
    // The fourth byte goes out when the receiver sent one and our error correction setting is on,
    // even if the receiver lacks the mode; it is then 0. Bit 0x80 in the third byte must be set
    // along with it, because it announces that another byte follows.
    if ((m_dis[2] & 0x80) && m_ecm) {
        m_dcs[2] |= 0x80;
        m_dcs[3] = ecm ? static_cast<uint8_t>(0x04 | (p.T6() ? 0x40 : 0x00)) : 0x00;
        m_dcsLength = 4;
    }
    return kDone;
}

// One sender's turn: TSI, DCS, then the training sequence, after which it listens for the reply.
// On kDone that reply is in m_lastFrame, where the loop in SendClass1 picks it up, typically as
// CFR or FTT.
int CFaxSession::Negotiate() {
    m_log.Printf("\nFinal frame received\n");
    // The speed may have been lowered after an FTT since BuildDcs ran, so the rate bits (mask
    // 0x3C) are set afresh; the other bits stay as they were.
    m_dcs[1] = static_cast<uint8_t>((m_dcs[1] & ~0x3C) | RateField(static_cast<int>(m_s.modulation)));
    m_log.Printf("\nsending TSI\n");
    const Frame tsi = IdentityFrame(kTsi);
    if (SendFrame(&tsi) != 1) return kTsiDcsFailed;
    m_log.Printf("\nsending DCS \n");
    Frame dcs(static_cast<size_t>(3 + m_dcsLength));
    // The first byte counts the bytes behind it: control, frame code and information field. With
    // three information bytes the frame is 6 bytes long and this byte is 5.
    dcs[0] = static_cast<uint8_t>(m_dcsLength == 0 ? 0 : 2 + m_dcsLength);  // no DIS came: nothing to send
    dcs[1] = kFinal;
    dcs[2] = kDcs;
    std::copy(m_dcs, m_dcs + m_dcsLength, dcs.begin() + 3);
    if (SendFrame(&dcs) != 1) return kTsiDcsFailed;
    m_log.Printf("\ndelaying\n");
    // The silence separates the slow control frames from the high-speed carrier that follows; the
    // argument counts steps of 10 ms, so this is 80 ms.
    SendCommand("AT+FTS=8\r");
    if (!WaitFor("OK", 3)) return kSilenceFailed;
    const int code = static_cast<int>(m_s.modulation);
    m_log.Printf("\nsetting %d00 bps\n", Speed(code));
    SendCommand("AT+FTM=" + std::to_string(code) + "\r");
    if (!WaitFor("CONNECT", 5)) return kNoHighSpeedConnect;
    m_s.resultTimeout = 5;
    // Speed() is in hundreds of bit/s, so 1.5 s is speed * 100 * 1.5 / 8 bytes. At 9600 bit/s that
    // is 96 * 150 / 8 = 1800 bytes.
    const int n = Speed(code) * 150 / 8;  // 1.5 s of zeros
    m_log.Printf("\ntraining sequence for %d bytes\n", n);
    for (int i = 0; i < n; ++i) {
        // Each byte waits up to a second for the output queue to empty, which keeps the queue
        // short. When the second is over the byte is written anyway, so a stalled port slows the
        // loop but cannot hold it in one wait for ever.
        const int64_t drain = Now() + 1000;
        while (OutputCount() > 0 && Now() < drain) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        WriteByte(0);
    }
    const int64_t drain = Now() + 5000;
    while (OutputCount() > 0 && Now() < drain) {
        if (InputCount() > 0) m_log.Printf("%x ", ReadByte());
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // DLE ETX tells the modem that the data is over; it then drops the carrier and answers OK.
    WriteByte(DLE);
    WriteByte(ETX);
    if (!WaitFor("OK", 5)) return kNoOkAfterTcf;
    m_lastFrame.clear();
    SendCommand("AT+FRH=3\r");
    if (!ReceiveFrame()) return kNoFrame;
    return kDone;
}

// Sends the current page at the trained speed without error correction, then MPS or EOP. It does
// not wait for the receiver's verdict: SendClass1 reads that as the next frame. On kDone m_page
// has already moved on to the following page.
int CFaxSession::SendPageClass1(int scanTimeMs) {
    if (!m_file.Seek(m_page.stripOffset)) return kReadFailed;
    m_log.Printf("\ndelaying\n");
    SendCommand("AT+FTS=8\r");
    if (!WaitFor("OK", 3)) return kSilenceFailed;
    const int code = static_cast<int>(m_s.modulation);
    const int speed = Speed(code);
    m_log.Printf("\nsetting %d00 bps\n", speed);
    SendCommand("AT+FTM=" + std::to_string(PageCode(code)) + "\r");
    if (WaitResult() != 1) return kNoHighSpeedConnect;
    // 0.2 s of one bits ahead of the page data: at 9600 bit/s, 96 * 20 / 8 = 240 bytes.
    for (int i = 0, n = speed * 20 / 8; i < n; ++i) WriteByte(0xFF);

    const FaxPageInfo page = m_page;
    // The fewest bytes a coded line may take. At 9600 bit/s and 20 ms: 1000 / 20 = 50, 96 * 100 /
    // 50 = 192 bits, 192 / 8 + 1 = 25 bytes. A scan time of 0 must be caught first, as it would
    // divide by zero; T.6 data has no end-of-lines to put fill before.
    const int minBytes = (page.T6() || scanTimeMs == 0) ? 0 : speed * 100 / (1000 / scanTimeMs) / 8 + 1;
    int sinceEol = 0, zeroRun = 0;
    uint64_t left = page.stripByteCount;
    while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, m_buffer.size()));
        const long got = m_file.Read(m_buffer.data(), want);
        if (got < 0 || static_cast<size_t>(got) < want) break;  // a piece not read whole is not sent
        left -= want;
        m_log.Printf("Sending %u Bytes\n", static_cast<unsigned>(want));
        for (size_t i = 0; i < want; ++i) {
            // The low bit goes over the line first, so data stored with the high bit first (fill
            // order 1) is turned round. The zero-run counting below relies on this order.
            const uint8_t b = page.fillOrder == 1 ? ReverseBits(m_buffer[i]) : m_buffer[i];
            if (minBytes > 0) {
                if (b != 0) {
                    int lead = 0;
                    while (!((b >> lead) & 1)) ++lead;
                    // An end-of-line is at least eleven zero bits and a one, and may span bytes.
                    // After a 0x00 byte zeroRun is 8; a following 0x08 has three zeros below its
                    // one bit, and 3 + 8 = 11 completes it. As lead is at most 7, the byte before
                    // ends in zeros, so the fill bytes only lengthen that run.
                    if (lead + zeroRun > 10) {
                        // Fill in front of the end-of-line, so that no line is
                        // shorter than the receiver's minimum scan line time.
                        for (; sinceEol < minBytes; ++sinceEol) WriteByte(0);
                        // The increment below brings this to 0, so the byte that completes the
                        // end-of-line is not counted towards the next line.
                        sinceEol = -1;
                    }
                    // The zeros above the highest one bit are the last to go out, and they begin
                    // the run that the next byte may continue.
                    int trail = 0;
                    while (!((b >> (7 - trail)) & 1)) ++trail;
                    zeroRun = trail;
                } else {
                    zeroRun += 8;
                }
                ++sinceEol;
            }
            // Page data goes through SendDataByte and the closing DLE ETX through WriteByte: a DLE
            // within the data must not look like the start of that end mark.
            SendDataByte(b);
        }
    }
    if (page.T6()) {
    } else if (page.TwoD()) {
        for (uint8_t b : kRtc2D) WriteByte(b);
    } else {
        for (uint8_t b : kRtc1D) WriteByte(b);
    }
    WriteByte(DLE);
    WriteByte(ETX);

    // This must come after the last use of the current page and before the choice below:
    // afterwards m_page.stripOffset tells whether another page follows (MPS) or this was the last
    // one (EOP).
    ReadAhead();
    const int64_t drain = Now() + 30000;
    while (OutputCount() > 0 && Now() < drain) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_log.Printf("\n<DLE><ETX> transmitted\n");
    if (!WaitFor("OK", 30)) return kNoOkAfterPage;
    m_log.Printf("\ndelaying\n");
    SendCommand("AT+FTS=8\r");
    if (!WaitFor("OK", 3)) return kSilenceFailed;
    if (m_page.stripOffset != 0) {
        m_log.Printf("\nsending MPS\n");
        if (SendSimpleFrame(kMps) == 0) return kMpsFailed;
    } else {
        m_log.Printf("\nsending EOP\n");
        if (SendSimpleFrame(kEop) == 0) return kEopFailed;
    }
    return kDone;
}

// Runs a whole sending call: checks, dialling, then a loop driven by the receiver's frames. Each
// pass handles the frame in m_lastFrame, then either takes our turn with Negotiate or listens for
// another frame; both leave a fresh frame for the next pass.
int CFaxSession::SendClass1() {
    if (!DialableNumber()) return kNoDialResponse;
    m_s.resultTimeout = 3;
    m_confirmed = 0;
    m_rejections = 0;
    m_dcsLength = 0;
    if (int r = StartingSpeed(true); r != kDone) return r;
    // Checked before dialling, since BuildDcs would refuse such a page once the call was already
    // up.
    if (m_page.T6() && !m_ecm) {
        m_log.Printf("\nA T.6 page needs error correction mode\n");
        return kRemoteCannotDecode;
    }
    WaitQuiet();
    SendCommand("ATD" + m_s.phoneOrAnswer + "\r");
    m_log.Printf("\nCall has been dialled\n");
    m_lastFrame.clear();
    std::string line;
    // Declared outside the loop so that the lines of the dial response share one wait state
    // instead of each starting anew.
    int64_t dialWait = 0;
    for (;;) {
        if (!NextLine(line, 100, dialWait)) return kNoDialResponse;
        LogLine(line);
        if (line.find("NO DIALTONE") != std::string::npos) return kNoDialtone;
        if (line.find("BUSY") != std::string::npos) return kBusy;
        if (line.find("NO ANSWER") != std::string::npos) return kNoAnswer;
        if (line.find("NO CARRIER") != std::string::npos) return kNoCarrier;
        if (line.find("CONNECT") != std::string::npos) break;
    }
    m_callJustAnswered = true;
    // No AT+FRH=3 is needed here: after a class 1 dial command the modem goes to receiving control
    // frames by itself, and CONNECT reports the first one.
    if (!ReceiveFrame()) return kNoFrame;

    for (;;) {
        m_log.Printf("\nResponse received\n");
        m_s.resultTimeout = 3;
        // True hands the turn to us. The cases below overrule it: to false once they have sent
        // something that awaits a reply, to true where a new training is needed.
        bool final = FrameIsFinal();
        const uint8_t fcf = FrameByte(2);
        switch (fcf) {
            case kNsf: m_log.Printf("\nNSF nonstandard facilities frame\n"); break;
            case kCsi:
                m_log.Printf("\nCSI identity frame\n");
                LogIdentity();
                break;
            case kDis: {
                m_log.Printf("\nDIS capability frame\n");
                // Bytes the frame does not hold count as 0.
                for (int i = 0; i < 4; ++i) m_dis[i] = Fif(static_cast<size_t>(i));
                // Without the extension bit there is no fourth DIS byte, so whatever stands there
                // must not be read as error correction or T.6 ability.
                if (!(m_dis[2] & 0x80)) m_dis[3] = 0;
                if (!(m_dis[1] & 0x02)) return kRemoteCannotReceive;
                int remote = 24;
                switch (m_dis[1] & 0x3C) {
                    case 0x08: remote = 48; break;
                    case 0x0C: remote = 96; break;
                    case 0x2C: remote = 145; break;
                    default: break;
                }
                // Taking the smaller code means that a repeated DIS cannot raise a speed already
                // lowered after an FTT. A receiver at 96 and our own 145 give 96; rate bits not
                // listed above count as 24. BuildDcs puts the result into the DCS, so this comes
                // first.
                m_s.modulation = static_cast<uint32_t>(std::min<int>(remote, static_cast<int>(m_s.modulation)));
                if (int r = BuildDcs(); r != kDone) return r;
                // Without bit 0x08 the page length is limited by the receiver's resolution bit. A
                // page whose length is still the default 65535 exceeds either limit.
                if (!(m_dis[2] & 0x08) && m_page.length > ((m_dis[1] & 0x40) ? 2286u : 1143u))
                    return kPageTooLong;
                break;
            }
            case kFtt: {
                m_log.Printf("\nFTT failure to train frame\n");
                // A result of 0 means there is no slower speed to fall back to. Otherwise the new
                // code reaches the receiver through Negotiate, which rewrites the rate bits of the
                // DCS.
                const int lower = StepDown(static_cast<int>(m_s.modulation));
                if (lower == 0) return kFttFailed;
                m_s.modulation = static_cast<uint32_t>(lower);
                break;
            }
            case kCfr:
                m_log.Printf("\nCFR confirmation frame\n");
                if (m_dcsLength == 4 && (m_dcs[3] & 0x04)) {
                    // BuildDcs leaves bit 0x08 clear, so a DCS built there leads to 256-byte
                    // frames.
                    const int r = SendEcm((m_dcs[3] & 0x08) ? 64 : 256);
                    // Puts logging back to the session's setting, whatever state the error
                    // correction code left it in.
                    m_log.SetOn(m_s.verbose != 0);
                    if (r != kRenegotiate) return HangUp(r, true);
                    m_log.Printf("\nRenegotiating session parameters\n");
                    final = true;
                } else {
                    m_log.Printf("\nAbout to send page %u\n", m_confirmed + 1);
                    m_s.resultTimeout = 15;
                    if (int r = SendPageClass1(m_scanTimeMs); r != kDone) return r;
                    if (Aborted()) return kAborted;
                    if (m_page.stripOffset == 0) m_log.Printf("\nEnd of document transmitted\n");
                    m_s.resultTimeout = 3;
                    // The page ended with MPS or EOP, so the receiver speaks next.
                    final = false;
                }
                break;
            case kMcf:
            case kPip:
            case kRtp:
                m_log.Printf(fcf == kMcf   ? "\nMCF message confirmation\n"
                             : fcf == kPip ? "\nPIP message confirmation\n"
                                           : "\nRTP message confirmation\n");
                // PIP and RTP confirm the page just as MCF does; they differ in asking for a new
                // training before the next one. Since the page was read ahead, a stripOffset of 0
                // means the page just confirmed was the last.
                ++m_confirmed;
                m_rejections = 0;
                if (m_page.stripOffset == 0) return HangUp(kDone, true);
                m_s.resultTimeout = 15;
                if (fcf == kMcf) {
                    m_log.Printf("\nAbout to send page %u\n", m_confirmed + 1);
                    if (int r = SendPageClass1(m_scanTimeMs); r != kDone) return r;
                    if (Aborted()) return kAborted;
                    m_log.Printf("\nEnd of page %u transmitted\n", m_confirmed + 1);
                    m_s.resultTimeout = 3;
                    final = false;
                } else {
                    m_log.Printf("\nRenegotiating session parameters\n");
                    final = true;
                }
                break;
            case kPin:
            case kRtn:
                if (!PageRejected(fcf == kRtn ? "\nRTN : page not confirmed - renegotiating session parameters\n"
                                               : "\nPIN : page not confirmed - renegotiating session parameters\n")) return HangUp(kNoFinalConfirm, true);
                final = true;
                break;
            case kDcnAnswering:
                m_log.Printf("\nDCN disconnect frame\n");
                return kRemoteDcn;
            default:
                m_log.Printf("\nUnknown frame %x\n", fcf);
                // CRP asks for a repeat and may be sent only when the turn is ours. An unknown
                // frame that is not final is passed over, as more frames follow it.
                if (final) {
                    m_log.Printf("\nsending CRP\n");
                    if (SendSimpleFrame(kCrpCalling) == 0) return kCrpFailed;
                    final = false;
                }
                break;
        }
        if (final) {
            if (int r = Negotiate(); r != kDone) return r;
        } else {
            SendCommand("AT+FRH=3\r");
            if (!ReceiveFrame()) return kNoFrame;
        }
    }
}

// Judges the sender's training sequence: 1 when it held an unbroken run of 0.75 s of zeros, half
// of the 1.5 s that Negotiate sends. At 9600 bit/s that is 96 * 75 / 8 = 900 zero bytes.
int CFaxSession::TrainingCheck() {
    m_log.Printf("\ntraining .... \n");
    const int target = Speed(static_cast<int>(m_s.modulation)) * 75 / 8;  // 0.75 s of zeros
    int zeros = 0;
    // One limit for the whole check, not renewed per byte. When it runs out, CAN makes the modem
    // stop receiving.
    const int64_t end = Now() + 1000;
    bool afterDle = false, done = false;
    while (!done) {
        if (!WaitInputUntil(end)) {
            WriteByte(CAN);
            break;
        }
        uint8_t b = ReadByte();
        // The modem marks control codes in the data with DLE: DLE ETX ends the sequence, DLE DLE
        // stands for one data byte, and DLE with another byte is dropped.
        if (afterDle) {
            afterDle = false;
            if (b == ETX) break;
            if (b != DLE) continue;
        } else if (b == DLE) {
            afterDle = true;
            continue;
        }
        // A non-zero byte restarts the run, but once the target is reached the count stays, so
        // noise at the end of the carrier does not spoil a good training.
        if (zeros < target) zeros = b == 0 ? zeros + 1 : 0;
    }
    WaitResult();
    LogLine(m_lastLine);
    return zeros >= target ? 1 : 0;
}

// A DCS came: the session's coding, resolution and speed; the training check.
// kDone with the CFR sent; kRenegotiate when the training failed (FTT sent);
// else a result code.
int CFaxSession::DcsSteps() {
    m_log.Printf("\nDCS capability frame\n");
    for (int i = 0; i < 4; ++i) m_dcs[i] = Fif(static_cast<size_t>(i));
    if (!(m_dcs[2] & 0x80)) m_dcs[3] = 0;
    m_dcsLength = 4;
    // The writer's template takes the coding and resolution from the DCS, so they must be set
    // before the page's directory is written.
    TiffPageTemplate& t = m_writer.page;
    t.yResolution = (m_dcs[1] & 0x40) ? kYResFine : kYResNormal;
    t.t4Options = (m_dcs[1] & 0x80) ? 1 : 0;
    t.compression = (m_dcs[3] & 0x40) ? 4 : 3;
    m_s.modulation = static_cast<uint32_t>(CodeOfRate(m_dcs[1]));
    const int code = static_cast<int>(m_s.modulation);
    for (int attempt = 0;; ++attempt) {
        if (attempt == 3) return kTrainingFailed;
        SendCommand("AT+FRM=" + std::to_string(code) + "\r");
        m_log.Printf("\nsetting %d00 bps\n", Speed(code));
        m_s.resultTimeout = 2;
        const int r = WaitResult();
        if (r == 1) break;
        if (r == -1) {
            WriteByte(CAN);
            WaitResult();
            m_log.Printf("\nsending FTT\n");
            if (SendSimpleFrame(kFtt) == 0) return kFttFailed;
            break;
        }
    }
    if (TrainingCheck()) {
        m_log.Printf("training OK\n");
        m_log.Printf("\nsending CFR\n");
        if (SendSimpleFrame(kCfr) == 0) return kCfrFailed;
        return kDone;
    }
    m_log.Printf("\nsending FTT\n");
    if (SendSimpleFrame(kFtt) == 0) return kFttFailed;
    return kRenegotiate;
}

// Runs a whole receiving call: answers, sends CSI and DIS, then acts on each control frame of the
// sender until EOP, DCN or an error. Pages are received from within the frame loop, after a good
// training or after an MPS has been confirmed.
int CFaxSession::ReceiveClass1() {
    m_s.resultTimeout = 6;
    if (int r = StartingSpeed(false); r != kDone) return r;
    const Frame dis = DisFrame();
    if (m_s.phoneOrAnswer == "W") {
        // Waiting in steps of 3 s lets an abort be noticed while no call comes in.
        while (!WaitFor("RING", 3))
            if (Aborted()) return kAborted;
    }
    SendCommand("");
    SendCommand("ATA\r");
    m_log.Printf("\nabout to receive fax\n");
    if (!WaitFor("CONNECT", 30)) return kNoReceiveResponse;
    m_log.Printf("\nFax call detected\n");
    WaitQuiet();
    m_log.Printf("\nsending CSI\n");
    const Frame csi = IdentityFrame(kCsi);
    if (SendFrame(&csi) != 1) return kCsiFailed;
    m_log.Printf("\nsending DIS\n");
    if (SendFrame(&dis) != 1) return kDisFailed;

    // Used for the log lines alone; it does not steer the reception.
    unsigned page = 1;
    for (;;) {
        SendCommand("AT+FRH=3\r");
        if (!ReceiveFrame()) return kNoFrame;
        m_log.Printf("\nResponse received\n");
        // The lowest bit of the frame code is masked off so that a frame is recognised with either
        // value of it; the constants compared below are masked the same way where needed.
        const uint8_t fcf = FrameByte(2) & 0xFE;
        const bool supported = fcf > 45 && fcf < 252;
        const bool priQ = fcf == 0x5E || fcf == 0x9E || fcf == 0x3E;
        if (supported && priQ) m_log.Printf("\nPRI-Q bit set");
        if (supported && fcf == (kDcs & 0xFE)) {
            const int r = DcsSteps();
            // The training failed and FTT has gone out, so the loop listens for another TSI and
            // DCS.
            if (r == kRenegotiate) continue;
            if (r != kDone) return r;
            if (m_dcs[3] & 0x04) {
                const int e = ReceiveEcm((m_dcs[3] & 0x08) ? 64 : 256);
                m_log.SetOn(m_s.verbose != 0);
                if (e == kRenegotiate) continue;
                // The DCN is sent here on a failure, which is why HangUp is told not to send one.
                if (e != kDone) {
                    m_log.Printf("\nsending DCN\n");
                    SendSimpleFrame(kDcnAnswering);
                }
                return HangUp(e, false);
            }
            page = 1;
            m_log.Printf("\nAwaiting page %u\n", page);
            if (int p = ReceivePageClass1(); p != kDone) return p;
        } else if (supported && fcf == (kTsi & 0xFE)) {
            m_log.Printf("\nTSI identity frame\n");
            LogIdentity();
        } else if (supported && (fcf == 0x4E || fcf == 0x5E)) {
            m_log.Printf("\nMPS end of page %u\n", page);
            ++page;
            m_log.Printf("\nsending MCF\n");
            if (SendSimpleFrame(kMcf) == 0) return kMcfFailed;
            m_log.Printf("\nAwaiting page %u\n", page);
            if (int p = ReceivePageClass1(); p != kDone) return p;
        } else if (supported && (fcf == 0x8E || fcf == 0x9E)) {
            // EOM ends a document but not the call: after the MCF the loop goes on and expects a
            // new DCS before further pages.
            m_log.Printf("\nEOM end of page %u and document", page);
            m_log.Printf("\nsending MCF\n");
            if (SendSimpleFrame(kMcf) == 0) return kMcfFailed;
        } else if (supported && (fcf == 0x2E || fcf == 0x3E)) {
            m_log.Printf("\nEOP end of page %u and transmission", page);
            m_log.Printf("\nsending MCF\n");
            if (SendSimpleFrame(kMcf) == 0) return kMcfFailed;
            m_log.Printf("\nDisconnecting ... please wait\n");
            WaitFor("OK", 3);
            SendCommand("");
            SendCommand("ATH0\r");
            WaitFor("OK", 3);
            return kDone;
        } else if (supported && fcf == kDcnAnswering) {
            m_log.Printf("\nDCN disconnect frame\n");
            SendCommand("");
            SendCommand("ATH0\r");
            WaitFor("OK", 2);
            return kDone;
        } else {
            m_log.Printf("\nUnsupported frame %x\n", fcf);
            if (FrameIsFinal()) {
                m_log.Printf("\nsending CRP\n");
                if (SendSimpleFrame(kCrpAnswering) == 0) return kCrpFailed;
            }
        }
    }
}

// Receives one page at the speed of the last DCS. The modem must be listening soon after our CFR
// or MCF, so the caller sends that first and comes straight here.
int CFaxSession::ReceivePageClass1() {
    const int code = PageCode(static_cast<int>(m_s.modulation));
    for (int attempt = 0;; ++attempt) {
        if (attempt == 3) return kTrainingFailed;
        SendCommand("AT+FRM=" + std::to_string(code) + "\r");
        m_log.Printf("\nsetting %d00 bps\n", Speed(static_cast<int>(m_s.modulation)));
        const int r = WaitResult();
        if (r == 1) break;
        if (r == -1) {
            WriteByte(CAN);
            WaitResult();
        }
        m_log.Printf("Resending last response .... \n\n");
        // No carrier came, so the sender may have missed our last frame. A null frame repeats it
        // (the CFR or MCF) before the next of three attempts.
        SendFrame(nullptr);
    }
    if (int r = ReceivePageData(PageMode::Class1); r != kDone) return r;
    // The modem reports the loss of the page carrier with this line; it has to be read before the
    // next AT+FRH=3, or it would be taken for the answer to that command.
    if (!WaitFor("NO CARRIER", 5)) return kNoOkAfterPage;
    return kDone;
}

}  // namespace fax
