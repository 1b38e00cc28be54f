// Error correction mode: page data in numbered HDLC frames, grouped in blocks
// of up to 256 frames; the receiver asks for the missing frames with PPR and
// the sender repeats only those.
#include "Class1Codes.h"
#include "fax/FaxSession.h"
#include "fax/PageScan.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace fax {

using namespace c1;

namespace {

// The return to control in file bit order.
const uint8_t kRtc2DFile[] = {0x00, 0x06, 0x00, 0x30, 0x01, 0x80, 0x0C, 0x00, 0x60, 0x03};
// Ten bytes, like the 2D table, so either one fits the 11 free bytes that EcmTransmit asks for.
// ReverseBits turns them on the way out together with the page data.
const uint8_t kRtc1DFile[] = {0x00, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01};

// Frame k sits in byte k / 8, lowest bit first: frame 10 is bit 2 of byte 1. A set bit means that
// the frame is still to be sent or still missing.
bool Bit(const uint8_t* map, int k) { return (map[k / 8] >> (k % 8)) & 1; }
void ClearBit(uint8_t* map, int k) { map[k / 8] = static_cast<uint8_t>(map[k / 8] & ~(1 << (k % 8))); }

// Expects the value with the bits of 0x11 already cleared, so MPS, 0x4F on the line, arrives as
// 0x4E. A value without a name gives just the line end.
const char* PostName(uint8_t post) {
    switch (post) {
        case 0x00: return "NUL\n";
        case 0x2E: return "EOP\n";
        case 0x4E: return "MPS\n";
        default: return "\n";
    }
}

}  // namespace

