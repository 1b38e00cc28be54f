/*
 * Runs a session with the power meter over GpibLib. Connect opens the device, asks for its
 * identity and only then marks the link connected; Read needs that mark, sends the value query and
 * turns the reply into display text; Disconnect gives the device back. WriteCommand and ReadReply
 * return 0 for success, so a true result in the conditions below means failure. m_ud is -1
 * whenever no device is held.
 */
#include "MeterPanelLink.h"

#include <vector>

#include "platform/message.h"

namespace {
void Error(const std::string& text) { platform::ShowMessage(text, platform::MsgButtons::Ok, platform::MsgIcon::Error); }
}  // namespace

int MeterPanelLink::OpenDevice(int board, int primaryAddress) {
    if (!m_lib.Load()) {
        Error(m_lib.Error());
        return -1;
    }
    const int ud = m_lib.ibdev(board, primaryAddress, kSecondaryAddress, GpibLib::kT3s, 1, 0);
    if (ud < 0 || (m_lib.Sta() & GpibLib::kErr)) {
        if (m_lib.Err() == GpibLib::kEdvr) Error("The board index passed to ibdev cannot be found.");
        else if (m_lib.Err() == GpibLib::kEneb) Error("GPIB board is not recognized.");
        return -1;
    }
    // Clears the device and polls its status before the first query. These results are not used;
    // Connect notices a silent meter when it asks for the identity.
    m_lib.ibclr(ud);
    char poll = 0;
    m_lib.ibrsp(ud, &poll);
    m_lib.ibconfig(ud, GpibLib::kIbcTmo, GpibLib::kT3s);
    return ud;
}

int MeterPanelLink::WriteCommand(int ud, const std::string& text) {
    m_lib.ibwrt(ud, text.data(), static_cast<long>(text.size()));
    // Both tests are needed: the count catches a partial write, the ERR bit a failed one.
    return m_lib.Cnt() == static_cast<int>(text.size()) && !(m_lib.Sta() & GpibLib::kErr) ? 0 : 1;
}

int MeterPanelLink::ReadReply(int ud, std::string& reply, int size) {
    std::vector<char> buffer(static_cast<size_t>(size));
    m_lib.ibrd(ud, buffer.data(), size);
    const int n = m_lib.Cnt();
    // A reply that fills the buffer may go on beyond it.
    if (n >= size || n <= 0 || (m_lib.Sta() & GpibLib::kErr)) return 1;
    // With a size of 2048, a reply of 2047 bytes is accepted and gives 2046 characters, while 2048
    // bytes are refused. A single byte gives an empty reply.
    reply.assign(buffer.data(), static_cast<size_t>(n - 1));
    return 0;
}

bool MeterPanelLink::ShowValues(const std::string& reply, std::string& text) {
    const size_t first = reply.find(',');
    // Without a first comma there is no second search, since npos + 1 would wrap to 0 and start
    // again at the beginning.
    const size_t second = first == std::string::npos ? first : reply.find(',', first + 1);
    if (second == std::string::npos) return false;
    // For "220.1,0.5,110" the commas are at 5 and 9, giving 220.1 V, 0.5 A and 110 W. Further
    // commas stay in the power text.
    text = "电压值:" + reply.substr(0, first) + " V\r\n电流值:" + reply.substr(first + 1, second - first - 1) +
           " A\r\n功率值:" + reply.substr(second + 1) + " W\r\n";
    return true;
}

void MeterPanelLink::Release() {
    if (m_ud < 0) return;
    // Local control has to be restored first, because taking the device off line ends the use of
    // its descriptor. The -1 afterwards makes a second Release do nothing.
    m_lib.ibloc(m_ud);
    m_lib.ibonl(m_ud, 0);
    m_ud = -1;
}

bool MeterPanelLink::Connect(int board, int primaryAddress, std::string& display) {
    // An open connection is kept: the arguments are ignored and display stays as it was.
    if (m_bConnected) return true;
    m_ud = OpenDevice(board, primaryAddress);
    if (m_ud < 0) return false;
    std::string identity;
    if (WriteCommand(m_ud, "*IDN?")) {
        Error("Write command to the meter error!\nPlease make sure the board num and primary is right!");
        Release();
        return false;
    }
    if (ReadReply(m_ud, identity)) {
        Error("Get the meter's IDN error!");
        Release();
        return false;
    }
    display = "Device ID: " + identity + "\r\n\r\n";
    m_bConnected = true;
    return true;
}

bool MeterPanelLink::Read(std::string& display) {
    if (!m_bConnected) {
        Error("Please connect to the meter first!");
        return false;
    }
    std::string reply;
    if (WriteCommand(m_ud, kValueQuery)) {
        Error("Write command to the meter error!");
        // A failed reading leaves the device open and connected, so Read can simply be called
        // again.
        return false;
    }
    if (ReadReply(m_ud, reply)) {
        Error("Get data from the meter error!");
        return false;
    }
    if (!ShowValues(reply, display)) {
        // Shown as it came, so that nothing the meter said is lost.
        display = reply + "\r\n";
        Error("The data from the meter is not in the expected form!");
    }
    return true;
}

void MeterPanelLink::Disconnect() {
    Release();
    m_bConnected = false;
}
