/*
 * Drives a spectroradiometer head over USB or a serial line, as the usb flag in State() says. Over
 * USB a command is a vendor request, often followed by a bulk transfer, and the device stays open
 * between commands until one fails or the transport changes. On the serial line each command opens
 * the port, sends the address and a 7-byte frame, reads the reply and closes again. State() is
 * shared without a lock, so calls must not overlap.
 */
#include "HeadDevice.h"

#include "platform/message.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace orvabus {

namespace {
using Clock = std::chrono::steady_clock;

void SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Words arrive low byte first: 0x34, 0x12 gives 0x1234, which is 4660.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint8_t kAddress = 0x36;
}  // namespace

Module& State() {
    static Module m;
    return m;
}

int BaudFromCode(int code) {
    switch (code) {
        case 0: return 2400;
        case 1: return 4800;
        case 2: return 9600;
        case 3: return 19200;
        case 4: return 38400;
        default: return 115200;
    }
}

int CodeFromBaud(int baud) {
    switch (baud) {
        case 2400: return 0;
        case 4800: return 1;
        case 9600: return 2;
        case 19200: return 3;
        case 38400: return 4;
        case 115200: return 5;
        default: return -1;
    }
}

// x must run in one direction, up or down, and y must be at least as long. With x = 30, 20, 10, y
// = 0, 1, 2 and v = 15 the second segment is taken: 1 + 1 * (15 - 20) / -10 = 1.5.
double Interpolate(const std::vector<double>& x, const std::vector<double>& y, double v) {
    const size_t n = x.size();
    if (n == 0) return 0.0;
    if (n == 1) return y[0];
    const bool rising = x[n - 1] >= x[0];
    size_t seg = n - 2;
    for (size_t i = 0; i + 1 < n; ++i)
        if (rising ? x[i + 1] >= v : x[i + 1] <= v) {
            seg = i;
            break;
        }
    const double dx = x[seg + 1] - x[seg];
    if (dx == 0.0) return y[seg];
    return y[seg] + (y[seg + 1] - y[seg]) * (v - x[seg]) / dx;
}

// An unknown filter gets 0, the same position as home.
int FilterTarget(int filter) {
    static const int targets[8] = {113, 138, 163, 188, 13, 38, 63, 88};
    return (filter >= 0 && filter < 8) ? targets[filter] : 0;
}

// From 188 to 13 it takes 13 - 188 + 200 = 25 steps. Equal positions give 200, a full turn, and
// not 0.
int FilterSteps(int target, int position) { return target > position ? target - position : target - position + 200; }

// ------------------------------------------------------------------ device

CHeadDevice::CHeadDevice() = default;

CHeadDevice::~CHeadDevice() {
    try {
        if (m_pDevice) Release(false);
        CloseSerial();
    } catch (...) {
    }
}

void CHeadDevice::CloseSerial() {
    if (m_hPort != kInvalidSerialHandle) m_Serial.Close(m_hPort);
    m_hPort = kInvalidSerialHandle;
}

void CHeadDevice::Release(bool pause) {
    if (pause) SleepMs(State().timing.closePauseMs);
    if (m_pDevice) m_pDevice->Close();
    m_pDevice.reset();
    m_iOpened = 0;
}

int CHeadDevice::Close() {
    Release(true);
    return 1;
}

// Returns 0 so that callers can end with it. Closing makes the next command open the head afresh
// through EnsureOpen.
int CHeadDevice::Fail() {
    if (m_iOpened) Close();
    return 0;
}

int CHeadDevice::Open(int showMessages) {
    Module& m = State();
    if (!m.usb) return OpenSerial();
    // A serial port left open by an earlier transport is let go with it.
    CloseSerial();
    Release(false);
    m_pDevice = std::make_unique<usb::CUsbDevice>(usb::DefaultBackend(), true);
    const int n = m_pDevice->Count();
    if (n == 0) {
        Release(false);
        if (showMessages) platform::ShowMessage2(m_iEnglish, "仪器未连接!", "The Instrument not connect!");
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        if (m_pDevice->Open(static_cast<uint8_t>(i)) && m_pDevice->VendorID == 0x0EFE && m_pDevice->ProductID == 0x2001) {
            m_iOpened = 1;
            const std::string name = m_pDevice->ReadDeviceName();
            // substr throws when its start lies past the end, so a short device name gives an
            // empty version instead.
            m_strVersion = name.size() > 10 ? name.substr(10, 6) : std::string();
            return 1;
        }
    }
    Release(false);
    if (m_iEnglish) platform::ShowMessage("Error!", platform::MsgButtons::Ok, platform::MsgIcon::Error);
    else platform::ShowMessage("设备类型错误!");
    return 0;
}

