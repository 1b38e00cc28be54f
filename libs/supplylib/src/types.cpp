// The type names SupplyLib reads, each decided once from its row: protocol
// family, serial settings, reader and units.
#include <cctype>
#include <memory>

#include "SupplyLib_testing.h"
#include "block_decoders.h"
#include "hlx/Hlx.h"
#include "plk.h"
#include "rvzcomm/RVZ1010MComm.h"
#include "supply_internal.h"
#include "zj/Zj.h"

namespace supply {
namespace {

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

bool ReadQW4000(const MeterType&, const std::string& port, const Out& out) {
    int com = ComNumber(port);
    if (com <= 0) return false;
    auto rec = std::make_unique<CQW4000Reading>();
    if (!plk_INS_QW4000_Test(com, 9, 9600, 1, 1, rec.get(), 1, nullptr, 0)) return false;
    if (rec->m_iStatus == 1) {
        out.U = rec->m_fValues[0];
        out.I = rec->m_fValues[4];
        out.P = rec->m_fValues[8];
        out.PF = rec->m_fValues[11];
        return true;
    }
    if (rec->m_iStatus == 2) {
        out.U = rec->m_fHarmonicValues[0];
        out.I = rec->m_fHarmonicValues[1];
        out.P = rec->m_fHarmonicValues[2];
        out.PF = rec->m_fHarmonicValues[5];
        return true;
    }
    return false;  // a state the analyser never reports: no reading
}

bool ReadGVK(const MeterType&, const std::string& port, const Out& out) {
    // The source is read on the port its caller names; address and baud rate
    // stay the link's own.
    g_gvkLink.m_strPort = port;
    if (g_bGvkNotRemote) {
        if (g_gvkLink.SetRemote(1)) Pause(200);
        g_bGvkNotRemote = false;
    }
    if (!g_gvkLink.ReadValues()) return false;
    out.U = g_gvkLink.m_fVoltage;
    out.I = g_gvkLink.m_fCurrent;
    out.P = g_gvkLink.m_fPower;
    out.PF = g_gvkLink.m_fPF;
    return true;
}

bool ReadHlx(const MeterType& t, const std::string& port, const Out& out) {
    Serial serial = MakeSerial();
    hlx::Reading r;
    if (hlx::Read(serial, port, t.address, r) != hlx::Status::Ok) return false;
    out.U = r.volts;
    out.I = r.amps;
    out.P = r.watts;
    out.PF = r.pf;
    return true;
}

bool ReadZj(const MeterType& t, const std::string& port, const Out& out) {
    Serial serial = MakeSerial();
    zj::Reading r;
    if (zj::Read(serial, port, t.address ? t.address : "", r) != zj::Status::Ok) return false;
    out.U = r.volts;
    out.I = r.amps;
    return true;
}

bool ReadBT2401Type(const MeterType&, const std::string& port, const Out& out) {
    float v[7] = {};
    if (!ReadBT2401(port, v)) return false;
    out.U = v[1];
    out.I = v[2];
    out.P = v[3];
    out.PF = v[5];
    return true;
}

// Rows: name, kind, listed, reader, baud, address, block command, block length, block decoder,
// then the units and attempts where they differ.
const MeterType kTypes[] = {
    {"QW110", 1, true, ReadBlock, 2400, nullptr, 0x6E, 16, DecodeFloats<0, 4, 8, 12>},
    {"QW2010/S", 1, true, ReadBlock, 2400, nullptr, 0xCA, 1052, DecodeFloats<0, 4, 16, 8>},
    {"QW9805/02", 1, true, ReadBlock, 2400, nullptr, 0x05, 1052, DecodeFloats<0, 4, 16, 8>},
    {"QW9802_V1", 1, true, ReadQW9802V1, 2400, nullptr, 0x05, 21, nullptr},
    {"QW9805(NEW)", 1, true, ReadBlock, 2400, nullptr, 0x05, 36, DecodeQW9805New},
    {"QW9805(9BITS)", 1, true, ReadAddressedBlock, 2400, "05", 0, 36, DecodeQW9805Text},
    {"QW9810A", 1, true, ReadBlock, 2400, nullptr, 0x1A, 1465, DecodeFloats<1, 5, 21, 13>},
    {"QW9811/10", 1, true, ReadBlock, 2400, nullptr, 0x11, 1460, DecodeFloats<0, 4, 16, 8>},
    {"QW9830/30A", 2, true, ReadBlock, 2400, nullptr, 0x1E, 116, DecodeFloats<13, 29, 45, 61, 9, 25, 41, 57>},
    {"QW9832", 2, true, ReadBlock, 2400, nullptr, 0x20, 56, DecodeFloats<0, 8, 16, 24, 4, 12, 20, 28>},
    {"ZJ Series", 1, true, ReadZj, zj::kBaud, nullptr, 0, 0, nullptr, 1.0f, true},
    {"ZJ(9BITS)", 1, true, ReadZj, zj::kBaud, zj::kAddress, 0, 0, nullptr, 1.0f, true},
    {"ZJ5010", 1, true, ReadBlock, 2400, nullptr, 0x78, 14, DecodeZJ5010},
    {"QW9822", 1, true, ReadBlock, 2400, nullptr, 0x16, 46, DecodeQW9822},
    {"TYPE 8 BITS", 1, true, ReadType8, 2400, nullptr, 0xEE, 21, nullptr},
    {"TYPE 9 BITS", 1, true, ReadType8, 2400, "09", 0xEE, 21, nullptr},
    {"BT2401", 1, true, ReadBT2401Type, 2400, nullptr, 0, 0, nullptr, 0.001f},
    {"QW4000", 1, true, ReadQW4000, 9600, nullptr, 0, 0, nullptr},
    {"MeterPanel", 1, true, ReadMeterPanel, 9600, nullptr, 0, 0, nullptr},
    {"HLX-500B", 1, true, ReadHlx, hlx::kBaud, "68", 0, 0, nullptr},
    {"GVK1010B", 1, true, ReadGVK, 2400, nullptr, 0, 0, nullptr},
    {"QW9811_2400", 1, true, ReadFramed, 2400, nullptr, 0, 0, nullptr},
    {"QW9811_9600", 1, true, ReadFramed, 9600, nullptr, 0, 0, nullptr},
    {"BT2402_9600_36", 1, true, ReadBT2402, 9600, nullptr, 0, 0, nullptr, 0.001f, false, 3},
    {"QW9811_115200", 1, false, ReadFramed, 115200, nullptr, 0, 0, nullptr},
};

}  // namespace

const MeterType* FindType(const std::string& name) {
    for (const MeterType& t : kTypes)
        if (name == t.name) return &t;
    return nullptr;
}

const MeterType* Types(int& count) {
    count = static_cast<int>(std::size(kTypes));
    return kTypes;
}

}  // namespace supply

extern "C" void SupplyLib_ResetLoadState() { supply::g_bGvkNotRemote = true; }
