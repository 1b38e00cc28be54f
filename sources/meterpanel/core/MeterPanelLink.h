#pragma once
// The power meter on the GPIB bus: open the device, ask its identity, read
// voltage, current and power, and hand the bus back. Every failure shows its
// message (fixed English texts) through the message sink; what the panel's
// display shows comes back as text.
#include <string>

#include "GpibLib.h"

class MeterPanelLink {
public:
    static constexpr int kBufferSize = 2048;
    static constexpr int kSecondaryAddress = 1;
    static constexpr const char* kValueQuery = ":MEASURE:NORMAL:ITEM:PRESET NORMAL;:MEASURE:NORMAL:VALUE?";

    explicit MeterPanelLink(GpibLib& lib) : m_lib(lib) {}

    // The device's descriptor, or -1 (after the message of the failure).
    int OpenDevice(int board, int primaryAddress);
    // 0 when the whole text was written, else 1.
    int WriteCommand(int ud, const std::string& text);
    // 0 when a reply came that fits the buffer, else 1; the reply without its
    // last byte (the meter's line feed).
    int ReadReply(int ud, std::string& reply, int size = kBufferSize);
    // The three values of a reply, "电压值:%s V\r\n电流值:%s A\r\n功率值:%s W\r\n";
    // false for a reply without two commas.
    static bool ShowValues(const std::string& reply, std::string& text);

    // Connect: opens the device and asks its identity; on success the text
    // "Device ID: ...\r\n\r\n" for the display and true. A failed
    // identification releases the device.
    bool Connect(int board, int primaryAddress, std::string& display);
    // One reading; false (and nothing for the display) unless it was written
    // and read; a reply of another form goes to the display as it came.
    bool Read(std::string& display);
    // Back to local control, and the device off line.
    void Disconnect();
    bool Connected() const { return m_bConnected; }

private:
    void Release();
    GpibLib& m_lib;
    bool m_bConnected = false;
    int m_ud = -1;
};