int CHeadDevice::EnsureOpen() {
    // The opened flag may stand for a serial port of the other transport.
    return (m_iOpened && m_pDevice) ? 1 : Open(1);
}

int CHeadDevice::OpenSerial() {
    if (m_pDevice) Release(false);  // a USB head held before the transport changed
    const Module& m = State();
    // A port already open is used as it is: the name and rate in State() count only at the moment
    // of opening.
    if (m_hPort == kInvalidSerialHandle && !m_Serial.OpenPlain(m_hPort, m.port, m.baud)) return 0;
    m_iOpened = 1;
    return 1;
}

// Sends no data stage: the parameters travel in value and index, of which the low 16 bits are
// kept. A block that belongs to the request is moved afterwards by BulkRead or BulkWrite.
int CHeadDevice::VendorRequest(uint8_t request, int value, int index) {
    if (!EnsureOpen() || !m_pDevice || !m_pDevice->ControlEndPt) return 0;
    usb::CUsbControlEndPoint* ep = m_pDevice->ControlEndPt;
    ep->Target = 0;
    ep->ReqType = 2;
    ep->Direction = 0;
    ep->ReqCode = request;
    ep->Value = static_cast<uint16_t>(value & 0xFFFF);
    ep->Index = static_cast<uint16_t>(index & 0xFFFF);
    ep->TimeOut = State().timing.controlMs;
    long len = 0;
    return ep->Write(nullptr, len) ? 1 : 0;
}

int CHeadDevice::BulkWrite(uint8_t* buffer, long length) {
    if (!EnsureOpen() || !m_pDevice) return 0;
    usb::CUsbEndPoint* ep = m_pDevice->LastEndPoint(2, false);
    if (!ep) return 0;
    ep->TimeOut = State().timing.bulkWriteMs;
    long len = length;
    // A write that did not go through is a failure, whatever the device state.
    return (ep->Transfer(buffer, len) && len == length) ? 1 : 0;
}

int CHeadDevice::BulkRead(uint8_t* buffer, long length) {
    if (!EnsureOpen() || !m_pDevice) return 0;
    usb::CUsbEndPoint* ep = m_pDevice->LastEndPoint(2, true);
    if (!ep) return 0;
    ep->TimeOut = State().timing.bulkReadMs;
    long len = length;
    return (ep->Transfer(buffer, len) && len == length) ? 1 : 0;
}

// The record is eight raw bytes with no terminator added. Byte 7 is the baud code, and storing its
// rate lets a later serial command open the port at the head's own speed.
int CHeadDevice::ReadSN(char record[8]) {
    if (!State().usb || !record) return 0;
    uint8_t rec[8] = {};
    if (!VendorRequest(0xB0, 16, 8) || !BulkRead(rec, 8)) return Fail();
    std::memcpy(record, rec, 8);
    State().baud = BaudFromCode(rec[7]);
    return 1;
}

int CHeadDevice::WriteSN(const std::string& text, int baud) {
    if (!State().usb) return 0;
    const int code = CodeFromBaud(baud);
    // Byte 7 holds the baud code: a longer text would overwrite it, and a rate
    // the head does not know would leave the head and the line apart.
    if (text.size() > 7 || code < 0) return 0;
    uint8_t rec[8] = {};
    std::memcpy(rec, text.data(), text.size());
    rec[7] = static_cast<uint8_t>(code);
    if (!VendorRequest(0xB3, 16, 8) || !BulkWrite(rec, 8)) return Fail();
    State().baud = baud;
    return 1;
}

