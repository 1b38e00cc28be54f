// SupplyLib's exports: the reading by type name (the type decided once from
// its row, types.cpp), the type list, the version history, and the serial-port
// functions and conversions.
#include "plk.h"
#include "supply_internal.h"

extern "C" {

// Returns 0 after a reading and 1 when the name is unknown or no attempt succeeded. The kind is
// set as soon as the name is found, so it is also set when the reading then fails.
int SupplyLib_GetPower(std::string port, std::string type, int& kind, float& U, float& I, float& P, float& PF,
                       float& x1, float& x2, float& x3, float& x4, const SUPPLY_PROGRESS* progress,
                       int showProgress) {
    using namespace supply;
    const MeterType* t = FindType(type);
    if (!t) return 1;
    kind = t->kind;
    // Out refers to the caller's own variables: what a reader stores through it is already in U,
    // I, P and PF when the scaling below runs.
    Out out{U, I, P, PF, x1, x2, x3, x4, progress, showProgress};
    bool ok = false;
    for (int attempt = 0; attempt < t->attempts && !ok; ++attempt) ok = t->read(*t, port, out);
    if (!ok) return 1;
    // This must happen once, after the attempts. With a scale of 0.001 a raw current of 1500
    // becomes 1.5.
    I *= t->currentScale;
    // The ZJ readers deliver only U and I, so P is formed here from the scaled current: 220 and
    // 0.5 give 110.
    if (t->powerFromUI) {
        P = U * I;
        PF = 1.0f;
    }
    return 0;
}

// The caller's array needs room for every listed row, since no size is passed in. QW9811_115200 is
// left out here but can still be read by its name.
int SupplyLib_GetPowerList(int& count, std::string* names) {
    int n = 0;
    const supply::MeterType* types = supply::Types(n);
    count = 0;
    for (int i = 0; i < n; ++i)
        if (types[i].listed) names[count++] = types[i].name;
    return count;
}

std::string SupplyLib_GetVer() {
    static const char* const kLines[] = {
        "Ver 1.00(2003.12.9)第一次使用SupplyLib.Dll!",
        "Ver 1.01(2004.1.30) Add QW9822!",
        "Ver 1.02(2004.3.1) Add TYPE 8 BITS TYPE 9 BITS!",
        "Ver 1.03(2004.3.5) QW9805(NEW) ERROR!",
        "Ver 1.05(2004.8.23) QW9805(9BITS)",
        "Ver 1.06(2007.7.25) QW4000",
        "Ver 1.07(2007.8.23) ZJ(9BITS)",
        "Ver 1.07(2009.2.25) HLX-500B",
        "Ver 1.08(2008.12.19) MeterPanel",
        "Ver 1.09(2010.1.18) GVK1010B",
        "Ver 1.10(2010.9.14) QW9811_ARM",
        "Ver 1.11(2011.12) BT2402_9600_36",
    };
    std::string s;
    for (const char* l : kLines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

// The serial-port exports work on the caller's handle with the caller's
// values; only the handshake's own waits are the library's.
namespace {
// Each export builds a fresh Serial, so the caller's handle is what ties one call to the next.
Serial CallerSerial() { return Serial(Serial::SupplyForm()); }
}  // namespace

int Open(SUPPLY_HANDLE& h, std::string port, int baud) { return CallerSerial().Open(h, port, baud); }
int Close(SUPPLY_HANDLE& h) { return CallerSerial().Close(h); }
int SetReadTime(SUPPLY_HANDLE& h, int interval, int multiplier, int constant) {
    return CallerSerial().SetReadTime(h, interval, multiplier, constant);
}
int Output(SUPPLY_HANDLE& h, unsigned char* data, int count) { return CallerSerial().Output(h, data, count); }
int Input(SUPPLY_HANDLE& h, unsigned char* buffer, int count) { return CallerSerial().InputPlain(h, buffer, count); }
int SetDCBParity(SUPPLY_HANDLE& h, unsigned char parity) { return CallerSerial().SetDCBParity(h, parity); }
// The address handshake takes its Serial from MakeSerial, as the HLX and ZJ readers do, and not
// from CallerSerial.
int SetAd(SUPPLY_HANDLE& h, std::string address) { return supply::MakeSerial().SetAd(h, address); }
float btof196(unsigned char* bytes) { return plk_btof196(bytes); }
float btof(unsigned char* bytes) { return plk_btof(bytes); }
float ASCIItof(const char* chars, int count) {
    std::string ignored;
    return Serial::ASCIItof(chars, count, ignored);
}
float ASCIItof_2(const char* chars, int count, std::string& text) { return Serial::ASCIItof(chars, count, text); }
std::string sStringTo(unsigned char* bytes, int count) {
    std::string s;
    plk_sStringTo(&s, bytes, count);
    return s;
}
// Success is 1 and failure 0, the reverse of SupplyLib_GetPower, and a failure leaves v1 to v7
// untouched. The values are unscaled: v2, v3, v4 and v6 are what the BT2401 type reports as U, I,
// P and PF before its current is multiplied by 0.001.
int BT2401_FlashData(std::string port, float& v1, float& v2, float& v3, float& v4, float& v5, float& v6, float& v7) {
    float v[7] = {};
    if (!supply::ReadBT2401(port, v)) return 0;
    v1 = v[0];
    v2 = v[1];
    v3 = v[2];
    v4 = v[3];
    v5 = v[4];
    v6 = v[5];
    v7 = v[6];
    return 1;
}

}  // extern "C"
