// The QW4000 power analyser: reading, calibration capture, calibration values.
#include <cstdio>
#include <vector>

#include "platform/message.h"
#include "plk_internal.h"

namespace {

constexpr unsigned char kCR = 0x0D;
// 36 floats fill bytes 0 to 143, and the text fields follow up to byte 449.
constexpr int kNormalPart = 450;
constexpr int kHarmonicPart = 952;
// Two curves of 480 samples with two bytes each: 2 * 480 * 2.
constexpr int kWavePart = 1920;
// One leading byte, two floats, both curves and the final 0x0D: 1 + 8 + 1920 + 1.
constexpr int kCaptureBlock = 1930;

// Block sizes including the final 0x0D. The harmonic size of mode 3 is the one
// the analyser is documented to send (its state part is followed by less than
// a full waveform part; the waveforms are not taken in that state).
int BlockSize(int mode, int status) {
    switch (mode) {
        case 1: return status == 2 ? kHarmonicPart + 1 : kNormalPart + 1;
        case 2: return kWavePart + 1;
        case 3: return status == 2 ? 2859 : kNormalPart + kWavePart + 1;
        // plk_INS_QW4000_Test lets only modes 1 to 3 through. Another mode would give an empty
        // block here, and QW4000Read would have no last byte to check.
        default: return 0;
    }
}

// Does not check the length: the block must reach at least to at + 3. The sizes from BlockSize
// ensure this for the offsets used here.
float MeterFloat(const std::vector<unsigned char>& b, size_t at) {
    unsigned char q[4] = {b[at], b[at + 1], b[at + 2], b[at + 3]};
    return plk_btof196(q);
}

std::string Text(const std::vector<unsigned char>& b, size_t at, int count) {
    std::string s;
    // The cast is harmless because plk_sStringTo only reads the bytes.
    plk_sStringTo(&s, const_cast<unsigned char*>(b.data() + at), count);
    return s;
}

// Needs 1920 bytes from the given offset: the first curve in the first 960, the second in the
// rest. Each sample is copied out first because plk_bintoint inverts the bytes of negative numbers
// in place.
void DecodeWaves(const std::vector<unsigned char>& b, size_t at, CQW4000Reading* r) {
    for (int i = 0; i < 480; ++i) {
        unsigned char w1[2] = {b[at + 2 * i], b[at + 2 * i + 1]};
        unsigned char w2[2] = {b[at + 960 + 2 * i], b[at + 960 + 2 * i + 1]};
        r->m_iWave1[i] = plk_bintoint(w1);
        r->m_iWave2[i] = plk_bintoint(w2);
    }
}

// Splits the normal-state part into 36 floats and 38 texts. Texts 0 to 30 have 8 bytes each from
// byte 144. Text 31 has 9 bytes from 392, which is why the later ones use the base 146: text 32
// starts at 402 and text 37 ends at 449.
void DecodeNormal(const std::vector<unsigned char>& b, CQW4000Reading* r) {
    for (int i = 0; i < 36; ++i) r->m_fValues[i] = MeterFloat(b, 4 * i);
    std::string received[38];
    for (int i = 0; i < 32; ++i) received[i] = Text(b, 144 + 8 * i, i == 31 ? 9 : 8);
    for (int i = 32; i < 38; ++i) received[i] = Text(b, 146 + 8 * i, 8);
    int k = 0;
    // Leaving out 29 and 30 closes the gap: text 28 keeps its place, text 31 moves to 29 and text
    // 37 to 35, which fills the 36 entries exactly.
    for (int i = 0; i < 38; ++i)
        if (i != 29 && i != 30) r->m_strTexts[k++] = received[i];
    for (int i = 0; i < 36; ++i) r->m_strRawTexts[i] = received[i];
}

void DecodeHarmonic(const std::vector<unsigned char>& b, CQW4000Reading* r) {
    for (int i = 0; i < 10; ++i) r->m_fHarmonicValues[i] = MeterFloat(b, 4 * i);
    // The two coefficient lists lie one after the other with 104 floats each: A(0) is at byte 40,
    // and B(0) at 40 + 4 * 104 = 456.
    auto A = [&](int n) { return MeterFloat(b, 40 + 4 * n); };
    auto B = [&](int n) { return MeterFloat(b, 456 + 4 * n); };
    int k = 0;
    r->m_fOddTable[k++] = A(1);
    r->m_fOddTable[k++] = B(1);
    // After the first pair come all remaining A values and then all remaining B values, not pairs.
    // A(3) lands at index 2 and B(3) at index 53; 2 + 51 + 51 fills the 104 entries. The even
    // table is built the same way.
    for (int n = 3; n <= 103; n += 2) r->m_fOddTable[k++] = A(n);
    for (int n = 3; n <= 103; n += 2) r->m_fOddTable[k++] = B(n);
    k = 0;
    r->m_fEvenTable[k++] = A(0);
    r->m_fEvenTable[k++] = B(0);
    for (int n = 2; n <= 102; n += 2) r->m_fEvenTable[k++] = A(n);
    for (int n = 2; n <= 102; n += 2) r->m_fEvenTable[k++] = B(n);
    for (int i = 0; i < 10; ++i) r->m_strTexts[i] = Text(b, 840 + 8 * i, 8);
    for (auto& t : r->m_strHarmonicTexts) t.clear();
}

// One open port for the length of an exchange; closed on every way out.
class Port {
public:
    ~Port() { Close(); }
    PLK_HANDLE& Handle() { return m_h; }
    // May be called repeatedly: the handle is reset after closing, so the destructor does nothing
    // after an early Close().
    void Close() {
        if (m_h != PLK_INVALID_HANDLE) plk_RS232_Close(&m_h);
        m_h = PLK_INVALID_HANDLE;
    }

private:
    PLK_HANDLE m_h = PLK_INVALID_HANDLE;
};

// Carries the end of one exchange up to Show(). The message points to a string literal and needs
// no freeing.
struct Outcome {
    bool ok = false;
    bool opened = false;   // the port opened (English messages differ before that)
    const char* zh = "";  // message on failure
};

Outcome Fail(bool opened, const char* zh) {
    return Outcome{false, opened, zh};
}

// Opens the port, addresses the analyser, sends the command and checks its
// complement. On success the port stays open in `port`.
Outcome Opening(Port& port, int comPort, int address, int baud, int nineBit, unsigned char command,
                bool repeatWithoutEcho, const PLK_PROGRESS* progress) {
    char name[32];
    std::snprintf(name, sizeof name, "COM%d", comPort);
    if (!plk_RS232_Open(&port.Handle(), name, baud)) {
        // A failed open may have left a handle, so it is closed at once.
        port.Close();
        return Fail(false, "打开串口失败!");
    }
    char addressText[16];
    std::snprintf(addressText, sizeof addressText, "%02d", address);
    const int tries = repeatWithoutEcho ? 3 : 1;
    for (int attempt = 1;; ++attempt) {
        // The handshake is inside the loop, so a repeated command is always preceded by a fresh
        // addressing.
        if (!plk_RS232_SetAd(&port.Handle(), addressText, nineBit)) return Fail(true, "地址握手失败!");
        plk_RS232_SetReadTime(&port.Handle(), plk::Ms(5000), 2, plk::Ms(5000));
        unsigned char cmd = command;
        unsigned char echo = 0;
        bool got = plk_RS232_Output(&port.Handle(), &cmd, 1, progress) &&
                   plk_RS232_Input(&port.Handle(), &echo, 1, progress);
        if (!got) {
            // Only a missing answer is repeated. A wrong answer or a failed handshake ends the
            // call at once.
            if (attempt < tries) continue;
            return Fail(true, repeatWithoutEcho ? "没有读取到反码!" : "没有收到反码!");
        }
        // Command 0xA1 must be answered with 0x5E. The cast is needed because ~ works on an int
        // and would give 0xFFFFFF5E, which no byte equals.
        if (echo != static_cast<unsigned char>(~command)) return Fail(true, "收到的反码不正确!");
        return Outcome{true, true, ""};
    }
}

// Runs one complete reading: command 0xA0 + mode, in modes 1 and 3 a state word, then one block
// that ends with 0x0D. m_iStatus is set as soon as the state word is valid; the other fields are
// written only after the whole block has passed its checks.
Outcome QW4000Read(int comPort, int address, int baud, int nineBit, int mode, CQW4000Reading* r,
                   const PLK_PROGRESS* progress) {
    Port port;
    Outcome o = Opening(port, comPort, address, baud, nineBit, static_cast<unsigned char>(0xA0 + mode), true,
                        progress);
    if (!o.ok) return o;
    // Mode 2 receives no state word, so the state already in the record decides what happens to
    // the curves. With the initial 0 they are left untouched.
    int status = r->m_iStatus;
    if (mode == 1 || mode == 3) {
        unsigned char word[2];
        if (!plk_RS232_Input(&port.Handle(), word, 2, progress)) return Fail(true, "没有读取到指定个数字节!");
        if (word[0] == 0xAA && word[1] == 0xAA) status = 1;
        else if (word[0] == 0xBB && word[1] == 0xBB) status = 2;
        else return Fail(true, "收到的状态字不正确!");
        r->m_iStatus = status;
    }
    // The length depends on the state, so the state word must be read first: mode 1 takes 451
    // bytes in the normal state and 953 in the harmonic one.
    std::vector<unsigned char> block(static_cast<size_t>(BlockSize(mode, status)));
    int got = plk_RS232_Input(&port.Handle(), block.data(), static_cast<int>(block.size()), progress);
    port.Close();
    if (!got) return Fail(true, "没有读取到指定个数字节!");
    if (block.back() != kCR) return Fail(true, "收到的0x0D不正确!");
    if (mode == 1 || mode == 3) {
        if (status == 1) DecodeNormal(block, r);
        else DecodeHarmonic(block, r);
    }
    if (mode == 2 || mode == 3) {
        if (status == 1) {
            // In mode 3 the curves follow the 450 bytes of the normal part; in mode 2 they start
            // the block.
            DecodeWaves(block, mode == 2 ? 0 : kNormalPart, r);
        } else if (status == 2) {
            // No curves are taken in the harmonic state, so those of an earlier reading are
            // cleared and do not pass for new ones.
            for (int i = 0; i < 480; ++i) r->m_iWave1[i] = r->m_iWave2[i] = 0;
        }
    }
    // Only a good reading is followed by the pause, with the port already closed.
    plk::Pause(500);
    return Outcome{true, true, ""};
}

// One bit per range, counted from the top: range 0 gives 0x80, range 3 gives 0x10 and range 7
// gives 0x01. A number outside 0 to 7 gives 0, with no bit set.
unsigned char RangeByte(int range) {
    return (range >= 0 && range < 8) ? static_cast<unsigned char>(0x80 >> range) : 0;
}

// Sends the ranges and collects one capture. A nonzero selector takes the current range from
// currentRangeAlt and is itself sent as 1.
Outcome QW4000Calibrate(int comPort, int address, int baud, int nineBit, CQW4000Reading* r, int voltageRange,
                        int currentRange, int currentRangeAlt, int selector, const PLK_PROGRESS* progress) {
    Port port;
    Outcome o = Opening(port, comPort, address, baud, nineBit, 0xA4, true, progress);
    if (!o.ok) return o;
    unsigned char args[3] = {RangeByte(voltageRange), RangeByte(selector ? currentRangeAlt : currentRange),
                             static_cast<unsigned char>(selector ? 1 : 0)};
    plk_RS232_Output(&port.Handle(), args, 3, progress);
    unsigned char cr = 0;
    // The analyser first confirms the three bytes with a 0x0D of its own; the capture block ends
    // with a second one.
    if (!plk_RS232_Input(&port.Handle(), &cr, 1, progress)) return Fail(true, "没有读取到0x0D!");
    if (cr != kCR) return Fail(true, "收到的0x0D不正确!");
    std::vector<unsigned char> block(kCaptureBlock);
    int got = plk_RS232_Input(&port.Handle(), block.data(), kCaptureBlock, progress);
    port.Close();
    if (!got) return Fail(true, "没有读取到指定个数!");
    if (block.back() != kCR) return Fail(true, "收到的结束码不正确!");
    // Byte 0 is not used. The two floats go to places 0 and 4, which plk_INS_QW4000_GetName calls
    // Urms and Irms; the other values of the record stay as they were.
    r->m_fValues[0] = MeterFloat(block, 1);
    r->m_fValues[4] = MeterFloat(block, 5);
    DecodeWaves(block, 9, r);
    return Outcome{true, true, ""};
}

// Sends 8 + 8 + 3 + 3 * 18 = 73 floats as 292 bytes in one piece and waits for a 0x0D. The order
// of the inserts is the order on the wire, and m_fUnsent is left out. The command is not repeated
// within Opening, so a missing echo ends this attempt.
Outcome QW4000WriteCal(int comPort, int address, int baud, int nineBit, QW4000CalValues* v,
                       const PLK_PROGRESS* progress) {
    Port port;
    Outcome o = Opening(port, comPort, address, baud, nineBit, 0xA5, false, progress);
    if (!o.ok) return o;
    std::vector<float> sent;
    sent.insert(sent.end(), v->m_fGroup1, v->m_fGroup1 + 8);
    sent.insert(sent.end(), v->m_fGroup2, v->m_fGroup2 + 8);
    sent.insert(sent.end(), v->m_fSingle, v->m_fSingle + 3);
    for (auto& t : v->m_fTables) sent.insert(sent.end(), t, t + 18);
    std::vector<unsigned char> bytes;
    for (float f : sent) {
        unsigned char b[4];
        plk_fToB4(&f, &b[0], &b[1], &b[2], &b[3]);
        bytes.insert(bytes.end(), b, b + 4);
    }
    plk_RS232_Output(&port.Handle(), bytes.data(), static_cast<int>(bytes.size()), progress);
    unsigned char cr = 0;
    int got = plk_RS232_Input(&port.Handle(), &cr, 1, progress);
    port.Close();
    if (!got) return Fail(true, "没有收到0x0D!");
    if (cr != kCR) return Fail(true, "收到的0x0D不正确!");
    return Outcome{true, true, ""};
}

// English has just two texts, chosen by whether the port had opened; Chinese shows the message of
// the step that failed.
void Show(const Outcome& o, int english) {
    if (english) platform::ShowMessage(o.opened ? "Communication Fail!" : "Open the port Fail!");
    else platform::ShowMessage(o.zh);
}

}  // namespace

