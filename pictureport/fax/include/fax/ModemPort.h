#pragma once
// The fax modem's serial port: the project's Serial class on "COMn", read
// and written a byte at a time, with the queue counts the engine's waits poll.
#include "Serial.h"

#include <cstdint>

namespace fax {

class ModemPort {
public:
    ModemPort();
    ~ModemPort();
    ModemPort(const ModemPort&) = delete;
    ModemPort& operator=(const ModemPort&) = delete;

    // Opens "COM<port>" at `baud`, 8 data bits, no parity, one stop bit; reads
    // return at once with what is there.
    bool Open(int port, uint32_t baud);
    void Close();
    bool IsOpen() const { return m_h != kInvalidSerialHandle; }

    int InputCount() const;   // bytes waiting to be read; 0 when closed
    int OutputCount() const;  // bytes not yet sent; 0 when closed
    // One waiting byte; false when none is waiting.
    bool ReadByte(uint8_t& b);
    bool WriteByte(uint8_t b);
    // Blocks up to `ms` real milliseconds until input is waiting.
    bool WaitInput(int ms) const;

private:
    Serial m_serial;
    SerialHandle m_h = kInvalidSerialHandle;
};

}  // namespace fax
