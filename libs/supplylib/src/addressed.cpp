// The addressed, letter-command, text and framed protocols of the meters.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bt2401/Bt2401.h"
#include "platform/message.h"
#include "supply_internal.h"

namespace supply {

// With or without an address, the command byte is sent and the same 21-byte reply is read: 0x11,
// then meter floats, of which those at 1, 5, 9 and 17 are used. The outputs are written only after
// the first byte is checked, so a failed reading leaves the caller's values alone. fabs drops the
// sign, so negative power is reported as positive.
bool ReadType8(const MeterType& t, const std::string& portName, const Out& out) {
    Port port;
    if (!port.Open(portName, t.baud)) return false;
    if (t.address) {
        if (!port.Address(t.address)) return false;
        port.Timeouts(5000, 2, 5000);
    } else if (!port.Timeouts(3000, 1, 3000)) {
        return false;
    }
    uint8_t r[21];
    if (!port.WriteByte(t.command) || !port.Read(r, 21)) return false;
    port.Close();
    if (r[0] != 0x11) return false;
    out.U = std::fabs(MeterFloat(r, 1));
    out.I = std::fabs(MeterFloat(r, 5));
    out.PF = std::fabs(MeterFloat(r, 9));
    out.P = std::fabs(MeterFloat(r, 17));
    return true;
}

// The block follows the address handshake without a command byte. The row must supply an address,
// a positive length and a decoder that stays within that length; decoding starts only once the
// whole block has arrived.
bool ReadAddressedBlock(const MeterType& t, const std::string& portName, const Out& out) {
    Port port;
    if (!port.Open(portName, t.baud) || !port.Address(t.address)) return false;
    port.Timeouts(5000, 2, 5000);
    std::vector<uint8_t> r(static_cast<size_t>(t.length));
    if (!port.Read(r.data(), t.length)) return false;
    port.Close();
    t.decode(r.data(), out);
    return true;
}

bool ReadBT2401(const std::string& portName, float v[7]) {
    Serial serial = MakeSerial();
    return bt2401::Read(serial, portName, v) == bt2401::Status::Ok;
}

bool ReadMeterPanel(const MeterType& t, const std::string& portName, const Out& out) {
    Port port;
    if (!port.Open(portName, t.baud)) return false;
    if (!port.Write("OD \n", 4)) return false;
    port.Timeouts(5000, 2, 5000);
    constexpr int kMax = 121;
    uint8_t reply[kMax] = {};
    int n = 0, errors = 0;
    bool lastFailed = false;
    while (n < kMax) {
        // A byte that fails to arrive is stored as 0 and still takes up an index. Failures are
        // counted over the whole reply, not in a row, and the third ends the reading.
        lastFailed = !port.Read(&reply[n], 1);
        if (lastFailed) {
            reply[n] = 0;
            if (++errors >= 3) return false;
        }
        ++n;
        if (n >= 5 && reply[n - 3] == 'E' && reply[n - 2] == 'N' && reply[n - 1] == 'D') break;
    }
    port.Close();
    // True only when the buffer filled up on a failed read, since END needs a received D. A full
    // buffer without END is otherwise still parsed.
    if (lastFailed) return false;

    // Each value is the number 7 characters after its letter: up to 10
    // characters, never beyond what arrived. A letter missing, or a field that
    // would start past the reply, fails the reading.
    auto field = [&](int letterAt, float& value) {
        // With the letter at 3 and n = 15, the field starts at 10 and its end is cut from 19 to
        // 14.
        int from = letterAt + 7;
        if (from >= n) return false;
        int to = from + 9 < n ? from + 9 : n - 1;
        value = Text(reply, from, to);
        return true;
    };
    auto find = [&](int from, char c) {
        for (int i = from; i < n; ++i)
            if (reply[i] == static_cast<uint8_t>(c)) return i;
        return -1;
    };
    // Each search starts at the letter found before, so an A ahead of the V is not taken for the
    // current. A -1 carries through to w, so testing w covers all three.
    int v = find(0, 'V');
    int a = v < 0 ? -1 : find(v, 'A');
    int w = a < 0 ? -1 : find(a, 'W');
    float U = 0, I = 0, P = 0;
    if (w < 0 || !field(v, U) || !field(a, I) || !field(w, P)) return false;
    out.U = U;
    out.I = I;
    out.P = P;
    // 55 W at 220 V and 0.5 A gives 0.5; a zero product takes 1 instead of dividing by zero.
    out.PF = (U * I != 0.0f) ? P / (U * I) : 1.0f;
    return true;
}

namespace {

enum class Bt2402Status { Ok, ErrorReply, WrongLength, BadHeader };
struct Bt2402Reading {
    float U = 0, I = 0, P = 0, PF = 0;  // I in mA
    int start = 0, status = 0;          // the ballast's start flag and status bits
};

// The reply up to its first '/': "ERR/", or 55 bytes beginning 0xAC with text
// fields (U 0.1 V, I 0.1 mA, P 0.01 W, PF 0.001, the start flag, status bits).
Bt2402Status DecodeBT2402(const std::vector<uint8_t>& r, Bt2402Reading& out) {
    if (r.size() == 4 && std::memcmp(r.data(), "ERR/", 4) == 0) return Bt2402Status::ErrorReply;
    // The exact length keeps the fixed offsets below in range. The 4-byte error reply has to be
    // recognised before this test.
    if (r.size() != 55) return Bt2402Status::WrongLength;
    if (r[0] != 0xAC) return Bt2402Status::BadHeader;
    const uint8_t* d = r.data();
    out.U = Text(d, 15, 18) * 0.1f;
    out.I = Text(d, 20, 23) * 0.1f;
    out.P = Text(d, 25, 29) * 0.01f;
    out.PF = Text(d, 37, 40) * 0.001f;
    out.start = static_cast<int>(Text(d, 42, 43));
    out.status = static_cast<int>(Text(d, 45, 46));
    return Bt2402Status::Ok;
}

}  // namespace

bool ReadBT2402(const MeterType& t, const std::string& portName, const Out& out) {
    Port port;
    if (!port.Open(portName, t.baud)) return false;
    if (!port.Timeouts(3000, 1, 3000)) return false;
    uint8_t ack = 0;
    if (!port.Parity(kParityMark) || !port.WriteByte('$') || !port.Read(&ack, 1) || ack != 0xDB) return false;
    if (!port.Write("S/", 2)) return false;
    // The reply ends at its first '/'. A reply that runs on past any length the
    // ballast sends is cut at the bound and refused below.
    constexpr size_t kMax = 256;
    std::vector<uint8_t> r;
    for (;;) {
        uint8_t b = 0;
        if (!port.Read(&b, 1)) return false;
        // The slash is stored too and counts towards the 4 or 55 bytes DecodeBT2402 expects.
        r.push_back(b);
        if (b == '/' || r.size() >= kMax) break;
    }
    port.Close();
    Bt2402Reading v;
    switch (DecodeBT2402(r, v)) {
    case Bt2402Status::ErrorReply: platform::ShowMessage("异常错误！！！"); return false;
    case Bt2402Status::WrongLength: platform::ShowMessage("通讯异常！！！"); return false;
    case Bt2402Status::BadHeader: platform::ShowMessage("读取数据失败！！！"); return false;
    case Bt2402Status::Ok: break;
    }
    out.U = v.U;
    out.I = v.I;
    out.P = v.P;
    out.PF = v.PF;
    // These messages are warnings: the values are already handed over and the reading still
    // succeeds. One status can raise several, e.g. 12 passes both the / 8 and the & 4 test.
    if (v.start == 0) platform::ShowMessage("启动失败");
    if (v.status / 8 == 1) platform::ShowMessage("过热");
    if (v.status & 4) platform::ShowMessage("灯电压超量程");
    if (v.status & 2) platform::ShowMessage("灯电流超量程");
    if (v.status & 1) platform::ShowMessage("预热电流过流");
    return true;
}

bool ReadFramed(const MeterType& t, const std::string& portName, const Out& out) {
    constexpr int kAddress = 9;
    Port port;
    if (!port.Open(portName, t.baud)) return false;
    uint8_t frame[10] = {'{', '{', static_cast<uint8_t>(kAddress + '0'), 0xEE, 0x18, 0x00, 0x00, 0, '}', '}'};
    // Low byte of the sum: 0x39 + 0xEE + 0x18 = 0x13F, sent as 0x3F.
    frame[7] = static_cast<uint8_t>(frame[2] + frame[3] + frame[4] + frame[5] + frame[6]);
    port.Write(frame, 10);
    port.Timeouts(15000, 1, 15000);
    uint8_t header[7];
    if (!port.Read(header, 7) || header[0] != '{' || header[1] != '{' || header[4] != 0x18) return false;
    // The two bytes are base-100 digits: 1 and 20 mean 120.
    size_t length = header[5] * 100u + header[6];
    // The rest of the frame up to the first "}}", within the reply buffer.
    std::vector<uint8_t> raw;
    for (;;) {
        if (raw.size() >= kFramedReplyLimit) return false;
        uint8_t b = 0;
        if (!port.Read(&b, 1)) return false;
        raw.push_back(b);
        size_t n = raw.size();
        if (n >= 2 && raw[n - 1] == '}' && raw[n - 2] == '}') break;
    }
    port.Close();
    std::vector<uint8_t> data;
    // 0x80 after a brace marks it as data and is dropped, so 7B 80 41 becomes 7B 41; it also keeps
    // that brace from forming a closing pair in the loop above. A brace followed by another byte
    // is kept together with it, which carries the real closing pair over.
    for (size_t i = 0; i < raw.size();) {
        uint8_t b = raw[i];
        if ((b == '{' || b == '}') && i + 1 < raw.size()) {
            data.push_back(b);
            if (raw[i + 1] != 0x80) data.push_back(raw[i + 1]);
            i += 2;
        } else {
            data.push_back(b);
            ++i;
        }
    }
    // The data, one byte more, then the closing braces; the fields need 20 data bytes.
    if (length < 20 || data.size() < length + 3 || data[length + 1] != '}' || data[length + 2] != '}') return false;
    // Little-endian bytes become a float through their bit pattern: 00 00 5C 43 is 0x435C0000, or
    // 220.0. The last field ends at byte 19, hence the minimum length of 20.
    auto le = [&](size_t at) {
        uint32_t u = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (uint32_t(data[at + 3]) << 24);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    };
    out.U = le(0);
    out.I = le(4);
    out.PF = le(8);
    out.P = le(16);
    return true;
}

}  // namespace supply
