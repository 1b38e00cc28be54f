// The serial-port class against a pseudo-terminal.
#include "PtyDevice.h"
#include "Serial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;

namespace {

// Opens the port class on one end of a pseudo-terminal and plays the instrument on the other, so
// the tests see both the results the class returns and the bytes, baud rate and parity that reach
// the line. Tests follow one order: open, set the read time-outs where bytes are to be read,
// exchange, close. Plain transfers are played from the test's own thread. Address handshakes need
// a second thread that answers while the port waits, and progress reports go to a recorder that
// keeps their order. Port names, number texts and the port profile are checked mostly without a
// line.
long long MsSince(steady_clock::time_point t0) {
    return duration_cast<milliseconds>(steady_clock::now() - t0).count();
}

// Answers an address byte with its complement, but only when the byte came
// under mark parity; records what it saw.
struct AddressedInstrument {
    // Held by reference, so the pseudo-terminal must outlive this object: the worker reads it
    // until the destructor has joined.
    sim::PtyDevice& pty;
    bool echoInstead = false;
    std::atomic<bool> stop{false};
    std::atomic<int> seenAddress{-1};
    std::atomic<bool> seenUnderMark{false};
    std::thread worker;

    explicit AddressedInstrument(sim::PtyDevice& p, bool echo = false) : pty(p), echoInstead(echo) {
        worker = std::thread([this] {
            while (!stop) {
                // The 20 ms limit bounds how long the destructor waits, since stop is looked at
                // only between reads.
                int b = pty.ReadByte(20);
                if (b < 0) continue;
                // Both observations are stored before the reply is written, so a test that has
                // received the answer reads settled values.
                seenAddress = b;
                seenUnderMark = pty.MarkParity();
                if (!seenUnderMark) continue;
                // The complement is computed as an int and cut back to eight bits: 68 is 0x44, so
                // the reply is 0xBB. With echoInstead the reply is 0x44 again, which a handshake
                // must reject.
                uint8_t reply = echoInstead ? static_cast<uint8_t>(b) : static_cast<uint8_t>(~b);
                pty.Write(&reply, 1);
            }
        });
    }
    ~AddressedInstrument() {
        stop = true;
        worker.join();
    }
};

// Turns each call into a line of text, so that one vector comparison checks the calls, their
// arguments and their order together.
struct RecordingProgress : SerialProgress {
    std::vector<std::string> log;
    void Show() override { log.push_back("show"); }
    void SetRange(int lo, int hi) override { log.push_back("range " + std::to_string(lo) + "-" + std::to_string(hi)); }
    void SetPos(int p) override { log.push_back("pos " + std::to_string(p)); }
    void Hide() override { log.push_back("hide"); }
};

}  // namespace

// The handle shows who owns the port: Open fills it and Close puts it back to the invalid value.
// While h holds the port, a second Open on the same path returns 0. After Close the same path
// opens again, and the line then runs at the new rate of 9600 instead of 115200.
TEST(Serial, OpensExclusivelyAndFreesThePortOnClose) {
    sim::PtyDevice pty;
    Serial port;
    SerialHandle h = kInvalidSerialHandle, h2 = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, pty.Path(), 115200), 1);
    EXPECT_EQ(pty.Baud(), 115200);
    EXPECT_TRUE(pty.NoParity());
    termios t{};
    ASSERT_TRUE(pty.LineSettings(t));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    // Canonical mode would hold input back until a line end, and echo would send the instrument's
    // own bytes back to it. Binary exchanges need both off.
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

    EXPECT_EQ(port.Open(h2, pty.Path(), 9600), 0) << "a second open must be refused";
    EXPECT_EQ(h2, kInvalidSerialHandle);
    EXPECT_EQ(port.Close(h), 1);
    EXPECT_EQ(h, kInvalidSerialHandle);
    ASSERT_EQ(port.Open(h2, pty.Path(), 9600), 1) << "the port must be free again after Close";
    EXPECT_EQ(pty.Baud(), 9600);
    port.Close(h2);
}

TEST(Serial, RefusesWhatCannotBeOpened) {
    sim::PtyDevice pty;
    Serial port;
    // Starts at a value that looks like an open handle, so the check below proves that a failed
    // Open overwrites it.
    SerialHandle h = 5;
    EXPECT_EQ(port.Open(h, "/nonexistent/ttyX", 9600), 0);
    EXPECT_EQ(h, kInvalidSerialHandle);
    EXPECT_EQ(port.Open(h, pty.Path(), 12345), 0) << "a rate the port cannot take is refused";
    EXPECT_EQ(port.Open(h, "/dev/null", 9600), 0) << "not a terminal";
    EXPECT_EQ(port.Open(h, "LPT1", 9600), 0);
    // Refused opens leave nothing held: the port still opens.
    ASSERT_EQ(port.Open(h, pty.Path(), 9600), 1);
    port.Close(h);
}

