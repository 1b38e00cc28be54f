/*
 * Imitates power meters of many types, each described by a table entry that gives its family,
 * address, command and reply length. OnByte is the way in: it handles the address handshake where
 * the type has one, collects a request, compares it with the expected one and acknowledges it if
 * the family does so. Reply then builds the answer from the set values in the type's own layout,
 * and SendReply writes it. Faults are applied at each of these stages, so a test can break the
 * handshake, the acknowledgement or the reply separately.
 */
#include "MeterSim.h"

#include <cstring>
#include <stdexcept>

namespace sim {
namespace {

// Bounds are checked by at(), so text that does not fit the reply throws instead of writing past
// its end.
void Put(std::vector<uint8_t>& r, size_t at, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) r.at(at + i) = static_cast<uint8_t>(s[i]);
}

// Going through at(at + 3) checks the last of the four bytes, and thereby all of them, before
// MeterFloat gets a bare pointer to the first.
void PutFloat(std::vector<uint8_t>& r, size_t at, float v) { MeterFloat(v, &r.at(at + 3) - 3); }

// Most significant byte first: 50.0f is 0x42480000 and is stored as 42 48 00 00.
void PutBigEndian(std::vector<uint8_t>& r, size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) r.at(at + i) = static_cast<uint8_t>(u >> (24 - 8 * i));
}

// The reverse order: 50.0f is stored as 00 00 48 42.
void PutLittleEndian(std::vector<uint8_t>& r, size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) r.at(at + i) = static_cast<uint8_t>(u >> (8 * i));
}

std::string Digits(double v, int width) {  // integer text with leading zeros
    return Fixed(v, width, 0, '0');
}

}  // namespace

MeterSim::MeterSim(const char* type, MeterValues v, Fault fault) : m_type(FindType(type)), m_v(v), m_fault(fault) {
    // The other methods use m_type without a check, so an unknown type name has to stop here,
    // before Start.
    if (!m_type) throw std::invalid_argument(type);
    Start();
}

MeterSim::~MeterSim() { Stop(); }

std::vector<uint8_t> MeterSim::LastFrame() const {
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return m_lastFrame;
}

// Picks the layout by type name, since types of one family put the same values at different
// offsets. Bytes no layout fills stay 0, and a name without a layout gives a reply of zeros only.
std::vector<uint8_t> MeterSim::BlockReply() const {
    const std::string name = m_type->name;
    std::vector<uint8_t> r(static_cast<size_t>(m_type->length), 0);
    const MeterValues& v = m_v;
    if (name == "QW9811/10" || name == "QW2010/S" || name == "QW9805/02") {
        PutFloat(r, 0, v.U), PutFloat(r, 4, v.I), PutFloat(r, 8, v.PF), PutFloat(r, 16, v.P);
        // Offset 12 holds a number that is none of the set values, so a reader that is one field
        // off shows 999 instead of the power at 16.
        PutFloat(r, 12, 999.0f);
    } else if (name == "QW110") {
        PutFloat(r, 0, v.U), PutFloat(r, 4, v.I), PutFloat(r, 8, v.P), PutFloat(r, 12, v.PF);
    } else if (name == "QW9830/30A") {
        PutFloat(r, 13, v.U), PutFloat(r, 29, v.I), PutFloat(r, 45, v.P), PutFloat(r, 61, v.PF);
        // The extra values x1 to x4 sit four bytes before U, I, P and PF here; on the QW9832 they
        // follow them.
        PutFloat(r, 9, v.x1), PutFloat(r, 25, v.x2), PutFloat(r, 41, v.x3), PutFloat(r, 57, v.x4);
    } else if (name == "QW9832") {
        PutFloat(r, 0, v.U), PutFloat(r, 8, v.I), PutFloat(r, 16, v.P), PutFloat(r, 24, v.PF);
        PutFloat(r, 4, v.x1), PutFloat(r, 12, v.x2), PutFloat(r, 20, v.x3), PutFloat(r, 28, v.x4);
    } else if (name == "QW9810A") {
        PutFloat(r, 1, v.U), PutFloat(r, 5, v.I), PutFloat(r, 13, v.PF), PutFloat(r, 21, v.P);
    } else if (name == "ZJ5010") {
        // A negative current gives up one decimal for its sign: -0.452 and 0.4520 both take six
        // characters.
        Put(r, 0, Fixed(v.U, 6, 3) + "," + Fixed(v.I, 6, v.I < 0 ? 3 : 4) + " ");
    } else if (name == "QW9805(NEW)" || name == "QW9805(9BITS)") {
        // With kiloPower set, 1500 W goes out as 1.5 with the unit kW. In the other case a space
        // stands for the "k", which keeps the W in its column.
        std::string p = kiloPower ? Fixed(v.P / 1000.0, 6, 4) : Fixed(v.P, 6, 3);
        Put(r, 0, Fixed(v.U, 6, 3) + "V" + Fixed(v.I, 6, 4) + "A" + Fixed(v.PF, 6, 4) + "       P" + p +
                      (kiloPower ? "k" : " ") + "W");
    } else if (name == "QW9822") {
        // With milliCurrent set, 0.25 A is sent as 250.0 followed by "m". Both forms end in one
        // letter before the shared "A P=", so the power text does not shift.
        std::string cur = milliCurrent ? Fixed(v.I * 1000.0, 5, 1) + "m" : Fixed(v.I, 5, 3) + "A";
        Put(r, 0, "U=" + Fixed(v.U, 5, 2) + "V I=" + cur + "A P=" + Fixed(v.P, 5, 3) + "W  ENDPF=" +
                      Fixed(v.PF, 4, 2) + "  ");
    }
    return r;
}

