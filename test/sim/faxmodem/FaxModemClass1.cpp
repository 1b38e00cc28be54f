// Service class 1 of the simulated modem: it only carries frames and data.
// HDLC frames and high-speed data go on the line as whole transmissions; the
// far end takes them when its engine asks for that carrier.
#include "FaxModemSim.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace faxsim {

namespace {

constexpr uint8_t DLE = 0x10, ETX = 0x03;
constexpr int kCarrierWaitMs = 20000;

// Long and short training of one modulation are the same carrier.
int Carrier(int code) {
    // Codes 73 and 74 both give 73, so +FRM=74 accepts a transmission sent with code 73. A code
    // not listed, such as 96, matches only itself.
    switch (code) {
        case 74: return 73;
        case 98: return 97;
        case 122: return 121;
        case 146: return 145;
        default: return code;
    }
}

// The HDLC frame check (CRC-16 of X.25), low byte first.
void AppendFcs(std::vector<uint8_t>& out, const std::vector<uint8_t>& frame) {
    // Bits go low end first, hence the shifts to the right and the reflected polynomial 0x8408.
    // The ASCII digits 123456789 give 0x906E, which is appended as 6E 90.
    uint16_t crc = 0xFFFF;
    for (uint8_t b : frame) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1);
    }
    crc = static_cast<uint16_t>(~crc);
    out.push_back(static_cast<uint8_t>(crc));
    out.push_back(static_cast<uint8_t>(crc >> 8));
}

// Doubles DLE so that a data byte 0x10 followed by 0x03 can't be taken for the DLE ETX that ends a
// block.
void Stuff(std::vector<uint8_t>& out, uint8_t b) {
    out.push_back(b);
    if (b == DLE) out.push_back(DLE);
}

}  // namespace

// Returns true when the command is handled. `final` is left as it came if the caller is still to
// send the result, and emptied if the method called here sends its own.
bool FaxModemSim::Class1Command(const std::string& up, const std::string& arg, std::string& final) {
    auto is = [&](const char* name) { return up.rfind(name, 0) == 0; };
    const int code = std::atoi(arg.c_str());
    if (is("+FTM") || is("+FRM") || is("+FTH") || is("+FRH")) {
        if (arg == "?") {
            Respond(is("+FTH") || is("+FRH") ? m_o.hdlcSpeeds : m_o.speeds);
            return true;
        }
        final.clear();
        if (is("+FTM")) DataTransmit(code);
        else if (is("+FRM")) DataReceive(code);
        else if (is("+FTH")) {
            Respond("CONNECT");
            HdlcTransmit(code);
        } else {
            HdlcReceive(code);
        }
        return true;
    }
    // Accepted without any waiting; the caller answers with its usual result.
    return is("+FTS") || is("+FRS");
}

void FaxModemSim::Dial1() {
    m_line.Send(Other(), Station(LineMsg::Ring));
    LineMsg m;
    if (!m_line.Receive(m_end, m, kCarrierWaitMs) || m.kind != LineMsg::Hdlc || m.frames.empty()) {
        Final(m.kind == LineMsg::Hangup ? "NO CARRIER" : "NO ANSWER");
        return;
    }
    m_inCall = true;
    m_rxFrames = std::move(m.frames);
    // The first transmission counts as code 3, so a following +FRH=3 gets its remaining frames
    // from m_rxFrames.
    m_rxCode = 3;
    Respond("CONNECT");
    DeliverFrame();
}

// The answering side transmits first: after CONNECT the engine's frames go out with code 3, which
// is what Dial1 at the far end waits for.
void FaxModemSim::Answer1() {
    if (!TakeCall()) return;
    m_inCall = true;
    Respond("CONNECT");
    HdlcTransmit(3);
}

// Frames from the engine until a final frame or an empty one ends the transmission.
void FaxModemSim::HdlcTransmit(int code) {
    LineMsg burst(LineMsg::Hdlc);
    burst.code = code;
    for (;;) {
        LineFrame f;
        bool dle = false, ended = false;
        uint8_t b;
        // The 10 seconds apply to each byte, not to the whole frame.
        while (ReadDte(b, 10000)) {
            if (dle) {
                dle = false;
                if (b == ETX) {
                    ended = true;
                    break;
                }
                if (b == DLE) f.bytes.push_back(DLE);
            } else if (b == DLE) {
                dle = true;
            } else {
                f.bytes.push_back(b);
            }
        }
        // The unfinished frame is dropped, but the frames completed before it still go on the line
        // below.
        if (!ended) {
            Final("ERROR");
            break;
        }
        if (f.bytes.empty()) {
            Final("OK");
            break;
        }
        // Bit 0x10 of the second byte marks the last frame: 0x13 has it and ends the transmission,
        // 0x03 doesn't and brings another CONNECT.
        const bool final = f.bytes.size() > 1 && (f.bytes[1] & 0x10);
        burst.frames.push_back(std::move(f));
        if (final) {
            Final("OK");
            break;
        }
        Respond("CONNECT");
    }
    if (!burst.frames.empty()) m_line.Send(Other(), std::move(burst));
}