// The same pseudo-terminal path that the default form opens is refused here, because it is not a
// COM name. The calls that follow ask for one real byte, since a count of zero succeeds in the
// default form even without an open port.
TEST(Serial, DriverFormOnlyTakesComNamesAndFailsWhileRefused) {
    sim::PtyDevice pty;
    Serial port(Serial::DriverForm());
    SerialHandle h = kInvalidSerialHandle;
    EXPECT_EQ(port.Open(h, pty.Path(), 9600), 0);
    uint8_t b = 1;
    EXPECT_EQ(port.Output(h, &b, 1), 0);
    EXPECT_EQ(port.SetReadTime(h, 1, 1, 1), 0);
}

TEST(Serial, PortNamesResolve) {
    EXPECT_EQ(Serial::DevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(Serial::DevicePath("com12"), "/dev/ttyS11");
    EXPECT_EQ(Serial::DevicePath("\\\\.\\COM10"), "/dev/ttyS9");
    EXPECT_EQ(Serial::DevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(Serial::DevicePath("COM0"), "");
    EXPECT_EQ(Serial::DevicePath("COMx"), "");
    EXPECT_EQ(Serial::DevicePath(""), "");
}

TEST(Serial, InputTimesOutKeepingTheBytesThatCame) {
    sim::PtyDevice pty;
    Serial port;
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, pty.Path(), 9600), 1);
    ASSERT_EQ(port.SetReadTime(h, 50, 2, 150), 1);
    const uint8_t two[] = {0x41, 0x42};
    pty.Write(two, 2);
    uint8_t buf[3] = {0, 0, 0};
    auto t0 = steady_clock::now();
    EXPECT_EQ(port.Input(h, buf, 3), 0);
    const auto ms = MsSince(t0);
    // Two bytes are already there, so the time goes into waiting for the third. A wait of at least
    // 140 ms shows that the last time-out argument, 150, governs it and not the first, 50. The
    // upper bound leaves room for a busy machine.
    EXPECT_GE(ms, 140);
    EXPECT_LT(ms, 600);
    EXPECT_EQ(buf[0], 0x41);
    EXPECT_EQ(buf[1], 0x42);
    // The third slot keeps its initial zero: a failed read delivers what came and leaves the rest
    // of the buffer alone.
    EXPECT_EQ(buf[2], 0);
    port.Close(h);
}

TEST(Serial, ReadTimeoutForms) {
    sim::PtyDevice pty;
    Serial port;
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, pty.Path(), 9600), 1);
    uint8_t b = 0;
    // Interval "max" with no totals: return at once.
    ASSERT_EQ(port.SetReadTime(h, -1, 0, 0), 1);
    auto t0 = steady_clock::now();
    EXPECT_EQ(port.Input(h, &b, 1), 0);
    EXPECT_LT(MsSince(t0), 50);
    // A byte that comes within the per-byte limit is read.
    ASSERT_EQ(port.SetReadTime(h, 0, 0, 500), 1);
    // The byte is sent about 100 ms after the thread starts, so Input has to block for it, well
    // inside its 500 ms limit.
    std::thread late([&] {
        std::this_thread::sleep_for(milliseconds(100));
        const uint8_t x = 0x5A;
        pty.Write(&x, 1);
    });
    // A non-fatal check, because leaving the test here would destroy a thread that has not been
    // joined, which ends the process.
    EXPECT_EQ(port.Input(h, &b, 1), 1);
    late.join();
    EXPECT_EQ(b, 0x5A);
    port.Close(h);
}

