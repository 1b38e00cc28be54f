#pragma once
// An instrument on the far end of a pseudo-terminal. The program under test
// opens Path() through the real serial-port class; the device thread reads
// every byte it sends, notes the parity the port was set to when the byte
// arrived (read from the master side's termios), and hands the byte to
// OnByte, which answers through Send.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

enum class Parity { None, Mark, Space };
const char* ParityName(Parity p);

struct Received {
    uint8_t byte;
    Parity parity;
};

class PtyDevice {
public:
    PtyDevice();
    virtual ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    const std::string& Path() const { return m_path; }

    // Every byte received so far, with its parity.
    std::vector<Received> Log() const;
    std::vector<uint8_t> Bytes() const;
    void ClearLog();
    // Whether the program's side of the line is open now (it closed the port
    // when this is false after an exchange).
    bool ProgramHasPortOpen() const;

    void Send(const void* data, size_t n);
    void Send(const std::vector<uint8_t>& data) { Send(data.data(), data.size()); }

protected:
    // Called on the device thread for each byte; derived classes start the
    // thread with Start() at the end of their constructor and call Stop() in
    // their destructor.
    virtual void OnByte(uint8_t b, Parity p) = 0;
    void Start();
    void Stop();
    Parity CurrentParity() const;

private:
    void Loop();
    int m_master = -1;
    int m_slave = -1;  // kept open so that the program closing its side is no hang-up
    std::string m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Received> m_log;
};

// A device whose answer is a function of each byte and its parity.
class LambdaDevice : public PtyDevice {
public:
    using Handler = std::function<void(LambdaDevice&, uint8_t, Parity)>;
    explicit LambdaDevice(Handler h) : m_handler(std::move(h)) { Start(); }
    ~LambdaDevice() override { Stop(); }

protected:
    void OnByte(uint8_t b, Parity p) override { m_handler(*this, b, p); }

private:
    Handler m_handler;
};

// Text of a number with a decimal point whatever the process locale is,
// right-aligned in `width` characters (padded with `pad`), `decimals` decimals.
std::string Fixed(double value, int width, int decimals, char pad = ' ');
// The 4-byte meter float of a value.
void MeterFloat(float v, uint8_t* out);

}  // namespace sim