// Hands over one frame and removes it; the others wait for further +FRH commands. m_rxFrames must
// not be empty here.
void FaxModemSim::DeliverFrame() {
    LineFrame f = std::move(m_rxFrames.front());
    m_rxFrames.erase(m_rxFrames.begin());
    std::vector<uint8_t> out;
    for (uint8_t b : f.bytes) Stuff(out, b);
    std::vector<uint8_t> fcs;
    AppendFcs(fcs, f.bytes);
    // The check bytes can be 0x10 too, so they are stuffed like the frame.
    for (uint8_t b : fcs) Stuff(out, b);
    out.push_back(DLE);
    out.push_back(ETX);
    m_pty.Write(out.data(), out.size());
    Final(f.good ? "OK" : "ERROR");
}

// Returns true with the transmission in `m`. On false the result has already been sent, except
// when the modem is being stopped, so callers just return.
bool FaxModemSim::AwaitCarrier(LineMsg::Kind kind, int code, LineMsg& m) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCarrierWaitMs);
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        // Any character from the engine stops the wait.
        if (m_pty.ReadByte(0) >= 0) {
            Final("OK");
            return false;
        }
        LineMsg::Kind next;
        if (!m_line.Peek(m_end, next)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (next == LineMsg::Hangup) {
            m_line.Receive(m_end, m, 0);
            m_inCall = false;
            Final("NO CARRIER");
            return false;
        }
        if (next != LineMsg::Hdlc && next != LineMsg::Data) {
            m_line.Receive(m_end, m, 0);  // nothing a class 1 modem hears
            continue;
        }
        // Another carrier than the one asked for: the engine is told, the
        // transmission waits for the command that matches it.
        LineMsg peek;
        // Peek tells only the kind, so the message has to be taken off the line to see its code.
        m_line.Receive(m_end, peek, 0);
        if (peek.kind != kind || Carrier(peek.code) != Carrier(code)) {
            // It goes back to the front, ahead of later messages, to keep the order of the
            // transmissions.
            m_line.PushFront(m_end, std::move(peek));
            Final("+FCERROR");
            return false;
        }
        m = std::move(peek);
        return true;
    }
    if (!m_stop) Final("NO CARRIER");
    return false;
}

void FaxModemSim::HdlcReceive(int code) {
    // Frames left over from the last transmission are served without touching the line.
    if (!m_rxFrames.empty() && Carrier(m_rxCode) == Carrier(code)) {
        Respond("CONNECT");
        DeliverFrame();
        return;
    }
    // Another carrier was asked for, so the leftover frames are given up.
    m_rxFrames.clear();
    LineMsg m;
    if (!AwaitCarrier(LineMsg::Hdlc, code, m)) return;
    m_rxFrames = std::move(m.frames);
    m_rxCode = m.code;
    // DeliverFrame takes the front frame, so an empty transmission has to end here.
    if (m_rxFrames.empty()) {
        Final("ERROR");
        return;
    }
    Respond("CONNECT");
    DeliverFrame();
}

void FaxModemSim::DataTransmit(int code) {
    Respond("CONNECT");
    std::vector<uint8_t> raw, data;
    bool dle = false, ended = false;
    uint8_t b;
    while (ReadDte(b, 10000)) {
        raw.push_back(b);
        if (dle) {
            dle = false;
            if (b == ETX) {
                ended = true;
                break;
            }
            if (b == DLE) data.push_back(DLE);
        } else if (b == DLE) {
            dle = true;
        } else {
            data.push_back(b);
        }
    }
    // The block is kept as the engine sent it, with doubled DLEs and the terminator; the line gets
    // the unstuffed bytes.
    Record(std::move(raw));
    LineMsg burst(LineMsg::Data);
    burst.code = code;
    burst.bytes = std::move(data);
    // Sent even after a time-out, with whatever had come; the engine then reads ERROR.
    m_line.Send(Other(), std::move(burst));
    Final(ended ? "OK" : "ERROR");
}

void FaxModemSim::DataReceive(int code) {
    m_rxFrames.clear();
    LineMsg m;
    if (!AwaitCarrier(LineMsg::Data, code, m)) return;
    Respond("CONNECT");
    std::vector<uint8_t> out;
    out.reserve(m.bytes.size() + 16);
    for (uint8_t b : m.bytes) Stuff(out, b);
    out.push_back(DLE);
    out.push_back(ETX);
    m_pty.Write(out.data(), out.size());
    // The regular end of received data: the carrier drops after the last byte, so this is no
    // failure.
    Final("NO CARRIER");
}

}  // namespace faxsim
