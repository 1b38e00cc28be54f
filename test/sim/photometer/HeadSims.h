#pragma once
// The photometer heads on pseudo-terminals.
//
// CommandHeadSim: the heads that answer a request of a few bytes with a reply
// of fixed length. Each head's table gives its address (answered with its
// complement when it comes under mark parity) and its requests; the test sets
// the reply of each request, and gets every complete request back in order.
//
// FrameHeadSim: the heads of the CRC frames (ZEL-700, ZEL-50/80_V1). After
// the address byte 125 under mark parity comes a 7-byte frame: function, four
// data bytes, the CRC of the data bytes. The head keeps a gain range (1-4):
// the range request sets it (value 1-4) or reports it (value 0), the flux
// request answers the reading of the range, the temperature request the
// sensor count.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PtyDevice.h"

namespace sim {

using HeadBytes = std::vector<uint8_t>;

enum class CommandHead { Zel50, Lumo2000J, Zel80, Lumo2000F };

struct CommandHeadTable {
    CommandHead head;
    int address;  // -1: no address handshake
    std::vector<HeadBytes> requests;
};
const CommandHeadTable& TableOf(CommandHead head);

class CommandHeadSim : public PtyDevice {
public:
    explicit CommandHeadSim(CommandHead head);
    ~CommandHeadSim() override;

    // The reply to a request of the table (none set, or empty: silent).
    void SetReply(const HeadBytes& request, const HeadBytes& reply);
    std::atomic<bool> answerAddress{true};

    std::vector<HeadBytes> Requests();  // complete requests, in order
    int Handshakes() const { return m_handshakes.load(); }
    void ClearRequests();

protected:
    void OnByte(uint8_t b, Parity p) override;

private:
    const CommandHeadTable& m_table;
    std::mutex m_mutex;
    std::map<std::string, HeadBytes> m_replies;  // by the request's bytes
    std::vector<HeadBytes> m_requests;
    HeadBytes m_pending;
    std::atomic<int> m_handshakes{0};
};

class FrameHeadSim : public PtyDevice {
public:
    FrameHeadSim();
    ~FrameHeadSim() override;

    std::atomic<int> range{1};
    std::atomic<int> temperatureCount{2000};
    std::atomic<bool> badCrc{false};  // every reply carries a wrong CRC
    std::atomic<bool> silent{false};
    // The reading of a range.
    void SetReading(std::function<int(int range)> reading);

    std::vector<HeadBytes> Frames();  // every frame received whole, CRC included
    std::vector<int> RangeRequests();  // the value of every range request
    void ClearFrames();

    // The reply frames as the head sends them (CRC over `from`..`from`+`n`-1 appended).
    static HeadBytes WithCrc(HeadBytes reply, int from, int n);

protected:
    void OnByte(uint8_t b, Parity p) override;

private:
    void Answer(const HeadBytes& frame);
    std::mutex m_mutex;
    std::function<int(int)> m_reading = [](int) { return 30000; };
    std::vector<HeadBytes> m_frames;
    HeadBytes m_pending;
    bool m_addressed = false;
};

// Reply builders.
HeadBytes Zel50Reply(float tad, uint8_t range, float ad);
HeadBytes Lumo2000JReply(const char six[6], uint8_t first = 0x37, uint8_t second = 0x00);
HeadBytes Zel80FluxReply(float ad, uint8_t range, uint8_t first = 0xF9);
HeadBytes Zel80TempReply(float x, uint8_t first = 0xFA);
HeadBytes Lumo2000FReading(float flux, uint8_t first = 'E');

}  // namespace sim
