/*
 * Sends each command as one call into gvk and lets Report turn the resulting status into a message
 * and a result of 1 or 0. The port and address are taken from the members at each command, so a
 * change to them counts from the next command on. What the source sends back reaches the caller's
 * table or variables only on Status::Ok.
 */
#include "GVKComm.h"

#include <AppGlobals.h>

#include "GVKCalTable.h"
#include "platform/message.h"

namespace {

// The English texts differ by command; the Chinese ones are the same for all.
// In the order of the failures: port, handshake, no reply, wrong reply.
constexpr const char* kZh[4] = {"打开串口失败!", "通讯失败, 地址握手失败!", "没有读取到反码!", "读取到反码不正确!"};
// The texts in en stand in the order of FailureIndex, the same as in kZh; one index serves both.
struct CommandTexts {
    char letter;
    const char* en[4];
};
// The first entry also serves a letter that has no entry of its own, so it has to stay a complete
// set of texts.
constexpr CommandTexts kTexts[] = {
    {'S', {"Can not open serial port!", "Address error!", "Can not read!", "Read data error!"}},
    {'D', {"Can not open serial port!", "Comm. Fail,Address error!", "Can not read !", "Read data error!"}},
    {'R', {"Can not open serial port!", "Comm. Address error!", "Can not read!", "Read data error!"}},
    {'O', {"Can not open serial port!", "Comm.Fail,Address error!", "Can not read!", "Read data error!"}},
    {'F', {"Can not open serail port!", "Comm.Fail,Address error!", "Can not read!", "Read data error!"}},
    {'E', {"Open serial port error!", "Comm.Fail,Address Error!", "Can not read!", "Read data error!"}},
    {'W', {"Can not open serial port!", "Comm.Fail,Address error!", "Can not read!", "Read data error!"}},
    {'A', {"Open Serial port fail!", "Comm.Fail,Addr. Error!", "Can not read!", "Read data error!"}},
    {'T', {"Open serial port error!", "Comm.Fail,Address Error!", "Can not read!", "Read data error!"}},
};

// Gives the column of the texts. Any status without a case of its own counts as a wrong reply, so
// a new gvk::Status needs a case here, or handling in Report beforehand, to get another text.
int FailureIndex(gvk::Status st) {
    switch (st) {
        case gvk::Status::NoPort: return 0;
        case gvk::Status::NoHandshake: return 1;
        case gvk::Status::NoReply: return 2;
        default: return 3;
    }
}

}  // namespace

CGVKComm::CGVKComm() : m_serial(Serial::SupplyForm()) {}

// The letter only picks the English wording and sends nothing. For example 'D' with NoHandshake
// gives index 1 and "Comm. Fail,Address error!". The result is 1 for OutputOn too, so a caller
// cannot tell from a 1 alone that the setting was taken.
int CGVKComm::Report(char letter, gvk::Status status) const {
    if (status == gvk::Status::Ok) return 1;
    if (status == gvk::Status::OutputOn) {
        // The source keeps its output; the setting is not taken, and no
        // communication failure follows.
        if (m_bShowMsg)
            platform::ShowMessage2(g_bEnglish, "请先关断再设置!", "Please press OFF!", platform::MsgButtons::Ok,
                                   platform::MsgIcon::Error);
        return 1;
    }
    // Comes after the OutputOn case, whose result stays 1 even when messages are off; the
    // remaining statuses give 0 with or without a message.
    if (!m_bShowMsg) return 0;
    if (status == gvk::Status::BadFrame) {
        // A value that its five-character field cannot carry is never sent cut.
        platform::ShowMessage2(g_bEnglish, "设置值超出范围,未发送!", "Value out of range, nothing sent!", {},
                               platform::MsgIcon::Error);
        return 0;
    }
    const CommandTexts* t = &kTexts[0];
    for (const CommandTexts& c : kTexts)
        if (c.letter == letter) t = &c;
    const int i = FailureIndex(status);
    platform::ShowMessage2(g_bEnglish, kZh[i], t->en[i], platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return 0;
}

int CGVKComm::CmdSet(int range, float volts, int choice, float hertz) {
    return Report('S', gvk::Command(m_serial, m_strPort, Address(), gvk::EncodeSet(range, volts, choice, hertz)));
}

// Takes the DA value itself where CmdSet takes volts; the automatic calibration drives its points
// through this one.
int CGVKComm::CmdSetDA(int range, float da, int choice, float hertz) {
    return Report('D', gvk::Command(m_serial, m_strPort, Address(), gvk::EncodeSetDA(range, da, choice, hertz)));
}

int CGVKComm::CmdReset() { return Report('R', gvk::Command(m_serial, m_strPort, Address(), gvk::EncodeCommand('R'))); }

int CGVKComm::CmdOutputOn() {
    return Report('O', gvk::Command(m_serial, m_strPort, Address(), gvk::EncodeCommand('O')));
}

int CGVKComm::CmdOutputOff() {
    return Report('F', gvk::Command(m_serial, m_strPort, Address(), gvk::EncodeCommand('F')));
}

// Upload runs from the source to the program. The numbers arrive in a local copy, so a failed
// transfer leaves the table as it was.
int CGVKComm::CmdUploadCoefficients(CGVKCalTable& table) {
    gvk::Coefficients c = table.Coefficients();
    const gvk::Status st = gvk::Upload(m_serial, m_strPort, Address(), c);
    if (st == gvk::Status::Ok) table.SetCoefficients(c);
    return Report('E', st);
}

// The opposite direction: the table's pairs go to the source in one command, and the table is not
// changed.
int CGVKComm::CmdDownloadCoefficients(const CGVKCalTable& table) {
    return Report('W', gvk::Command(m_serial, m_strPort, Address(), gvk::EncodeDownload(table.Coefficients())));
}

// The request goes out under the present address, and m_iAddress is not changed here. Later
// commands keep using the old address until the caller sets the new one.
int CGVKComm::CmdChangeAddress(int address) {
    return Report('A', gvk::Command(m_serial, m_strPort, Address(), gvk::EncodeChangeAddress(address)));
}

// The five values are written together on Ok and otherwise left alone. None of the pointers may be
// null, so a caller wanting only the volts still has to pass all five.
int CGVKComm::CmdReadMeasure(float* hertz, float* volts, float* amps, float* watts, float* pf) {
    gvk::Measure m;
    const gvk::Status st = gvk::ReadMeasure(m_serial, m_strPort, Address(), m);
    if (st == gvk::Status::Ok) *hertz = m.hertz, *volts = m.volts, *amps = m.amps, *watts = m.watts, *pf = m.pf;
    return Report('T', st);
}