// One transmission of a block: every frame whose bit is set. `frames` is 0
// for a block's first transmission, which fixes it; repetitions send only
// frames of the block.
int CFaxSession::EcmTransmit(const FaxPageInfo& page, int frameSize, unsigned block, const uint8_t* map,
                             int& frames, bool& pageEnds) {
    // The map is all ones on a first transmission, so the page's data decides where the block
    // stops, and `frames` and `pageEnds` are set on the way. Repetitions leave both alone.
    const bool firstTransmission = frames == 0;
    // PageCode swaps in the short-training code, such as 146 for 145; a code like 96 has none and
    // stays.
    SendCommand("AT+FTH=" + std::to_string(PageCode(static_cast<int>(m_s.modulation))) + "\r");
    m_log.SetOn(false);
    bool first = true;
    std::vector<uint8_t> data;
    for (int k = 0; k < 256; ++k) {
        if (!Bit(map, k)) continue;
        // A PPR map covers 256 frames even when the block is shorter, so bits past its end are
        // ignored.
        if (!firstTransmission && k >= frames) break;
        // With 256-byte frames, frame 2 of block 1 starts at 256 * 258 = 66048. Working from the
        // frame number lets a repetition find its data without knowing what was sent before.
        const uint64_t pos = static_cast<uint64_t>(frameSize) * (block * 256ull + static_cast<unsigned>(k));
        data.clear();
        // A position at or past the end of the data leaves `data` empty: that frame carries just
        // the return to control, which did not fit in the one before.
        if (pos < page.stripByteCount) {
            if (!m_file.Seek(page.stripOffset + pos)) return kEcmSeekFailed;
            const size_t want = static_cast<size_t>(std::min<uint64_t>(frameSize, page.stripByteCount - pos));
            data.resize(want);
            if (m_file.Read(data.data(), want) != static_cast<long>(want)) return kReadFailed;
        }
        bool endsHere = false;
        if (pos + static_cast<uint64_t>(frameSize) >= page.stripByteCount) {
            // With 256-byte frames, 240 bytes leave 16 free, so the return to control is added and
            // the page ends here. With 250 bytes just 6 are free: the frame is filled with zeros
            // and one more follows, if need be in the next block. T.6 data gets no return to
            // control.
            if (frameSize - data.size() >= 11) {
                if (page.TwoD()) data.insert(data.end(), std::begin(kRtc2DFile), std::end(kRtc2DFile));
                else if (!page.T6()) data.insert(data.end(), std::begin(kRtc1DFile), std::end(kRtc1DFile));
                endsHere = true;
            } else {
                data.resize(static_cast<size_t>(frameSize), 0);  // the return to control goes in the next frame
            }
        }
        std::string line;
        // The CONNECT awaited here answers AT+FTH for the first frame and the DLE ETX of the
        // previous frame for later ones.
        if (!ReadLine(line, 64, 10)) return kEcmNoFrame;
        if (line.find("CONNECT") == std::string::npos) return kEcmFrameRefused;
        if (first) {
            // More than 200 ms pass between the first CONNECT and the first frame, while the modem
            // sends HDLC flags that let the receiver synchronise.
            const int64_t go = Now() + 201;
            while (Now() <= go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            first = false;
        }
        // Even the header needs DLE doubling, since the number of frame 16 is 0x10. Header bytes
        // go out as they are, while the data is turned from file bit order.
        const uint8_t head[4] = {0xFF, kNotFinal, kFcd, static_cast<uint8_t>(k)};
        for (uint8_t b : head) SendDataByte(b);
        for (uint8_t b : data) SendDataByte(ReverseBits(b));
        WriteByte(DLE);
        WriteByte(ETX);
        // Each step of the first transmission overwrites both values, so they end up describing
        // the last frame sent.
        if (firstTransmission) {
            frames = k + 1;
            pageEnds = endsHere;
        }
        if (endsHere) break;
    }
    // The modem's go-ahead for the next frame: after the last data frame, or
    // after AT+FTH when no frame of the block was missing. Taken here, each
    // RCP's own result follows it and the closing OK ends the transmission;
    // left unread, every later command would take the previous one's result.
    std::string ready;
    if (!ReadLine(ready, 64, 10)) return kEcmNoFrame;
    if (ready.find("CONNECT") == std::string::npos) return kEcmFrameRefused;
    // SendFrame leaves out its AT+FTH=3 for RCP, so these frames stay on the fast carrier that is
    // already up. They are sent three times so that losing one does not hide the end of the block.
    const Frame rcp = {2, kNotFinal, kRcp};
    for (int i = 0; i < 3; ++i)
        if (SendFrame(&rcp) != 1) return kEcmFrameRefused;
    WriteByte(DLE);
    WriteByte(ETX);
    if (WaitResult() != 1) return kEcmFrameRefused;
    return kDone;
}

// Sends PPS or EOR and waits for the answer, through any number of RNRs for
// at most 60 s.
int CFaxSession::EcmSendControl(uint8_t fcf, uint8_t post, unsigned page, unsigned block, int frames,
                                uint8_t& answer) {
    const bool pps = fcf == kPps;
    // The last field is the number of the last frame, not the count, so a full block of 256 fits
    // the byte as 255. Page and block numbers wrap at 256.
    const Frame f = {6, kFinal, fcf, post, static_cast<uint8_t>(page), static_cast<uint8_t>(block),
                     static_cast<uint8_t>(frames - 1)};
    if (SendFrame(&f) != 1) return pps ? (post == kEop ? kEopFailed : kMpsFailed) : kCtcEorFailed;
    SendCommand("AT+FRH=3\r");
    if (!ReceiveFrame()) return pps ? kNoFrame : kCtcEorFailed;
    const int64_t start = Now();
    bool told = false;
    // Each RNR is answered with RR, which asks again whether the receiver is ready. The limit is
    // checked before each RR and counts from the first answer.
    while (FrameByte(2) == kRnr) {
        if (!told) m_log.Printf("\nRNR receiver not ready\n");
        told = true;
        if (Now() - start > 60000) return kReceiverNotReady;
        if (SendSimpleFrame(kRr) != 1) return kRrFailed;
        SendCommand("AT+FRH=3\r");
        if (!ReceiveFrame()) return kRrNoAnswer;
    }
    answer = FrameByte(2);
    return kDone;
}

int CFaxSession::SendEcm(int frameSize) {
    if (m_page.stripOffset == 0) return kDone;
    for (;;) {
        m_log.Printf("\nSending page %u", m_confirmed);
        // ReadAhead below replaces m_page with the next page, and repetitions still need the
        // position and size of this one.
        const FaxPageInfo page = m_page;
        uint8_t map[32];
        std::memset(map, 0xFF, sizeof map);
        int ppr = 0, frames = 0;
        unsigned block = 0;
        bool pageEnds = false;
        ReadAhead();
        const bool more = m_page.stripOffset != 0;
        // Both lambdas read pageEnds when called, so after EcmTransmit they give NUL for a block
        // inside the page and MPS or EOP for its last block.
        auto postByte = [&]() -> uint8_t { return pageEnds ? (more ? kMps : kEop) : 0x00; };
        auto postText = [&] { return pageEnds ? (more ? "MPS" : "EOP") : "NULL"; };
        bool nextPage = false;
        while (!nextPage) {
            m_log.Printf("\nSending block %u : ", block);
            if (int r = EcmTransmit(page, frameSize, block, map, frames, pageEnds); r != kDone) return r;
            // AT+FTS=8 keeps 80 ms of silence between the fast carrier and the V.21 control frame.
            SendCommand("AT+FTS=8\r");
            if (!WaitFor("OK", 3)) return kSilenceFailed;
            // EcmTransmit switched the log off; it comes back here as the verbose setting says.
            m_log.SetOn(m_s.verbose != 0);
            m_log.Printf("\nBlock %u now sent\n", block);
            m_log.Printf("\nsending PPS-%s\n", postText());
            uint8_t answer = 0;
            if (int r = EcmSendControl(kPps, postByte(), m_confirmed, block, frames, answer); r != kDone) return r;

            bool blockDone = false;
            if (answer == kDcnAnswering) {
                m_log.Printf("\nDCN disconnect frame\n");
                return kRemoteDcn;
            } else if (answer == kPin) {
                return PageRejected("\nPIN : page not confirmed\n") ? kRenegotiate : kNoFinalConfirm;
            } else if (answer == kPip) {
                m_log.Printf("\nPIP message confirmation\n");
                // PIP confirms the page, so it is counted before the return to the caller, which
                // has to renegotiate if another page is waiting.
                ++m_confirmed;
                m_rejections = 0;
                return more ? kRenegotiate : kDone;
            } else if (answer == kPpr) {
                // The receiver's 32 bytes use the same bit order as Bit, so they serve directly as
                // the next map. As `frames` is not 0 by now, the next pass repeats just those
                // frames.
                for (int i = 0; i < 32; ++i) map[i] = Fif(static_cast<size_t>(i));
                if (++ppr < 4) {
                    m_log.Printf("\nPPR error notification - resending block\n");
                    continue;
                }
                // T.6 codes each line against the one above, so a lost block would spoil the rest
                // of the page: the block is kept and tried at a lower speed. T.4 pages can recover
                // at a later line, so their block is given up with EOR.
                if (page.T6()) {
                    m_log.Printf("\nFourth PPR - sending CTC and changing speed\n");
                    // From 145 the step goes to 121, and CTC carries the rate field 0x28. At 24
                    // there is no step left, and sending ends.
                    const int lower = StepDown(static_cast<int>(m_s.modulation));
                    if (lower == 0) return kNoLowerSpeed;
                    m_s.modulation = static_cast<uint32_t>(lower);
                    const Frame ctc = {4, kFinal, kCtc, 0x00, RateField(lower)};
                    if (SendFrame(&ctc) != 1) return kCtcEorFailed;
                    SendCommand("AT+FRH=3\r");
                    if (!ReceiveFrame() || FrameByte(2) != kCtr) return kCtcEorFailed;
                    m_log.Printf("\nCTR response - Continuing to correct\n");
                    // The map stays as the PPR set it, so the missing frames go out at the new
                    // speed with a fresh count of four.
                    ppr = 0;
                    continue;
                }
                m_log.Printf("\nFourth PPR error notification - abandoning block\n");
                m_log.Printf("\nsending EOR-%s\n", postText());
                if (int r = EcmSendControl(kEor, postByte(), m_confirmed, block, frames, answer); r != kDone)
                    return r == kNoFrame ? kCtcEorFailed : r;
                if (answer == kDcnAnswering) {
                    m_log.Printf("\nDCN disconnect frame\n");
                    return kRemoteDcn;
                }
                if (answer == kPin) return PageRejected("\nPIN : page not confirmed\n") ? kRenegotiate : kNoFinalConfirm;
                if (answer != kErr) return kCtcEorFailed;
                m_log.Printf("\nERR response - End of retransmission\n");
                blockDone = true;
            } else {
                if (answer == kMcf) m_log.Printf("\nMCF message confirmation\n");
                blockDone = true;
            }
            if (blockDone) {
                if (pageEnds) {
                    nextPage = true;
                } else {
                    // Setting `frames` back to 0 marks the next pass as a first transmission,
                    // which the full map requires.
                    std::memset(map, 0xFF, sizeof map);
                    ppr = 0;
                    frames = 0;
                    ++block;
                }
            }
        }
        ++m_confirmed;
        m_rejections = 0;
        if (!more) return kDone;
    }
}

int CFaxSession::EcmReceiveBlock(int frameSize, unsigned block, uint8_t* missing, size_t& lastSize) {
    // ReceiveFrame sends the last frame again when it hears nothing. Clearing the copy keeps it
    // from repeating the answer to an earlier block while waiting for this block's PPS.
    m_lastFrame.clear();
    m_log.Printf("\nReceiving block %u : ", block);
    const std::string hdlc = "AT+FRH=" + std::to_string(PageCode(static_cast<int>(m_s.modulation))) + "\r";
    SendCommand(hdlc);
    m_log.SetOn(false);
    int64_t deadline = Now() + 6000;
    int failed = 0;
    std::vector<uint8_t> f;
    std::string line;
    for (;;) {
        // Failures add up across timeouts, unexpected answers and broken-off frames; a frame read
        // to its end sets the count back.
        if (failed >= 3) return kEcmNoFrame;
        const int n = ReadLine(line, 64, 3);
        if (n && line.find("+FCERROR") != std::string::npos) return kDone;  // the sender is back on V.21
        if (n && line.find("CONNECT") != std::string::npos) {
            // The four header bytes stay as received, and the rest is turned into file bit order.
            if (!ReadFrameBytes(f, 4096, 6000, true)) {
                WriteByte(CAN);
                deadline = Now() + 6000;
                SendCommand(hdlc);
                ++failed;
                continue;
            }
            failed = 0;
            deadline = Now() + 6000;
            // A frame without a good result is dropped. Its bit stays set in `missing`, so the
            // next PPR asks for it.
            if (WaitResult() != 1) {
                SendCommand(hdlc);
                ++failed;
                continue;
            }
            const uint8_t fcf = f.size() > 2 ? f[2] : 0;
            if (fcf == kRcp) return kDone;
            // The modem is told to listen again before the frame is stored, so the file write does
            // not delay the next reception.
            SendCommand(hdlc);
            if (fcf == kFcd && f.size() >= 4) {
                // The data: after the frame number, less the two bytes of the frame check.
                const size_t size = f.size() >= 6 ? f.size() - 6 : 0;
                // A frame longer than agreed would run into its neighbour: it counts as not received.
                if (size > static_cast<size_t>(frameSize)) continue;
                const int k = f[3];
                // Each frame is written at the place its number gives, so a repeated frame fills
                // its own gap and order of arrival does not matter.
                const uint64_t at = m_writer.dataStart + static_cast<uint64_t>(frameSize) * (block * 256ull + k);
                if (!m_file.Seek(at) || !m_file.Write(f.data() + 4, size)) return kEcmWriteFailed;
                ClearBit(missing, k);
                lastSize = size;
            }
            continue;
        }
        // After silence the receive command is still pending; CAN ends it before a new one is
        // sent.
        if (n == 0) WriteByte(CAN);
        if (Now() > deadline) return kEcmBlockOverrun;
        SendCommand(hdlc);
        ++failed;
    }
}

// Finds the page height by decoding the stored data from dataStart to the end of the file. Returns
// 0 when there is no data or it cannot be read in full.
uint32_t CFaxSession::CountReceivedLines() {
    const uint64_t end = m_file.Size();
    if (end <= m_writer.dataStart) return 0;
    std::vector<uint8_t> data(static_cast<size_t>(end - m_writer.dataStart));
    if (!m_file.Seek(m_writer.dataStart) || m_file.Read(data.data(), data.size()) != static_cast<long>(data.size()))
        return 0;
    const TiffPageTemplate& t = m_writer.page;
    return t.compression == 4 ? CountT6Lines(data.data(), data.size(), 1728)
                              : CountT4Lines(data.data(), data.size(), t.t4Options == 1);
}

int CFaxSession::ReceiveEcm(int frameSize) {
    unsigned page = 0;
    for (;;) {
        m_log.Printf("\nWaiting for page %u", page);
        unsigned block = 0;
        uint8_t post = 0;
        for (;;) {
            uint8_t missing[32];
            // Every frame starts as missing. The map outlives the repetitions of a block, so each
            // pass has fewer frames to bring.
            std::memset(missing, 0xFF, sizeof missing);
            size_t lastSize = 0;
            int ppr = 0;
            for (;;) {
                const int r = EcmReceiveBlock(frameSize, block, missing, lastSize);
                m_log.SetOn(m_s.verbose != 0);
                if (r != kDone) return r;
                const int64_t start = Now();
                bool got = false;
                while (!got && Now() - start < 5000) {
                    m_log.Printf("\nAwaiting PPS frame for block %u : ", block);
                    SendCommand("AT+FRH=3\r");
                    got = ReceiveFrame() == 1;
                }
                if (!got) return kNoFrame;
                // The lowest bit of the code depends on which side sends, so it is masked on both
                // sides of the comparisons.
                const uint8_t fcf = FrameByte(2) & 0xFE;
                post = Fif(0);
                if (post & 0x10) m_log.Printf("\nPRI-Q bit set");
                // Clears the PRI-Q bit and the lowest bit, so 0x4F and 0x5F both become 0x4E.
                post &= static_cast<uint8_t>(~0x11);
                if (fcf != (kPps & 0xFE)) continue;
                m_log.Printf("\nReceived PPS-%s", PostName(post));
                if (Fif(2) != static_cast<uint8_t>(block)) return kPpsOtherBlock;
                // With a last frame number of 99, bits 100 to 255 are cleared and frames 0 to 99
                // must all have arrived for an MCF.
                const int last = Fif(3);
                // Only frames of the block can be missing.
                for (int k = last + 1; k < 256; ++k) ClearBit(missing, k);
                bool all = true;
                for (int k = 0; k <= last; ++k) all = all && !Bit(missing, k);
                if (all) {
                    m_log.Printf("\nsending MCF\n");
                    if (SendSimpleFrame(kMcf) == 0) return kMcfFailed;
                    break;
                }
                m_log.Printf("\nsending PPR\n");
                Frame ppr34(35);
                // The length counts the control byte, the code and the 32 map bytes; SendFrame
                // adds the leading 0xFF itself. The 35 bytes also fit the copy it keeps for
                // sending again.
                ppr34[0] = 34;
                ppr34[1] = kFinal;
                ppr34[2] = kPpr;
                std::copy(missing, missing + 32, ppr34.begin() + 3);
                if (SendFrame(&ppr34) == 0) return kMcfFailed;
                if (++ppr < 4) continue;
                // After the fourth PPR the sender changes speed (CTC) or gives the block up (EOR).
                SendCommand("AT+FRH=3\r");
                if (!ReceiveFrame()) return kNoFrame;
                const uint8_t next = FrameByte(2) & 0xFE;
                if (next == (kCtc & 0xFE)) {
                    // The second information byte carries the rate, as in the CTC that SendEcm
                    // builds: 0x28 gives 121, and EcmReceiveBlock then listens with 122.
                    m_s.modulation = static_cast<uint32_t>(CodeOfRate(Fif(1)));
                    m_log.Printf("\nsending CTR\n");
                    if (SendSimpleFrame(kCtr) == 0) return kMcfFailed;
                    ppr = 0;
                    continue;
                }
                if (next == (kEor & 0xFE)) {
                    // EOR repeats what follows the block. The block is accepted with its gaps, and
                    // ERR lets the sender go on.
                    post = static_cast<uint8_t>(Fif(0) & ~0x11);
                    m_log.Printf("\nReceived EOR-%s", PostName(post));
                    m_log.Printf("\nsending ERR\n");
                    if (SendSimpleFrame(kErr) == 0) return kMcfFailed;
                    break;
                }
            }
            if (post == 0x00) {
                // A block inside a page is made of full frames, so a shorter one here means that
                // the data does not line up with the next block.
                if (lastSize != static_cast<size_t>(frameSize)) return kEcmBlockOverrun;
                ++block;
                continue;
            }
            if (post == 0x2E || post == 0x4E || post == 0x8E) break;
        }
        // The height must be known before WriteTiffPage writes the page's entry.
        m_writer.page.imageLength = CountReceivedLines();
        if (WriteTiffPage(m_file, m_writer) == 0) return kWriteFailed;
        // 0x8E ends the page and hands control back for a new negotiation, 0x2E ends the document,
        // and 0x4E goes on to the next page.
        if (post == 0x8E) return kRenegotiate;
        if (post == 0x2E) return kDone;
        ++page;
    }
}

}  // namespace fax