TEST(Serial, OutputWritesEveryByteAndCountZeroTouchesNothing) {
    sim::PtyDevice pty;
    Serial port;
    SerialHandle h = kInvalidSerialHandle;
    // With nothing to transfer, neither the invalid handle nor the null buffer matters, and a
    // negative count is treated like zero. One byte on the same handle fails.
    EXPECT_EQ(port.Output(h, nullptr, 0), 1);
    EXPECT_EQ(port.Input(h, nullptr, 0), 1);
    EXPECT_EQ(port.Input(h, nullptr, -3), 1);
    uint8_t b = 0;
    EXPECT_EQ(port.Output(h, &b, 1), 0) << "closed handle";
    ASSERT_EQ(port.Open(h, pty.Path(), 9600), 1);
    // These are values a terminal layer may treat specially: line feed and carriage return can be
    // translated, and 0x11 and 0x13 are the XON and XOFF flow-control characters.
    const uint8_t data[] = {0x00, 0x0A, 0x0D, 0xFF, 0x11, 0x13};  // nothing is translated or eaten
    EXPECT_EQ(port.Output(h, data, 6), 1);
    EXPECT_EQ(pty.Read(6, 500), std::vector<uint8_t>(data, data + 6));
    EXPECT_EQ(port.OutputBlock(h, data, 6), 1);
    EXPECT_EQ(pty.Read(6, 500), std::vector<uint8_t>(data, data + 6));
    // And the same bytes come back unchanged.
    pty.Write(data, 6);
    uint8_t in[6] = {};
    ASSERT_EQ(port.SetReadTime(h, 100, 1, 200), 1);
    EXPECT_EQ(port.Input(h, in, 6), 1);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 6), std::vector<uint8_t>(data, data + 6));
    port.Close(h);
}

TEST(Serial, PurgeDiscardsPendingInput) {
    sim::PtyDevice pty;
    Serial port(Serial::PlainForm());
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, pty.Path(), 9600), 1);
    const uint8_t junk[] = {1, 2, 3};
    pty.Write(junk, 3);
    // Gives the junk time to reach the port's input queue; bytes arriving after the purge would
    // survive it.
    std::this_thread::sleep_for(milliseconds(30));
    const uint8_t cmd = 'S';
    EXPECT_EQ(port.PurgeOutput(h, &cmd, 1), 1);
    EXPECT_EQ(pty.ReadByte(500), 'S');
    port.SetReadTime(h, 0, 0, 50);
    uint8_t b = 0;
    // Timing out with 0 proves that none of the three junk bytes was left to read.
    EXPECT_EQ(port.InputPlain(h, &b, 1), 0);
    port.Close(h);
}

TEST(Serial, AddressHandshakeUnderMarkParityThenSpace) {
    sim::PtyDevice pty;
    Serial port;
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, pty.Path(), 9600), 1);
    {
        // The inner scope joins the worker before the port is closed.
        AddressedInstrument dev(pty);
        EXPECT_EQ(port.SetAd(h, "68"), 1);
        EXPECT_EQ(dev.seenAddress, 68);
        EXPECT_TRUE(dev.seenUnderMark);
        EXPECT_TRUE(pty.SpaceParity());
        EXPECT_EQ(port.SetAd(h, "09"), 1);
        EXPECT_EQ(dev.seenAddress, 0x09);
        // 265.7 is truncated to 265, and 265 - 256 leaves 9.
        EXPECT_EQ(port.SetAd(h, "265.7"), 1) << "low 8 bits of the truncated value";
        EXPECT_EQ(dev.seenAddress, 9);
    }
    port.Close(h);
}

// Negative values wrap as in two's complement: -300 + 512 = 212. 1e20 contains the factor 2 twenty
// times, so its low eight bits are 0 although it exceeds a 64-bit integer. A text without a number
// gives 0.
TEST(Serial, AddressTextsGiveTheLowBitsOfTheirWholeValue) {
    const struct {
        const char* text;
        int byte;
    } cases[] = {{"68", 0x44}, {"09", 9}, {"100", 100}, {"265.7", 9}, {"-1", 0xFF},
                 {"-300", 212}, {"1e20", 0}, {"", 0},  {"COM", 0}};
    for (const auto& c : cases) EXPECT_EQ(Serial::AddressByte(c.text), c.byte) << c.text;
}

// For address 9 the expected answer is 0xF6, so the echoed 0x09 fails the handshake. The line must
// still change to space parity, or later data bytes would go out looking like addresses.
TEST(Serial, HandshakeFailsOnAnEchoAndLeavesSpaceParity) {
    sim::PtyDevice pty;
    Serial port;
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, pty.Path(), 9600), 1);
    {
        AddressedInstrument dev(pty, /*echo=*/true);
        EXPECT_EQ(port.SetAd(h, "09"), 0);
        EXPECT_EQ(dev.seenAddress, 0x09);
        EXPECT_TRUE(pty.SpaceParity());
    }
    port.Close(h);
}

