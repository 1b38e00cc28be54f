#pragma once
// Serial ports for the instrument drivers.
//
// A port is a termios device. The caller owns the port handle (a file
// descriptor) and passes it by reference to every operation, so one Serial
// object can serve any number of ports in turn. Drivers open the port, run one
// exchange and close it again.
//
// Port names: "COMn" (also "\\.\COMn") resolves through the section "Ports",
// key "COMn", of the ports profile set with SetPortsProfile, else to
// /dev/ttyS<n-1>. A name that begins with '/' is used as the device path.
//
// Read time-outs follow the Windows communication time-outs: each read call of
// n bytes may take at most multiplier * n + constant ms in all (no limit when
// both are 0), and at most `interval` ms between two bytes once the first has
// come. An interval of kSerialMaxTimeout with both totals 0 returns at once with
// what is already there. Transfers here are byte at a time, so the per-byte
// limit of every one-byte read is multiplier + constant.
//
// The variants that the drivers need are options of the one class:
//   Serial::FullForm()     RTS low at open, 10 ms pause after an address handshake,
//                          progress reports while reading
//   Serial::PlainForm()    the form of the spectrometer link and the head library
//   Serial::SupplyForm()   RTS as it was, no pause after the handshake
//   Serial::DriverForm()   RTS high at open; only "COM" names; every operation
//                          fails while the last open was refused
//   Serial::ConsoleForm()  RTS high at open, 10 ms pause after an address handshake,
//                          no progress display (the source control panel's links)
//   Serial::TalvexForm()   RTS as it was, 10 ms pause after the handshake, no
//                          progress reports, every write in one go (a write that
//                          does not take every byte fails)
#include <cstdint>
#include <string>

using SerialHandle = int;
constexpr SerialHandle kInvalidSerialHandle = -1;
constexpr uint32_t kSerialMaxTimeout = 0xFFFFFFFFu;

enum SerialParity : uint8_t { kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4 };

// Receives the progress of Input while a progress display is attached
// (the progress bar of the full form).
class SerialProgress {
public:
    virtual ~SerialProgress() = default;
    virtual void Show() = 0;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void Hide() = 0;
};

struct SerialOptions {
    enum class Rts { AsRead, Disable, Enable };
    Rts rts = Rts::Disable;         // RTS line set by Open (OpenPlain leaves it as it was)
    int addressPauseMs = 10;        // pause after a successful SetAd
    bool comNamesOnly = false;      // refuse names that do not begin "COM"
    bool failWhileRefused = false;  // after a refused Open, every operation fails until the next open
    bool progress = true;           // Input reports to the attached progress display
    bool blockWrites = false;       // Output writes the whole block at once instead of byte by byte
    // Test hook: scales the interval and constant of every read time-out set on
    // the port (1.0 is the instruments' timing), so simulator tests of time-outs
    // run in milliseconds.
    double timeScale = 1.0;
};

// How one nine-bit address handshake runs: the read time-outs while waiting for
// the answer (timeoutMs / 2 ms a byte / timeoutMs), the parity the port goes
// on with, the pause after a correct answer, whether the answer's read reports
// to the progress display, and the parity of the address byte itself (mark on
// a nine-bit line; none where a meter takes its address as a plain byte).
struct AddressForm {
    int timeoutMs = 2500;
    uint8_t after = kParitySpace;
    int pauseMs = 0;
    bool progress = false;
    uint8_t during = kParityMark;
};

class Serial {
public:
    static SerialOptions FullForm();
    static SerialOptions PlainForm();
    static SerialOptions SupplyForm();
    static SerialOptions DriverForm();
    static SerialOptions ConsoleForm();
    static SerialOptions TalvexForm();

    explicit Serial(const SerialOptions& options = FullForm());
    virtual ~Serial();
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;

    const SerialOptions& Options() const { return m_options; }

    // Opens the port exclusively: 8 data bits, no parity, one stop bit, raw bytes,
    // the given baud rate (a rate the port cannot take is refused); RTS as the form says.
    // A port whose settings cannot be applied is closed again.
    int Open(SerialHandle& h, const std::string& port, int baud);
    int OpenPlain(SerialHandle& h, const std::string& port, int baud);  // leaves RTS as it was
    int Close(SerialHandle& h);

