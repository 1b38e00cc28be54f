#pragma once
// One open port for the length of one exchange, on a caller's Serial: the
// steps of an instrument transaction (open, address, time-outs, write, read)
// as calls that say whether they worked, and the port closed on every way out.
#include <chrono>
#include <string>
#include <thread>

#include "Serial.h"

class SerialSession {
public:
    explicit SerialSession(Serial& serial) : m_serial(serial) {}
    ~SerialSession() { Close(); }
    SerialSession(const SerialSession&) = delete;
    SerialSession& operator=(const SerialSession&) = delete;

    bool Open(const std::string& name, int baud) { return m_serial.Open(m_h, name, baud) == 1; }
    void Close() {
        if (m_h != kInvalidSerialHandle) m_serial.Close(m_h);
    }
    bool IsOpen() const { return m_h != kInvalidSerialHandle; }
    // The address handshake in the port's form (Serial::SetAd).
    bool Address(const std::string& address) { return m_serial.SetAd(m_h, address) == 1; }
    bool Timeouts(int interval, int multiplier, int constant) {
        return m_serial.SetReadTime(m_h, interval, multiplier, constant) == 1;
    }
    bool Write(const void* data, int n) { return m_serial.Output(m_h, static_cast<const uint8_t*>(data), n) == 1; }
    bool Write(const std::string& text) { return Write(text.data(), static_cast<int>(text.size())); }
    bool WriteByte(uint8_t b) { return Write(&b, 1); }
    bool Read(void* data, int n) { return m_serial.Input(m_h, static_cast<uint8_t*>(data), n) == 1; }
    bool Parity(uint8_t code) { return m_serial.SetDCBParity(m_h, code) == 1; }
    // A wait of the instrument's timing, scaled as the port's time-outs are.
    void Pause(int ms) const {
        if (ms <= 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(ms * m_serial.Options().timeScale + 0.5)));
    }
    SerialHandle& Handle() { return m_h; }
    Serial& Port() { return m_serial; }

private:
    Serial& m_serial;
    SerialHandle m_h = kInvalidSerialHandle;
};
