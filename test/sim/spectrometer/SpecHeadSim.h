#pragma once
// The RS-232 spectrometer head: text command frames (letter, decimal argument,
// LF CR), its fixed-length replies, baud switching, and the delta-coded
// spectrum. Bytes that arrive while the program's port runs at another rate
// than the head are garbage to the head and are dropped, as on a real line.
#include "PtyDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class SpecHeadSim {
public:
    explicit SpecHeadSim(int headBaud = 115200);
    ~SpecHeadSim();

    const std::string& Path() const { return m_pty.Path(); }
    PtyDevice& Pty() { return m_pty; }

    void SetSpectrum(const std::vector<uint16_t>& pixels);  // 2048 values
    // The next `count` spectra stop after `bytesSent` bytes of the stream.
    void DropNextStreams(int count, int bytesSent);
    void SetSilent(bool silent) { m_silent = silent; }
    void SetSpectrumTag(char tag) { m_tag = tag; }  // first byte of the reply to 'S'

    int HeadBaud() const { return m_baud; }
    std::vector<std::string> Frames();   // every frame understood, in order (e.g. "K1", "I100", "S")
    int Garbled() const { return m_garbled; }  // bytes dropped for a wrong rate
    int CountOf(char letter);

    // The stream for a spectrum, as the head codes it (without the 8-byte reply).
    static std::vector<uint8_t> Encode(const std::vector<uint16_t>& pixels);

private:
    void Run();
    void Handle(const std::string& frame);

    PtyDevice m_pty;
    std::atomic<int> m_baud;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_garbled{0};
    std::atomic<char> m_tag{'S'};
    std::mutex m_mutex;
    std::vector<uint16_t> m_spectrum;
    std::vector<std::string> m_frames;
    int m_dropCount = 0;
    int m_dropAfter = 0;
    std::thread m_thread;
};

}  // namespace sim
