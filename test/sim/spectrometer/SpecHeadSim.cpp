/*
 * Plays the spectrometer head on a pseudo-terminal from a thread of its own. Run gathers bytes
 * into a frame, logs the command it ends in and hands it to Handle, which writes the fixed-length
 * reply and, for 'S', the coded spectrum behind it. The spectrum, the stream cuts and the frame
 * log are shared with the test's thread under m_mutex; the rate and the simple switches are
 * atomics.
 */
#include "SpecHeadSim.h"

#include <chrono>

namespace sim {

SpecHeadSim::SpecHeadSim(int headBaud) : m_baud(headBaud), m_spectrum(2048, 0) {
    m_thread = std::thread([this] { Run(); });
}

SpecHeadSim::~SpecHeadSim() {
    // Run sees the flag once its current read or command ends; the join must come before the
    // members it uses are destroyed.
    m_stop = true;
    m_thread.join();
}

void SpecHeadSim::SetSpectrum(const std::vector<uint16_t>& pixels) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spectrum = pixels;
    m_spectrum.resize(2048, 0);
}

void SpecHeadSim::DropNextStreams(int count, int bytesSent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dropCount = count;
    m_dropAfter = bytesSent;
}

std::vector<std::string> SpecHeadSim::Frames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

int SpecHeadSim::CountOf(char letter) {
    int n = 0;
    for (const auto& f : Frames())
        if (!f.empty() && f[0] == letter) ++n;
    return n;
}

// A step of -127 to 127 from the pixel before is one byte; a larger one is 0x80 and the full
// value, high byte first. -128 is left out because its byte would be the 0x80 marker. Pixels 100,
// 300, 290 give 64, 80 01 2C, F6 (hex), then the closing 0D 0A.
std::vector<uint8_t> SpecHeadSim::Encode(const std::vector<uint16_t>& pixels) {
    std::vector<uint8_t> out;
    int prev = 0;
    for (uint16_t v : pixels) {
        int d = v - prev;
        if (d >= -127 && d <= 127) {
            out.push_back(static_cast<uint8_t>(d & 0xFF));
        } else {
            out.push_back(0x80);
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v & 0xFF));
        }
        prev = v;
    }
    out.push_back(0x0D);
    out.push_back(0x0A);
    return out;
}

namespace {
// The command of a frame ending LF CR: from its last letter on (a purge on the
// program's side can cut the copy before it short).
std::string CommandOf(const std::string& frame) {
    std::string body = frame.substr(0, frame.size() - 2);
    // Digits and minus signs are skipped backwards, so "00I100" gives "I100"; a frame without a
    // letter gives an empty command, which Run ignores.
    size_t letter = body.find_last_not_of("0123456789-");
    return letter == std::string::npos ? std::string() : body.substr(letter);
}
bool Complete(const std::string& f) { return f.size() >= 2 && f[f.size() - 2] == '\n' && f.back() == '\r'; }
}  // namespace

void SpecHeadSim::Run() {
    std::string frame;
    while (!m_stop) {
        int b = m_pty.ReadByte(10);
        if (b < 0) continue;
        if (m_pty.Baud() != m_baud) {
            ++m_garbled;
            // The part received so far goes too, so bytes from before and after a rate change are
            // not joined into one command.
            frame.clear();
            continue;
        }
        frame.push_back(static_cast<char>(b));
        if (frame.size() > 32) frame.clear();
        if (!Complete(frame)) continue;
        const std::string cmd = CommandOf(frame);
        frame.clear();
        if (cmd.empty()) continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(cmd);
        }
        // The head takes a few ms over a command; a copy of it that comes
        // meanwhile (commands the program sends twice) is absorbed.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::string extra;
        for (int x; (x = m_pty.ReadByte(0)) >= 0;) extra.push_back(static_cast<char>(x));
        // The copy is logged, so CountOf shows both, but Handle runs once and one reply goes out.
        if (Complete(extra) && CommandOf(extra) == cmd) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(cmd);
        } else {
            frame = extra;  // the start of the next command
        }
        if (!m_silent) Handle(cmd);
    }
}

void SpecHeadSim::Handle(const std::string& cmd) {
    auto reply = [this](char letter, size_t n) {
        std::vector<uint8_t> r(n, '0');
        r[0] = static_cast<uint8_t>(letter);
        r[n - 2] = '\n';
        r[n - 1] = '\r';
        m_pty.Write(r);
    };
    switch (cmd[0]) {
        case 'K': {
            reply('K', 14);
            static const int rates[] = {115200, 38400, 19200, 9600};
            int code = cmd.size() > 1 ? cmd[1] - '0' : 3;
            // "K1" selects 38400; a missing or unknown digit falls back to code 3, 9600.
            if (code < 0 || code > 3) code = 3;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The rate changes only after the reply is written and a short pause, so the program
            // gets the reply at the old rate.
            m_baud = rates[code];
            break;
        }
        case 'I': reply('I', 10); break;
        case 'A': reply('A', 11); break;
        case 'a':
        case 'b': reply(cmd[0], 10); break;
        case 'S': {
            std::vector<uint8_t> stream;
            bool drop = false;
            int dropAfter = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                stream = Encode(m_spectrum);
                if (m_dropCount > 0) {
                    --m_dropCount;
                    drop = true;
                    dropAfter = m_dropAfter;
                }
            }
            std::vector<uint8_t> out = {static_cast<uint8_t>(m_tag.load()), '2', '0', '4', '8', ' ', '\n', '\r'};
            // The cut counts stream bytes only: with 100, the program gets the 8-byte header and
            // 100 bytes, without the closing pair.
            if (drop) stream.resize(static_cast<size_t>(dropAfter) < stream.size() ? dropAfter : stream.size());
            out.insert(out.end(), stream.begin(), stream.end());
            m_pty.Write(out);
            break;
        }
        default: break;
    }
}

}  // namespace sim
