#pragma once
// An RVZ1030 / RVZ1060 source on its framed protocol: it takes request frames
// ("{{", address, command, length, data, checksum, "}}"), keeps its output
// and remote state, three memory slots and a measurement, and answers each
// request with a reply frame whose data braces are escaped with 0x80. Faults
// make it answer wrongly in the ways a line or a source can.
//
// The simulator keeps its own byte layouts (floats least significant byte
// first) so that tests check the program's frames against it, not against
// the program's own encoder.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "PtyDevice.h"

namespace sim {

class RvzFrameSim : public PtyDevice {
public:
    enum class Fault {
        None,
        Silent,        // no reply at all
        WrongCommand,  // the reply answers another command
        LoneBrace,     // a brace in the reply data without its escape
        ShortData,     // one data byte too few
        LongData,      // one data byte too many
        Unclosed,      // a header and then 300 bytes that never close
        Refuse,        // 0xAA where the acknowledgement 0x55 belongs
    };
    static constexpr size_t kSlotBytes = 37;

    RvzFrameSim();
    ~RvzFrameSim() override { Stop(); }

    std::atomic<Fault> fault{Fault::None};
    std::atomic<int> replyDelayMs{0};  // the source thinks this long before answering

    void SetVersion(const std::string& four);
    void SetMeasurement(const std::array<float, 11>& values);
    void SetSlot(int slot, const std::array<uint8_t, kSlotBytes>& bytes);
    std::array<uint8_t, kSlotBytes> Slot(int slot) const;
    void SetOutputOn(bool on) { m_output = on; }
    bool OutputOn() const { return m_output; }
    bool Remote() const { return m_remote; }
    // The data of the last request of a command (empty when none came).
    std::vector<uint8_t> LastData(uint8_t command) const;

    // Every whole request frame received, in order, and how many of a command.
    std::vector<std::vector<uint8_t>> Requests() const;
    int Count(uint8_t command) const;
    int BadChecksums() const { return m_badChecksums; }
    void ClearRequests();

    static std::vector<uint8_t> FloatBytes(float v);

protected:
    void OnByte(uint8_t b, Parity p) override;

private:
    void Answer(const std::vector<uint8_t>& frame);
    void Reply(uint8_t command, std::vector<uint8_t> data);

    std::vector<uint8_t> m_frame;  // the request being received (device thread only)
    mutable std::mutex m_mutex;
    std::string m_version = "V1.3";
    std::array<float, 11> m_measure{};
    std::array<std::array<uint8_t, kSlotBytes>, 3> m_slots{};
    std::vector<std::vector<uint8_t>> m_requests;
    std::atomic<bool> m_output{false}, m_remote{false};
    std::atomic<int> m_badChecksums{0};
};

}  // namespace sim