// Builds the frame: two opening braces, a header with the data length, the data with its braces
// escaped, a zero byte and two closing braces.
std::vector<uint8_t> MeterSim::FramedReply() const {
    const size_t length = 24;
    std::vector<uint8_t> data(length, 0);
    PutLittleEndian(data, 0, m_v.U);
    PutLittleEndian(data, 4, m_v.I);
    PutLittleEndian(data, 8, m_v.PF);
    PutLittleEndian(data, 16, m_v.P);
    // Puts braces and a literal 0x80 into bytes the four values leave free (12 to 15 and 20). The
    // 0x80 at 15 follows a brace, so it is sent as { 80 80 and a reader must drop just one of the
    // two.
    if (stuffData) {
        data[12] = '{', data[13] = '}', data[14] = '{', data[15] = 0x80;
        data[20] = '}';
    }
    // A wrong check byte spoils the header's 0x18; a wrong length declares one
    // data byte fewer than follow, so the closing braces are not where it says.
    const uint8_t declared = static_cast<uint8_t>(m_fault == Fault::WrongLength ? length - 1 : length);
    std::vector<uint8_t> r = {'{', '{', 0x39, 0xEE, static_cast<uint8_t>(m_fault == Fault::BadCheck ? 0x19 : 0x18), 0,
                              declared};
    // A 0x80 after each brace keeps two braces in a row out of the data, so a closing pair is
    // unambiguous. The declared length counts the 24 bytes before this stuffing, not what is sent.
    for (uint8_t b : data) {
        r.push_back(b);
        if (b == '{' || b == '}') r.push_back(0x80);
    }
    if (m_fault == Fault::NoEnd) {
        r.insert(r.end(), 70000, 'A');  // a runaway reply that never closes
        return r;
    }
    r.push_back(0x00);
    r.push_back('}');
    r.push_back('}');
    return r;
}

