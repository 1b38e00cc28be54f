// Class 1 frame layer: HDLC control frames on the V.21 channel, the starting
// speed, and the identity and capability frames.
#include "Class1Codes.h"
#include "fax/FaxSession.h"
#include "fax/PageScan.h"

#include <algorithm>
#include <string>

namespace fax {

using namespace c1;

namespace {

// Whether the frame ends with its own frame check (CRC-16 of X.25, low byte
// first), as modems that pass it on deliver it.
bool EndsWithFcs(const std::vector<uint8_t>& f) {
    if (f.size() < 5) return false;
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i + 2 < f.size(); ++i) {
        crc ^= f[i];
        for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1);
    }
    crc = static_cast<uint16_t>(~crc);
    return f[f.size() - 2] == (crc & 0xFF) && f[f.size() - 1] == (crc >> 8);
}

}  // namespace

int CFaxSession::StartingSpeed(bool calling) {
    auto best = [&](const char* query) {
        std::string line;
        SendCommand(query);
        ReadLine(line, 64, 2);
        LogLine(line);
        WaitFor("OK", 1);
        if (line.find("24") == std::string::npos) return 0;
        int code = 24;
        if (m_s.connectSpeed > 2400 && line.find("48") != std::string::npos) code = 48;
        if (m_s.connectSpeed > 4800 && line.find("96") != std::string::npos) code = 96;
        if (m_s.connectSpeed > 9600 && line.find("145") != std::string::npos) code = 145;
        return code;
    };
    const int code = best(calling ? "AT+FTM=?\r" : "AT+FRM=?\r");
    if (code == 0) return kNoClass1Speeds;
    m_s.modulation = static_cast<uint32_t>(code);
    // Error correction frames go at the data speed: a modem whose HDLC list
    // differs cannot carry them.
    m_ecm = m_s.errorCorrection != 0;
    if (m_ecm && best(calling ? "AT+FTH=?\r" : "AT+FRH=?\r") != code) m_ecm = false;
    return kDone;
}

CFaxSession::Frame CFaxSession::IdentityFrame(uint8_t fcf) const {
    std::string id;
    for (char c : m_s.localId)
        if (c >= 0x20 && c <= 0x7E && id.size() < kMaxLocalId) id.push_back(c);
    // Spaces for what the identity falls short of 20, then its characters last first.
    Frame f(23, ' ');
    f[0] = 22;
    f[1] = kNotFinal;
    f[2] = fcf;
    std::copy(id.rbegin(), id.rend(), f.end() - static_cast<long>(id.size()));
    return f;
}

CFaxSession::Frame CFaxSession::DisFrame() const {
    uint8_t rates = 0x00;
    switch (m_s.modulation) {
        case 48: rates = 0x08; break;
        case 96: rates = 0x0C; break;
        case 145: rates = 0x2C; break;
        default: break;
    }
    const uint8_t byte2 = static_cast<uint8_t>(0x42 | (m_s.twoD ? 0x80 : 0x00) | rates);
    if (m_ecm) return {6, kFinal, kDis, 0x00, byte2, 0xF8, 0x44};
    return {5, kFinal, kDis, 0x00, byte2, 0x78};
}

int CFaxSession::SendSimpleFrame(uint8_t fcf) {
    const Frame f = {2, kFinal, fcf};
    return SendFrame(&f);
}

int CFaxSession::SendFrame(const Frame* frame) {
    if (frame) {
        // The copy kept for sending again holds the length byte and up to 35 bytes.
        m_lastFrame.assign(frame->begin(), frame->begin() + std::min<size_t>(frame->size(), 36));
        if (!m_lastFrame.empty() && m_lastFrame[0] == 0) m_lastFrame.clear();
    }
    const Frame& f = m_lastFrame;
    if (f.size() < 3 || f[0] < 2) return 0;
    const size_t n = std::min<size_t>(f[0], f.size() - 1);
    const uint8_t fcf = f[2];
    static const uint8_t kSkip[] = {0x40, 0x41, 0x80, 0x81, 0x82, 0x83};
    const bool skip = frame && std::find(std::begin(kSkip), std::end(kSkip), fcf) != std::end(kSkip);
    if ((fcf & 0xFE) != kRcp && !skip) {
        SendCommand("AT+FTH=3\r");
        if (WaitResult() != 1) return 0;
    }
    WriteByte(0xFF);
    m_log.Printf("%x ", 0xFF);
    for (size_t i = 1; i <= n; ++i) {
        WriteByte(f[i]);
        if (f[i] == DLE) WriteByte(DLE);
        m_log.Printf("%x ", f[i]);
    }
    m_log.Printf("\n");
    WriteByte(DLE);
    WriteByte(ETX);
    return WaitResult();
}

bool CFaxSession::ReadFrameBytes(std::vector<uint8_t>& out, size_t limit, int64_t waitMs, bool reverseAfter4) {
    out.clear();
    const int64_t deadline = Now() + waitMs;
    bool afterDle = false;
    for (;;) {
        if (!WaitInputUntil(deadline)) return false;
        uint8_t b = ReadByte();
        if (afterDle) {
            afterDle = false;
            if (b == ETX) return true;
            if (b != DLE) continue;  // an unknown escape is dropped with its DLE
        } else if (b == DLE) {
            afterDle = true;
            continue;
        }
        if (out.size() < limit) out.push_back(reverseAfter4 && out.size() >= 4 ? ReverseBits(b) : b);
    }
}

int CFaxSession::ReceiveFrame() {
    m_log.Printf("\nWaiting for frame\n\n");
    bool timedOut = false, failed = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) m_s.resultTimeout = 3;
        if (timedOut) {
            WriteByte(CAN);
            m_log.Printf("Frame timed out\n\n");
            if (WaitResult() == -1) continue;  // this attempt is spent on the cancel
        }
        if (failed) {
            m_log.Printf(SendFrame(nullptr) != 0 ? "Frame has been resent\n\n" : "Cannot resend frame\n\n");
            SendCommand("AT+FRH=3\r");
        }
        timedOut = false;
        failed = true;
        if (m_callJustAnswered) {
            m_callJustAnswered = false;
        } else {
            const int r = WaitResult();
            if (r != 1) {
                timedOut = r == -1;
                continue;
            }
        }
        const bool complete = ReadFrameBytes(m_frame, 64, 3000, false);
        m_frameLength = m_frame.size() - (EndsWithFcs(m_frame) ? 2 : 0);
        for (uint8_t b : m_frame) m_log.Printf("%x ", b);
        m_log.Printf("\n");
        if (!complete) {
            timedOut = true;
            continue;
        }
        if ((FrameByte(2) & 0xFE) == kCrpAnswering) {
            m_log.Printf("\nCRP command repeat frame\n");
            timedOut = true;
            continue;
        }
        if (WaitResult() == 1) return 1;
    }
    return 0;
}

void CFaxSession::LogIdentity() {
    // Characters 20 down to 1 of the identity, as far as they came.
    std::string id;
    for (size_t i = 20; i >= 1; --i)
        if (2 + i < m_frameLength) id.push_back(static_cast<char>(m_frame[2 + i]));
    m_log.Printf("Remote fax ID is %s\n", id.c_str());
}

}  // namespace fax