extern "C" {

// Makes up to three attempts, each of which opens the port anew. As Opening can send the command
// three times itself, a silent analyser gets up to nine commands before 0 is returned. A bad mode
// or a null record returns 0 without touching the port.
int plk_INS_QW4000_Test(int comPort, int address, int baud, int nineBit, int mode, CQW4000Reading* record,
                        int showMessages, const PLK_PROGRESS* progress, int english) {
    if (mode < 1 || mode > 3 || !record) return 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Outcome o = QW4000Read(comPort, address, baud, nineBit, mode, record, progress);
        if (o.ok) return 1;
        if (attempt == 3) Show(o, english);  // the reading reports only its last failure
    }
    return 0;
}

// Repeats the whole exchange up to three times and stops at the first success. A null record
// returns 0 at once.
int plk_INS_QW4000_Cal(int comPort, int address, int baud, int nineBit, CQW4000Reading* record, int voltageRange,
                       int currentRange, int currentRangeAlt, int selector, int showMessages,
                       const PLK_PROGRESS* progress, int english) {
    if (!record) return 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Outcome o = QW4000Calibrate(comPort, address, baud, nineBit, record, voltageRange, currentRange,
                                    currentRangeAlt, selector, progress);
        if (o.ok) return 1;
        if (showMessages || attempt == 3) Show(o, english);
    }
    return 0;
}