// Builds the complete answer for the type's family, leaving cuts and additions at the end to
// SendReply. BadCheck spoils the leading byte in the layouts that have a fixed one.
std::vector<uint8_t> MeterSim::Reply() const {
    const MeterValues& v = m_v;
    const std::string name = m_type->name;
    switch (m_type->family) {
        case Family::Block: return BlockReply();
        case Family::BigEndian: {
            std::vector<uint8_t> r(21, 0);
            PutBigEndian(r, 1, v.U), PutBigEndian(r, 5, v.I), PutBigEndian(r, 9, v.PF), PutBigEndian(r, 17, v.P);
            // The field between PF and P carries 50, a value no test sets; byte 0 stays 0.
            PutBigEndian(r, 13, 50.0f);
            return r;
        }
        case Family::Type8:
        case Family::Addressed:
            if (name == "TYPE 8 BITS" || name == "TYPE 9 BITS") {
                std::vector<uint8_t> r(21, 0);
                r[0] = m_fault == Fault::BadCheck ? 0x12 : 0x11;
                float s = negativeFloats ? -1.0f : 1.0f;
                PutFloat(r, 1, s * v.U), PutFloat(r, 5, s * v.I), PutFloat(r, 9, s * v.PF), PutFloat(r, 17, s * v.P);
                return r;
            }
            // The 9-bit QW9805 is addressed but sends the same text as the QW9805(NEW), so the
            // block layout serves both.
            if (name == "QW9805(9BITS)") return BlockReply();
            if (name == "HLX-500B") {
                std::vector<uint8_t> r(41, ' ');
                r[0] = m_fault == Fault::BadCheck ? 0x00 : 0xB8;
                Put(r, 1, "U=" + Fixed(v.U, 5, 2) + "VF=" + Fixed(50.0, 5, 2) + "HzI" + Fixed(v.I, 5, 3) + "AP=" +
                              Fixed(v.P, 5, 3) + "WPF" + Fixed(v.PF, 5, 3) + " ");
                return r;
            }
            [[fallthrough]];  // ZJ(9BITS) answers as the ZJ Series
        case Family::Letter:
            if (name == "BT2401") {
                std::vector<uint8_t> r(38, ' ');
                Put(r, 0, "1234,A 050,");
                // Current is given in milliamperes here: 0.5 A becomes 500.0. Two fixed groups
                // stand before U and PF, so a reader has to go by position.
                Put(r, 11, Fixed(v.U, 4, 1) + "," + Fixed(v.I * 1000.0, 5, 1) + ", " + Fixed(v.P, 5, 3) + "," +
                               "0777" + Fixed(v.PF, 5, 3));
                return r;
            } else {
                std::vector<uint8_t> r(14, ' ');
                Put(r, 0, Fixed(v.U, 6, 3) + "," + Fixed(v.I, 6, 4));
                return r;
            }
        case Family::MeterPanel: {
            std::string s = "V      " + Fixed(v.U, 10, 3) + "A      " + Fixed(v.I, 10, 4);
            // Under Short the power is left out here, and SendReply then cuts five more bytes,
            // exactly the line end and "END", so the reply stops right after the current.
            if (m_fault != Fault::Short) s += "W      " + Fixed(v.P, 10, 3);
            s += "\r\n";
            // Blanks take the place of "END", so a reader waiting for that mark gets more bytes
            // but no end.
            if (m_fault == Fault::NoEnd) s += std::string(80, ' ');
            else s += "END";
            return std::vector<uint8_t>(s.begin(), s.end());
        }
        case Family::BT2402: {
            if (m_fault == Fault::Err) return {'E', 'R', 'R', '/'};
            // With the slash this makes 21 bytes instead of 55, a reply that is terminated
            // properly but too short.
            if (m_fault == Fault::WrongLength) return std::vector<uint8_t>(20, '0');  // '/' appended below
            std::vector<uint8_t> r(55, '0');
            r[0] = m_fault == Fault::BadCheck ? 0x00 : 0xAC;
            // The commas go in first and the numbers between them, so each number must keep to its
            // width.
            for (size_t i : {3, 6, 10, 14, 19, 24, 30, 36, 41, 44, 47}) r[i] = ',';
            // Numbers go out as scaled integers without a point: 220 V as 2200, 0.5 A as 5000, 100
            // W as 10000 and a PF of 0.98 as 0980. Four digits hold a current up to 0.9999 A.
            Put(r, 15, Digits(v.U * 10.0, 4));
            Put(r, 20, Digits(v.I * 1000.0 * 10.0, 4));
            Put(r, 25, Digits(v.P * 100.0, 5));
            Put(r, 37, Digits(v.PF * 1000.0, 4));
            Put(r, 42, Digits(bt2402Start, 2));
            Put(r, 45, Digits(bt2402Status, 2));
            r[54] = '/';
            return r;
        }
        case Family::Framed: return FramedReply();
        default: return {};
    }
}

