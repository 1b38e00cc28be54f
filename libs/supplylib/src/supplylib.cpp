// SupplyLib's exports: the reading by type name, the type list, the version
// history, and the serial-port functions and conversions.
#include <cctype>
#include <memory>

#include "plk.h"
#include "rvzcomm/RVZ1010MComm.h"
#include "supply_internal.h"

namespace {

const char* const kTypeList[24] = {
    "QW110",       "QW2010/S",   "QW9805/02",  "QW9802_V1",  "QW9805(NEW)", "QW9805(9BITS)",
    "QW9810A",     "QW9811/10",  "QW9830/30A", "QW9832",     "ZJ Series",   "ZJ(9BITS)",
    "ZJ5010",      "QW9822",     "TYPE 8 BITS", "TYPE 9 BITS", "BT2401",    "QW4000",
    "MeterPanel",  "HLX-500B",   "GVK1010B",   "QW9811_2400", "QW9811_9600", "BT2402_9600_36",
};

// The GVK source link, with the construction defaults, and whether it still
// has to be switched to remote control (once per load of the library).
CRVZ1010MComm g_gvkLink;
bool g_bGvkNotRemote = true;

// The whole port number of a "COMn" name (COM12 is 12); 0 when there is none.
// The letters may be in either case, as the serial-port class takes them.
int ComNumber(const std::string& port) {
    std::string upper = port;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t at = upper.rfind("COM");
    if (at == std::string::npos) return 0;
    size_t i = at + 3;
    int n = 0;
    bool any = false;
    while (i < port.size() && std::isdigit(static_cast<unsigned char>(port[i])) && n < 100000) {
        n = n * 10 + (port[i] - '0');
        ++i;
        any = true;
    }
    return any && i == port.size() ? n : 0;
}

bool ReadQW4000(const std::string& port, float& U, float& I, float& P, float& PF) {
    int com = ComNumber(port);
    if (com <= 0) return false;
    auto rec = std::make_unique<CQW4000Reading>();
    if (!plk_INS_QW4000_Test(com, 9, 9600, 1, 1, rec.get(), 1, nullptr, 0)) return false;
    if (rec->m_iStatus == 1) {
        U = rec->m_fValues[0];
        I = rec->m_fValues[4];
        P = rec->m_fValues[8];
        PF = rec->m_fValues[11];
        return true;
    }
    if (rec->m_iStatus == 2) {
        U = rec->m_fHarmonicValues[0];
        I = rec->m_fHarmonicValues[1];
        P = rec->m_fHarmonicValues[2];
        PF = rec->m_fHarmonicValues[5];
        return true;
    }
    return false;  // a state the analyser never reports: no reading
}

bool ReadGVK(const std::string& port, float& U, float& I, float& P, float& PF) {
    // The source is read on the port its caller names; address and baud rate
    // stay the link's own.
    g_gvkLink.m_strPort = port;
    if (g_bGvkNotRemote) {
        if (g_gvkLink.SetRemote(1)) supply::Pause(200);
        g_bGvkNotRemote = false;
    }
    if (!g_gvkLink.ReadValues()) return false;
    U = g_gvkLink.m_fVoltage;
    I = g_gvkLink.m_fCurrent;
    P = g_gvkLink.m_fPower;
    PF = g_gvkLink.m_fPF;
    return true;
}

bool IsOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

}  // namespace

extern "C" {

int SupplyLib_GetPower(std::string port, std::string type, int& kind, float& U, float& I, float& P, float& PF,
                       float& x1, float& x2, float& x3, float& x4, const SUPPLY_PROGRESS* progress,
                       int showProgress) {
    using namespace supply;
    const bool known = type == "QW9811_115200" || [&] {
        for (const char* n : kTypeList)
            if (type == n) return true;
        return false;
    }();
    if (!known) return 1;
    kind = (type == "QW9830/30A" || type == "QW9832") ? 2 : 1;
    Out out{U, I, P, PF, x1, x2, x3, x4, progress, showProgress};
    bool ok = false;
    if (type == "BT2402_9600_36") {
        float u = 0, i = 0, p = 0, pf = 0;
        for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = ReadBT2402(port, u, i, p, pf);
        if (ok) {
            U = u;
            I = i * 0.001f;
            P = p;
            PF = pf;
        }
    } else if (type == "QW4000") {
        ok = ReadQW4000(port, U, I, P, PF);
    } else if (type == "GVK1010B") {
        ok = ReadGVK(port, U, I, P, PF);
    } else if (type == "HLX-500B" || type == "TYPE 8 BITS" || type == "TYPE 9 BITS" || type == "QW9805(9BITS)") {
        ok = ReadAddressedType(type, port, out);
    } else if (type == "ZJ Series" || type == "ZJ(9BITS)") {
        ok = ReadAddressedType(type, port, out);
        if (ok) {
            P = U * I;
            PF = 1.0f;
        }
    } else if (type == "BT2401") {
        float v[7] = {};
        ok = BT2401_FlashData(port, v[0], v[1], v[2], v[3], v[4], v[5], v[6]) == 1;
        if (ok) {
            U = v[1];
            I = v[2] * 0.001f;
            P = v[3];
            PF = v[5];
        }
    } else if (type == "MeterPanel") {
        ok = ReadMeterPanel(port, out);
    } else if (IsOneOf(type, {"QW9811_2400", "QW9811_9600", "QW9811_115200"})) {
        int baud = type == "QW9811_2400" ? 2400 : type == "QW9811_9600" ? 9600 : 115200;
        ok = ReadFramed(port, baud, 9, out);
    } else if (type == "QW9802_V1") {
        ok = ReadQW9802V1(port, out);
    } else {
        ok = ReadBlockType(type, port, out);
    }
    return ok ? 0 : 1;
}

int SupplyLib_GetPowerList(int& count, std::string* names) {
    for (int i = 0; i < 24; ++i) names[i] = kTypeList[i];
    count = 24;
    return 24;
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

int Open(SUPPLY_HANDLE& h, std::string port, int baud) { return supply::MakeSerial().Open(h, port, baud); }
int Close(SUPPLY_HANDLE& h) { return supply::MakeSerial().Close(h); }
int SetReadTime(SUPPLY_HANDLE& h, int interval, int multiplier, int constant) {
    return supply::MakeSerial().SetReadTime(h, interval, multiplier, constant);
}
int Output(SUPPLY_HANDLE& h, unsigned char* data, int count) { return supply::MakeSerial().Output(h, data, count); }
int Input(SUPPLY_HANDLE& h, unsigned char* buffer, int count) {
    return supply::MakeSerial().InputPlain(h, buffer, count);
}
int SetDCBParity(SUPPLY_HANDLE& h, unsigned char parity) { return supply::MakeSerial().SetDCBParity(h, parity); }
int SetAd(SUPPLY_HANDLE& h, std::string address) {
    Serial serial = supply::MakeSerial();
    return supply::Handshake(serial, h, address);
}
float btof196(unsigned char* bytes) { return plk_btof196(bytes); }
float btof(unsigned char* bytes) { return plk_btof(bytes); }
float ASCIItof(const char* chars, int count) {
    std::string ignored;
    return supply::MakeSerial().ASCIItof(chars, count, ignored);
}
float ASCIItof_2(const char* chars, int count, std::string& text) {
    return supply::MakeSerial().ASCIItof(chars, count, text);
}
std::string sStringTo(unsigned char* bytes, int count) {
    std::string s;
    plk_sStringTo(&s, bytes, count);
    return s;
}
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