TEST(Serial, HeadHandshakeEndsAtNoParity) {
    sim::PtyDevice pty;
    Serial port(Serial::PlainForm());
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.OpenPlain(h, pty.Path(), 115200), 1);
    {
        AddressedInstrument dev(pty);
        // Takes the address as a number instead of text, and expects 0xC9 for 0x36. Unlike SetAd,
        // it leaves the line without parity.
        EXPECT_EQ(port.SendAddress(h, 0x36), 1);
        EXPECT_TRUE(dev.seenUnderMark);
        EXPECT_TRUE(pty.NoParity());
    }
    port.Close(h);
}

TEST(Serial, ProgressReportsEveryByteAndEndsAtZero) {
    sim::PtyDevice pty;
    Serial port;
    RecordingProgress progress;
    port.SetProgress(&progress);
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, pty.Path(), 9600), 1);
    port.SetReadTime(h, 0, 0, 100);
    const uint8_t two[] = {7, 8};
    pty.Write(two, 2);
    uint8_t buf[3];
    EXPECT_EQ(port.Input(h, buf, 3), 0);
    // Three bytes are asked for and two come, so the position stops at 2. The time-out still
    // resets it to 0 and hides the display.
    const std::vector<std::string> want = {"show", "range 0-3", "pos 1", "pos 2", "pos 0", "hide"};
    EXPECT_EQ(progress.log, want);
    progress.log.clear();
    pty.Write(two, 2);
    EXPECT_EQ(port.InputPlain(h, buf, 2), 1);
    EXPECT_TRUE(progress.log.empty()) << "InputPlain reports nothing";
    port.Close(h);
}

TEST(Serial, TextConversionsIgnoreTheUserLocale) {
    // German number format uses a decimal comma, so a conversion that followed the locale would
    // stop at the point and read 12.5 as 12.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    Serial port;
    // The 40-digit case shows the limit on length: only the first 31 characters are kept and
    // converted, giving about 1.23e30. All 40 digits would overflow a float.
    struct Case {
        const char* chars;
        int count;
        float value;
        const char* text;
    } cases[] = {
        {"12.5V ", 6, 12.5f, "12.5V "},
        {"  -3.25e1", 9, -32.5f, "  -3.25e1"},
        {"1234567890123456789012345678901234567890", 40, 1234567890123456789012345678901.0f,
         "1234567890123456789012345678901"},
        {"7.5", 0, 0.0f, ""},
        {"7.5", -1, 0.0f, ""},
        {"abc", 3, 0.0f, "abc"},
    };
    for (const auto& c : cases) {
        // A non-empty start value reveals a call that fails to replace the text.
        std::string text = "old";
        EXPECT_FLOAT_EQ(port.ASCIItof(c.chars, c.count, text), c.value) << c.chars;
        EXPECT_EQ(text, c.text);
    }
    // The nines mark bytes that no call has written, and the count of -1 reveals one that was
    // never set. Six characters offered to four bytes of room stop at 'D'.
    uint8_t bytes[4] = {9, 9, 9, 9};
    int count = -1;
    port.sStringTo("", bytes, 4, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bytes[0], 9);
    port.sStringTo("ABCDEF", bytes, 4, count);
    EXPECT_EQ(count, 4) << "never past the caller's room";
    EXPECT_EQ(bytes[3], 'D');
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(Serial, ComNamesFollowThePortsSection) {
    sim::PtyDevice pty;
    // mkdtemp writes the generated name over the X characters, so this must be a writable array.
    char dir[] = "/tmp/orva_serial_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/Orvalux.ini";
    {
        // The stream's scope ends before the profile is used, which flushes the entry to disk.
        std::ofstream f(ini);
        f << "[Ports]\r\nCOM3=" << pty.Path() << "\r\n";
    }
    Serial::SetPortsProfile(ini);
    EXPECT_EQ(Serial::DevicePath("COM3"), pty.Path());
    EXPECT_EQ(Serial::DevicePath("COM4"), "/dev/ttyS3") << "a name without an entry keeps the default";
    Serial port;
    SerialHandle h = kInvalidSerialHandle;
    EXPECT_EQ(port.Open(h, "COM3", 19200), 1);
    EXPECT_EQ(pty.Baud(), 19200);
    port.Close(h);
    // The profile is set through the class and not through one port, so it would otherwise still
    // redirect COM3 in later tests.
    Serial::SetPortsProfile("");
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(ini.c_str());
    ::rmdir(dir);
}
