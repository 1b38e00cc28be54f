/*
 * Stores the choice between USB and a serial port for the measuring head and passes it to the
 * driver through a replaceable table of calls, in which an empty entry is skipped.
 */
#include "CommMode.h"

#include "OrvaBus.h"
#include "platform/profile.h"

namespace {
const char* const kSection = "SeleMode";
}

void CommModeSettings::Load(const platform::Profile& p) {
    mode = p.GetInt(kSection, "Mode", 0);
    if (mode < 0 || mode > 1) mode = 0;
    port = p.GetString(kSection, "COMM", "COM1");
    showRs232 = p.GetInt(kSection, "SHOW RS232", 1);
}

void CommModeSettings::Save(platform::Profile& p) const {
    p.WriteInt(kSection, "Mode", mode);
    p.WriteString(kSection, "COMM", port);
    p.WriteInt(kSection, "SHOW RS232", showRs232);
}

CommModeStep ChooseCommModeStep(int hideDialog, int baudRate) {
    // A baud rate of 0 selects USB even when the dialog is not hidden.
    if (baudRate == 0) return CommModeStep::Usb;
    return hideDialog ? CommModeStep::Stored : CommModeStep::AskOperator;
}

HeadTransportApi DefaultHeadTransport() {
    HeadTransportApi api;
    api.getCommMode = ORVA_GetCommMode;
    api.setCommBaud = ORVA_SetCommBaud;
    return api;
}

HeadTransportApi& HeadTransport() {
    static HeadTransportApi api = DefaultHeadTransport();
    return api;
}

void SelectHeadTransport(int mode, const std::string& port, int baud) {
    const HeadTransportApi& api = HeadTransport();
    // The driver's flag is the reverse of the stored mode: mode 0 passes 1 and sets no baud rate,
    // the serial mode passes 0 and then the baud rate.
    if (mode == 0) {
        if (api.getCommMode) api.getCommMode(1, port.c_str());
        return;
    }
    if (api.getCommMode) api.getCommMode(0, port.c_str());
    if (api.setCommBaud) api.setCommBaud(baud);
}