int CHeadDevice::SetCool(int on) {
    if (!State().usb) {
        uint8_t frame[7] = {0xB2, static_cast<uint8_t>(on ? 0x80 : 0x00), 0, 0, 0, 0, 0};
        uint8_t reply[1];
        return SerialExchange(frame, State().timing.replyMs, reply, 1, 'M');
    }
    if (!VendorRequest(0xB2, on ? 128 : 0, 32)) return Fail();
    return 1;
}

// The steps are counted from m_iFilterPos, so it moves only after the head has taken the command.
// Filter 4 from position 188 means target 13 and 25 steps.
int CHeadDevice::SeleColor(int filter, int home) {
    const int target = home ? 0 : FilterTarget(filter);
    const int steps = home ? 0 : FilterSteps(target, m_iFilterPos);
    if (!State().usb) {
        uint8_t frame[7] = {0xB1, static_cast<uint8_t>(home ? 0x10 : steps), static_cast<uint8_t>(home ? 'U' : 'Q'), 0, 0, 0, 0};
        uint8_t reply[1];
        if (!SerialExchange(frame, State().timing.filterMs, reply, 1, 'N')) return 0;
        m_iFilterPos = target;
        return 1;
    }
    // The steps fill the low byte under 0x51, the 'Q' of the serial frame: 25 steps give 0x5119.
    // The largest count, 200, still fits.
    if (!VendorRequest(0xB1, home ? 0x5501 : 0x5100 + steps, 128)) return Fail();
    m_iFilterPos = target;
    return 1;
}

int CHeadDevice::SamplePH(int range, float* value) {
    if (!value) return 0;
    const int code = range == 0 ? 1 : range == 1 ? 2 : range == 2 ? 4 : 8;
    if (!State().usb) {
        uint8_t frame[7] = {0xB9, static_cast<uint8_t>(code), 0, 0, 0, 0, 0};
        uint8_t reply[3];
        if (!SerialExchange(frame, State().timing.replyMs, reply, 3, 'F')) return 0;
        *value = static_cast<float>(Word(reply + 1));
        return 1;
    }
    // Open once up front: the request's own outcome is not looked at, so
    // without this a missing head would be reported twice.
    if (!EnsureOpen()) return 0;
    VendorRequest(0xB9, code, 11);
    // Eleven words come back; the first is skipped and the other ten are averaged.
    uint8_t buf[22];
    if (!BulkRead(buf, 22)) return Fail();
    double sum = 0;
    for (int i = 1; i <= 10; ++i) sum += Word(buf + 2 * i);
    *value = static_cast<float>(0.1 * sum);
    return 1;
}

int CHeadDevice::TestTMP(int sensor, int words, float* temperature, int* ad) {
    if (!temperature || !ad) return 0;
    if (!State().usb) {
        uint8_t frame[7] = {0xB8, static_cast<uint8_t>(sensor & 0xFF), 0, 0, 0, 0, 0};
        uint8_t reply[3];
        if (!SerialExchange(frame, State().timing.replyMs, reply, 3, 'G')) return 0;
        *ad = Word(reply + 1);
        *temperature = static_cast<float>(ConvertTemperature(sensor, *ad));
        return 1;
    }
    if (words < 2 || words > 306) return 0;
    if (!EnsureOpen()) return 0;
    VendorRequest(0xB8, sensor, words);
    std::vector<uint8_t> buf(static_cast<size_t>(2 * words));
    if (!BulkRead(buf.data(), static_cast<long>(buf.size()))) return Fail();
    // The first word is left out, so at least two are needed or the divisor would be 0. If the
    // other two of three are 100 and 103, ad is 203 / 2 = 101, the fraction dropped.
    long long sum = 0;
    for (int i = 1; i < words; ++i) sum += Word(buf.data() + 2 * i);
    *ad = static_cast<int>(sum / (words - 1));
    *temperature = static_cast<float>(ConvertTemperature(sensor, *ad));
    return 1;
}

