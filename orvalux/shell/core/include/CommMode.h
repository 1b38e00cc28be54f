#pragma once
// The head's communication mode at start: the operator's choice in the
// communication-mode dialog, kept in its profile section "SeleMode", and the
// rule that decides whether the dialog is asked at all.
#include <string>

namespace platform {
class Profile;
}

// Profile section "SeleMode".
struct CommModeSettings {
    int mode = 0;                // 0 USB, 1 RS-232/485
    std::string port = "COM1";   // serial port text
    int showRs232 = 1;           // the dialog's "do not show again" check

    void Load(const platform::Profile& p);  // a mode above 1 (or below 0) reads as 0
    void Save(platform::Profile& p) const;
};

enum class CommModeStep {
    AskOperator,  // show the dialog
    Usb,          // the head has no serial line (baud rate 0): USB without asking
    Stored,       // not asked: the mode and port stored with the last choice
};
// hideDialog: "SHOW RS"/"SHOW" (nonzero hides the dialog); baudRate: "BAUDRATE" of "cal\set.dat".
CommModeStep ChooseCommModeStep(int hideDialog, int baudRate);

// The transport calls of the head's library. They are the library's exports
// unless a test puts its own in their place.
struct HeadTransportApi {
    int (*getCommMode)(int usb, const char* port) = nullptr;
    int (*setCommBaud)(int baud) = nullptr;
};
HeadTransportApi& HeadTransport();
HeadTransportApi DefaultHeadTransport();

// Selects the head's transport: USB (mode 0), or the serial line on `port` at
// `baud` (mode nonzero).
void SelectHeadTransport(int mode, const std::string& port, int baud);