    int SetReadTime(SerialHandle& h, int interval, int multiplier, int constant);
    int Output(SerialHandle& h, const uint8_t* data, int count);       // one write per byte
    int OutputBlock(SerialHandle& h, const uint8_t* data, int count);  // the whole block in one go
    int Input(SerialHandle& h, uint8_t* buffer, int count);            // one read per byte, with progress
    int InputPlain(SerialHandle& h, uint8_t* buffer, int count);       // the same without progress
    int SetDCBParity(SerialHandle& h, uint8_t parity);
    int Purge(SerialHandle& h);  // discards both queues; always 1 on an open port
    int PurgeOutput(SerialHandle& h, const uint8_t* data, int count);

    // The nine-bit address handshake, the one form every driver uses: the read
    // time-outs of the form, the address byte under the form's parity (mark),
    // one byte read, the form's parity after it whatever came; 1 when the byte
    // was the complement of the address (then the form's pause), else 0.
    int Address(SerialHandle& h, uint8_t address, const AddressForm& form);
    // The address byte of an address text: its decimal value truncated to an
    // integer, the low 8 bits ("68" 0x44, "09" 9, "265.7" 9, "-1" 0xFF); 0 for
    // a text that is no number.
    static uint8_t AddressByte(const std::string& text);
    // The instruments' handshake with an address text: 2500/2/2500 ms, space
    // parity afterwards, the form's pause, progress as Input reports it.
    int SetAd(SerialHandle& h, const std::string& address);
    // The head library's form: shorter time-outs, parity none afterwards, 20 ms pause.
    int SendAddress(SerialHandle& h, uint8_t address, int timeoutMs = 1500);
    // SetAd that leaves the port without parity after the answer.
    int SetAdNoParity(SerialHandle& h, const std::string& address);
    // Addressing on an RS-485 line that does not answer: the address byte under
    // mark parity, the form's pause, then space parity. 1 on an open port.
    int SendAd(SerialHandle& h, const std::string& address);

    // Modem control lines.
    int SetDTR(SerialHandle& h, bool on);
    int SetRTS(SerialHandle& h, bool on);

    // Copies `count` characters (at most 31) into `text` and returns their decimal value.
    static float ASCIItof(const char* chars, int count, std::string& text);
    // Copies the text into `bytes` (at most `capacity` of them); `count` is the number copied.
    void sStringTo(const std::string& text, uint8_t* bytes, int capacity, int& count) const;

    // Number formats and the check of the photometer heads' frames.
    // The meter float: b[0] the exponent byte (the IEEE exponent plus one, 0 for
    // 0), b[3] bit 7 the sign, b[3] bits 0-6, b[2] and b[1] the mantissa from
    // high to low (0x80 0 0 0 is 1.0, 0x81 0 0 0x80 is -2.0).
    static float btof196(const uint8_t b[4]);
    // An IEEE single, most significant byte first (0x3F 0x80 0 0 is 1.0).
    static float Tof(const uint8_t b[4]);
    // The heads' CRC-16: the CRC-16/MODBUS value C (polynomial 0x8005
    // reflected, start 0xFFFF) with its two bytes exchanged; its low byte goes
    // first on the wire, so a frame carries C's high byte first (01 03 00 00
    // 00 01: C 0x0A84, result 0x840A, sent 0x0A 0x84). 0xFFFF for no bytes.
    static uint16_t Crc16(const uint8_t* data, int count);

    void SetProgress(SerialProgress* progress) { m_pProgress = progress; }
    void SetTimeScale(double scale) { m_options.timeScale = scale > 0 ? scale : 1.0; }
    SerialProgress* Progress() const { return m_pProgress; }

    // Where "COMn" names are looked up (an INI file; empty: no lookup).
    static void SetPortsProfile(const std::string& iniPath);
    // The device path of a port name; empty when the name is not a port name.
    static std::string DevicePath(const std::string& port);
    // Baud rate of an open port as the port reports it (0 when unknown).
    static int CurrentBaud(SerialHandle h);

private:
    int OpenImpl(SerialHandle& h, const std::string& port, int baud, SerialOptions::Rts rts);
    int InputImpl(SerialHandle& h, uint8_t* buffer, int count, bool withProgress);
    bool Usable(SerialHandle h) const;

    SerialOptions m_options;
    SerialProgress* m_pProgress = nullptr;
    bool m_bRefused = false;
};