// Tabulates resistance for 1500 temperatures 0.1 apart, then looks the measured resistance up
// backwards. Sensor 1's table starts at -20 and falls with temperature, the others start at 0 and
// rise; Interpolate takes both.
double CHeadDevice::ConvertTemperature(int sensor, int ad) const {
    std::vector<double> t(1500), r(1500);
    for (int i = 0; i < 1500; ++i) {
        if (sensor == 1) {
            t[i] = -20.0 + 0.1 * i;
            r[i] = 10.0 * std::exp(3450.0 * (1.0 / (t[i] + 273.0) - 1.0 / 298.0));
        } else {
            t[i] = 0.1 * i;
            r[i] = 1000.0 + 3.90802 * t[i] - 0.0005802 * t[i] * t[i];
        }
    }
    // Sensor 2 gives 1000 at a reading of 0 and 1000 * 393210 / 262140 = 1500 at 65535. Sensors
    // other than 1 and 2 use a line through two calibration points: with the default fields 30000
    // lies halfway and gives about 1100.
    double resistance;
    if (sensor == 1) resistance = ad == 0 ? 0.0 : 983040.0 / ad;
    else if (sensor == 2) resistance = 1000.0 * (ad + 327675.0) / (327675.0 - ad);
    else
        resistance = 1000.0 * (m_fLowR + (m_fHighR - m_fLowR) * static_cast<double>(ad - m_iLowAD) / (m_iHighAD - m_iLowAD));
    return Interpolate(r, t, resistance);
}

// Over USB one request sets up the exposure, a second asks for the words, and then the block is
// read. p2 is the high byte of the index: p2 = 1 and p3 = 2 give 258.
int CHeadDevice::Sample(int mode, int p2, int p3, int time, int words, std::vector<float>& values) {
    if (!State().usb) return SerialSample(mode, p2, p3, time, values);
    if (words <= 0 || words > 0xFFFF) return 0;
    const uint8_t request = mode == 1 ? 0xB7 : mode == 2 ? 0xB4 : 0xB5;
    if (!VendorRequest(request, time, p2 * 256 + p3)) return Fail();
    if (!VendorRequest(0xB6, 0, words)) return Fail();
    std::vector<uint8_t> buf(static_cast<size_t>(2 * words));
    if (mode == 0) {
        if (!BulkRead(buf.data(), static_cast<long>(buf.size()))) return Fail();
    } else {
        // These modes wait for a trigger, so a failed read is tried again. The limit is looked at
        // between reads, and the wait also ends once m_iOpened is cleared.
        const auto start = Clock::now();
        const auto limit = std::chrono::milliseconds(State().timing.triggerMs);
        while (!BulkRead(buf.data(), static_cast<long>(buf.size()))) {
            if (!m_iOpened || Clock::now() - start > limit) {
                Fail();
                platform::ShowMessage("触发等待超时!");
                return 0;
            }
        }
    }
    values.assign(static_cast<size_t>(words), 0.0f);
    for (int i = 0; i < words; ++i) values[static_cast<size_t>(i)] = Word(buf.data() + 2 * i);
    State().lastPh = values[0];
    return 1;
}

// Over USB each point is a pair of words and becomes second minus first: 1200 and 5200 give 4000.
// The serial line brings one word a point, used as it is.
int CHeadDevice::SampleFrame(int mode, int p2, int p3, int time, int frameLength, float* frame, int* saturated) {
    if (!frame || !saturated || frameLength <= 0) return 0;
    std::fill(frame, frame + frameLength, 0.0f);
    *saturated = 0;
    if (time < 5) time = 5;
    std::vector<float> w;
    const bool usbLine = State().usb != 0;
    if (!Sample(mode, p2, p3, time, 2 * frameLength, w)) return 0;
    for (int i = 0; i < frameLength; ++i) {
        float a, b = 0.0f;
        if (usbLine) {
            a = w[static_cast<size_t>(2 * i)];
            b = w[static_cast<size_t>(2 * i + 1)];
            frame[i] = b - a;
        } else {
            if (static_cast<size_t>(i) >= w.size()) break;
            a = w[static_cast<size_t>(i)];
            frame[i] = a;
        }
        // Saturation is judged on the raw words, because a pair with both at 65535 would subtract
        // to 0 and hide it.
        if (i >= 5 && i <= 1039 && (a >= 65535.0f || b >= 65535.0f)) *saturated = 1;
    }
    return 1;
}