// Each attempt sends all values again from the start, so a failure partway needs no resuming.
int plk_INS_QW4000_SetCal(int comPort, int address, int baud, int nineBit, QW4000CalValues* values, int showMessages,
                          const PLK_PROGRESS* progress, int english) {
    if (!values) return 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Outcome o = QW4000WriteCal(comPort, address, baud, nineBit, values, progress);
        if (o.ok) {
            if ((showMessages || attempt == 3) && !english) platform::ShowMessage("传送数据成功!");
            return 1;
        }
        if (showMessages || attempt == 3) Show(o, english);
    }
    return 0;
}

// Fills in the names and units by position: entry i belongs to m_fValues[i] for state 1 and to
// m_fHarmonicValues[i] for state 2. The caller's arrays must have room for 36 or 10 strings.
// Another state writes no names and sets the count to 0, yet still returns 1, so the count is what
// to test. A null count is allowed.
int plk_INS_QW4000_GetName(int state, std::string names[], std::string units[], int* count) {
    static const char* const kState1[36][2] = {
        {"Urms", "V"},     {"Umn(mean)", "V"}, {"Udc", "V"},       {"Uac", "V"},         {"Irms", "A"},
        {"Imn(mean)", "A"}, {"Idc", "A"},      {"Iac", "A"},       {"P", "W"},           {"S", "VA"},
        {"Q", "var"},      {"λ", ""},          {"φ", "°"},         {"fU(FreqU)", "Hz"},  {"fI(FreqI)", "Hz"},
        {"U+pk", "V"},     {"U-pk", "V"},      {"I+pk", "A"},      {"I-pk", "A"},        {"CfU", ""},
        {"CfI", ""},       {"FfU", ""},        {"FfI", ""},        {"Z", "Ω"},           {"Rs", "Ω"},
        {"Xs", "Ω"},       {"Rp", "Ω"},        {"Xp", "Ω"},        {"Pc", "W"},          {"WH_IF", "Wh"},
        {"WHA_IF", "Wh+"}, {"WHD_IF", "Wh-"},  {"AH_IF", "Ah"},    {"AHA_IF", "Ah+"},    {"AHD_IF", "Ah-"},
        {"INTEG_TA", ""},
    };
    static const char* const kState2[10][2] = {
        {"U", "V"}, {"I", "A"}, {"P", "W"}, {"S", "VA"}, {"Q", "var"},
        {"λ", ""},  {"φ", "°"}, {"Uthd", "%"}, {"Ithd", "%"}, {"Pthd", "%"},
    };
    int n = 0;
    const char* const(*table)[2] = nullptr;
    if (state == 1) {
        n = 36;
        table = kState1;
    } else if (state == 2) {
        n = 10;
        table = kState2;
    }
    for (int i = 0; i < n; ++i) {
        names[i] = table[i][0];
        units[i] = table[i][1];
    }
    if (count) *count = n;
    return 1;
}

}  // extern "C"
