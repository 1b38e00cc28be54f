/*
 * Turns each operation of the HLX source into one frame, sends it over m_serial and reduces the
 * outcome to 1 or 0. The simple commands share Command, while CmdRead makes its own call because
 * it brings back values. Failures end in Fail, which picks the message by command letter and
 * status, unless m_bShowMsg is 0. The caller must set m_strPort and m_iAddress beforehand, as both
 * are used anew for every transaction.
 */
#include "HLXComm.h"

#include <AppGlobals.h>

#include "hlx/Hlx.h"
#include "platform/message.h"

namespace {

// Port, handshake, no reply, wrong reply: the Chinese texts are common, the
// English ones are the command's.
constexpr const char* kZh[4] = {"打开串口失败!", "通讯失败, 地址握手失败!", "没有读取到反码!", "读取到反码不正确!"};
struct Texts {
    char letter;
    const char* en[4];
};
// The columns follow kZh. The last text of 'S' is empty because Command handles a wrong reply to
// 'S' itself and never passes it to Fail.
constexpr Texts kTexts[] = {
    {'S', {"Open Serial Port Fail!", "Comm Fail, Addr.!", "Can not read Data!", ""}},
    {'R', {"Open Serial Port Error!", "Comm. Fail,Addr.!", "Can not read Data!", "Read data error!"}},
    {'O', {"Can not open serial port!", "Comm. Fail,Addr!", "Can not read data!", "Read data error!"}},
    {'F', {"Can not open serial port!", "Comm. Fail, Addr.!", "Can not read data!", "Can not read data!"}},
    {'A', {"Can not open serial fail!", "Comm. Fail,Addr.!", "Can not read Data!", "Read Data error!"}},
    {'G', {"Open Serial Port!", "Comm. Fail,Addr.!", "Can not Read Data!", "Read data Error!"}},
};

// A letter without a row falls back to the 'S' texts. The result is always 0, so callers can
// return it directly.
int Fail(char letter, hlx::Status st) {
    const Texts* t = &kTexts[0];
    for (const Texts& c : kTexts)
        if (c.letter == letter) t = &c;
    // Any status other than the three named ones counts as a wrong reply, index 3.
    const int i = st == hlx::Status::NoPort ? 0 : st == hlx::Status::NoHandshake ? 1 : st == hlx::Status::NoReply ? 2 : 3;
    platform::ShowMessage2(g_bEnglish, kZh[i], t->en[i], platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return 0;
}

}  // namespace

CHLXComm::CHLXComm() : m_serial(Serial::SupplyForm()) {}

int CHLXComm::Command(char letter, const std::string& frame, int readMs) {
    const hlx::Status st = hlx::Command(m_serial, m_strPort, Address(), frame, readMs);
    if (st == hlx::Status::Ok) return 1;
    // The source did answer, so this gives 1 even with messages switched off; callers cannot tell
    // it from an accepted setting.
    if (letter == 'S' && st == hlx::Status::BadReply) {
        if (m_bShowMsg)
            platform::ShowMessage2(g_bEnglish, "设置失败,可是设置参数有误,或正在输出!", "Setting Error or Outputing...!",
                                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return 1;
    }
    return m_bShowMsg ? Fail(letter, st) : 0;
}

int CHLXComm::CmdSet(int range, float volts, float hertz) {
    const std::string frame = hlx::EncodeSet(range, volts, hertz);
    // An empty frame means the values could not be encoded. Only ranges 0 and 1 pass, and nothing
    // reaches the port otherwise.
    if (frame.empty() || range > 1) {
        // A value that its five-character field cannot carry is never sent cut.
        if (m_bShowMsg)
            platform::ShowMessage2(g_bEnglish, "电压范围设置有误,请重新设置!", "Voltage Setting Error,Please set again!",
                                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return 0;
    }
    return Command('S', frame, 5000);
}

int CHLXComm::CmdReset() { return Command('R', hlx::EncodeCommand('R'), 5000); }
// Switching on is given 10000 ms for the reply, twice the time of the other commands.
int CHLXComm::CmdOutputOn() { return Command('O', hlx::EncodeCommand('O'), 10000); }
int CHLXComm::CmdOutputOff() { return Command('F', hlx::EncodeCommand('F'), 5000); }

int CHLXComm::CmdChangeAddress(int address) {
    const std::string frame = hlx::EncodeChangeAddress(address);
    // An address that cannot be encoded gives 0 without a message. After a success m_iAddress
    // still holds the old address, so the caller has to update it.
    if (frame.empty()) return 0;
    return Command('A', frame, 5000);
}

int CHLXComm::CmdRead(float* volts, float* hertz, float* amps, float* watts, float* pf) {
    hlx::Reading r;
    const hlx::Status st = hlx::Read(m_serial, m_strPort, Address(), r);
    // On failure the method leaves before the outputs are written, so the caller's variables keep
    // their former values.
    if (st != hlx::Status::Ok) return m_bShowMsg ? Fail('G', st) : 0;
    *volts = r.volts, *hertz = r.hertz, *amps = r.amps, *watts = r.watts, *pf = r.pf;
    return 1;
}