// ------------------------------------------------------------------ serial line

int CHeadDevice::SerialExchange(const uint8_t frame[7], int timeoutMs, uint8_t* reply, int replyLen, char letter) {
    Module& m = State();
    if (!OpenSerial()) return 0;
    // The frame goes out only after the head has answered its address. The reply counts only if it
    // came whole and begins with the expected letter.
    int ok = m_Serial.SendAddress(m_hPort, kAddress, m.timing.handshakeMs, m.timing.addressPauseMs);
    if (ok) {
        m_Serial.SetReadTime(m_hPort, timeoutMs, 1, timeoutMs);
        ok = m_Serial.OutputBlock(m_hPort, frame, 7) && m_Serial.InputPlain(m_hPort, reply, replyLen) &&
             reply[0] == static_cast<uint8_t>(letter);
    }
    // Closed on success and failure alike, so the next command opens the port anew and picks up a
    // changed name or rate.
    CloseSerial();
    m_iOpened = 0;
    return ok ? 1 : 0;
}

int CHeadDevice::SerialSample(int mode, int p2, int p3, int time, std::vector<float>& values) {
    Module& m = State();
    if (!OpenSerial()) return 0;
    auto fail = [this] {
        CloseSerial();
        m_iOpened = 0;
        return 0;
    };
    if (!m_Serial.SendAddress(m_hPort, kAddress, m.timing.handshakeMs, m.timing.addressPauseMs)) return fail();
    const uint8_t request = mode == 1 ? 0xB7 : mode == 2 ? 0xB4 : 0xB5;
    // Numbers go low byte first: time 300 becomes 0x2C, 0x01. The bytes 0x14, 0x04 make 1044, the
    // value of kFrameLength, but do not follow that constant if it changes.
    const uint8_t frame[7] = {request, 0x14, 0x04, static_cast<uint8_t>(time & 0xFF), static_cast<uint8_t>((time >> 8) & 0xFF),
                              static_cast<uint8_t>(p3 & 0xFF), static_cast<uint8_t>(p2 & 0xFF)};
    m_Serial.SetReadTime(m_hPort, m.timing.replyMs, 1, m.timing.replyMs);
    // One byte comes ahead of the block and is taken off here, or the words would be put together
    // from the wrong bytes.
    uint8_t echo = 0;
    if (!m_Serial.OutputBlock(m_hPort, frame, 7) || !m_Serial.InputPlain(m_hPort, &echo, 1)) return fail();

    m_Serial.SetReadTime(m_hPort, m.timing.blockByteMs, 1, m.timing.blockByteMs);
    std::vector<uint8_t> block(2 * kFrameLength);
    // In mode 0 the wait grows with the exposure: with the default timing, time 5 gives 5 * 1000 +
    // 10000 = 15000 ms. The cast to long long keeps a large time from overflowing.
    const long long deadlineMs = mode == 0 ? static_cast<long long>(time) * m.timing.mode0PerTimeMs + m.timing.mode0BaseMs
                                           : static_cast<long long>(m.timing.triggerMs);
    const auto start = Clock::now();
    // Only the first byte is awaited this long, in short waits, so the rest of the block can keep
    // the short limit between bytes.
    while (!m_Serial.InputPlain(m_hPort, block.data(), 1)) {
        if (Clock::now() - start >= std::chrono::milliseconds(deadlineMs)) {
            fail();
            if (mode != 0) platform::ShowMessage("触发等待超时!");
            return 0;
        }
    }
    // Once the block has begun, a pause longer than one byte's wait ends it.
    if (!m_Serial.InputPlain(m_hPort, block.data() + 1, static_cast<int>(block.size()) - 1)) return fail();
    values.assign(kFrameLength, 0.0f);
    for (int i = 0; i < kFrameLength; ++i) values[static_cast<size_t>(i)] = Word(block.data() + 2 * i);
    m.lastPh = values[0];
    CloseSerial();
    m_iOpened = 0;
    SleepMs(m.timing.afterExposureMs);
    return 1;
}

// One head serves the whole process, so its filter position carries over between calls.
CHeadDevice& Head() {
    static CHeadDevice head;
    return head;
}

}  // namespace orvabus
