#pragma once
// An instrument on the far end of a pseudo-terminal: the program under test
// opens Path() through the real serial-port class, the simulator plays the
// instrument on the master side. Every wait is bounded.
//
// Two ways to use it, one at a time:
// - the test (or a simulator's own thread) pulls the program's bytes with
//   ReadByte / Read and answers with Write;
// - a derived simulator calls Start() at the end of its constructor and Stop()
//   at the start of its destructor: a thread then hands every byte, with the
//   parity the port was set to when it arrived, to OnByte, which answers with
//   Write, and keeps a log of what came.
// A pseudo-terminal carries bytes but not parity; the line settings the
// program gave its end show on the master side (CMSPAR and PARODD as set;
// PARENB always reads clear): mark = CMSPAR|PARODD, space = CMSPAR alone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <termios.h>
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
    PtyDevice();  // throws when no pseudo-terminal can be had
    virtual ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    const std::string& Path() const { return m_path; }

    // ---- pulled by the test
    // One byte from the program, or -1 after `ms` without one.
    int ReadByte(int ms);
    // Up to n bytes, each within `ms` of the previous one.
    std::vector<uint8_t> Read(size_t n, int ms);
    void Drain();           // throws away what the program has written so far
    void FlushToProgram();  // throws away what was sent and the program has not read

    // ---- either way
    // Sends bytes to the program; false when the line took nothing for
    // `patienceMs` (or the pushing thread is stopping).
    bool Write(const void* data, size_t n, int patienceMs = 2000);
    bool Write(const std::vector<uint8_t>& data) { return Write(data.data(), data.size()); }
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    bool WriteByte(uint8_t b) { return Write(&b, 1); }
    // The line as the program set it.
    bool LineSettings(termios& t) const;
    Parity CurrentParity() const;
    bool MarkParity() const { return CurrentParity() == Parity::Mark; }
    bool SpaceParity() const { return CurrentParity() == Parity::Space; }
    bool NoParity() const { return CurrentParity() == Parity::None; }
    int Baud() const;  // 0 when unknown
    // Whether the program's side holds the port open now (the serial-port
    // class takes an exclusive lock on it).
    bool ProgramHasPortOpen() const;

    // ---- pushed to the simulator: every byte received so far, with its parity
    std::vector<Received> Log() const;
    std::vector<uint8_t> Bytes() const;
    std::vector<int> Addresses() const;  // the bytes that came under mark parity
    void ClearLog();

protected:
    virtual void OnByte(uint8_t b, Parity p) {}
    void Start();
    void Stop();

private:
    void Loop();
    int m_master = -1;
    int m_slave = -1;  // held open so that the program closing its side is no hang-up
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