void MeterSim::SendReply(std::vector<uint8_t> r) {
    // Only the reply proper is shortened; handshake and acknowledgement bytes are written
    // separately and arrive whole.
    if (m_fault == Fault::Short && r.size() > 5) r.resize(r.size() - 5);
    if (m_type->family == Family::BT2402 && m_fault == Fault::WrongLength) r.push_back('/');
    Write(r);
}

// Takes the line one byte at a time together with the parity it came under. m_addressed and
// m_pending carry the state between calls; once selected, the meter accepts further requests
// without a new address until another address byte arrives.
void MeterSim::OnByte(uint8_t b, Parity p) {
    const Family f = m_type->family;
    const bool addressed = m_type->address >= 0;
    // Mark parity alone marks an address byte, except on the BT2402, whose requests come under
    // mark parity too; there the byte must also equal the address.
    if (addressed && p == Parity::Mark && (f != Family::BT2402 || b == m_type->address)) {
        // An address byte.
        m_addressed = false;
        // A new address drops a half-received request, so the next one starts at its first byte.
        m_pending.clear();
        // Another instrument's address leaves this one deselected, and it ignores what follows.
        if (b != static_cast<uint8_t>(m_type->address) || m_fault == Fault::Silent) return;
        ++m_handshakes;
        // The usual answer is the complement of the address: 0x01 is answered by 0xFE.
        uint8_t reply = f == Family::BT2402 ? 0xDB : static_cast<uint8_t>(~b);
        if (m_fault == Fault::WrongEcho) reply = b;
        Write(&reply, 1);
        // After a wrong echo the meter stays deselected, so a request sent regardless gets no
        // answer.
        m_addressed = m_fault != Fault::WrongEcho;
        if (m_addressed && std::string(m_type->name) == "QW9805(9BITS)") {
            ++m_requests;
            SendReply(Reply());  // this meter sends once addressed
        }
        return;
    }
    if (addressed && !m_addressed) return;  // not selected: the byte is for another instrument
    const Parity wantParity = f == Family::BT2402 ? Parity::Mark : addressed ? Parity::Space : Parity::None;
    // Wrong parity is only counted; the byte still goes into the request, so a test sees the count
    // as well as an answer.
    if (p != wantParity) ++m_wrongParity;
    // The whole request must be the one the instrument knows, byte for byte.
    const std::vector<uint8_t> expected = ExpectedRequest(*m_type);
    if (expected.empty()) {
        ++m_badRequests;  // this instrument takes no command
        return;
    }
    m_pending.push_back(b);
    // Requests are cut by length alone. A missing or extra byte therefore shifts the following
    // requests too, until an address byte clears m_pending.
    if (m_pending.size() < expected.size()) return;
    std::vector<uint8_t> request;
    // The swap empties m_pending for the next request whether or not this one is accepted.
    request.swap(m_pending);
    if (f == Family::Framed) {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        // Stored before the comparison, so LastFrame also shows a frame the meter rejects.
        m_lastFrame = request;
    }
    if (request != expected) {
        ++m_badRequests;  // not a request this instrument knows: no answer
        return;
    }
    // Counted before the Silent check, so a test can tell a request that arrived from one that did
    // not.
    ++m_requests;
    if (m_fault == Fault::Silent) return;

    // The HLX-500B sends no separate acknowledgement; its reply itself begins with 0xB8.
    const bool acknowledges = f == Family::Block || f == Family::Letter ||
                              (f == Family::Addressed && m_type->command == 'G' &&
                               std::string(m_type->name) != "HLX-500B");
    if (acknowledges) {
        // Block types return the complement of the request's first byte, the others a fixed 0xB8.
        // WrongEcho returns the first byte itself, and no reply follows.
        uint8_t ack = f == Family::Block ? static_cast<uint8_t>(~request[0]) : 0xB8;
        if (m_fault == Fault::WrongEcho) ack = request[0];
        Write(&ack, 1);
        if (m_fault == Fault::WrongEcho) return;
    }
    SendReply(Reply());
}

}  // namespace sim
