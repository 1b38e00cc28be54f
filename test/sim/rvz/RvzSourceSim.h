#pragma once
// An RVZ / GVK source on its letter protocol: address handshake (address 27 by
// default), 'M' / 'E' for remote and local, 'G' for the reading.
#include <atomic>
#include <string>

#include "PtyDevice.h"

namespace sim {

class RvzSourceSim : public PtyDevice {
public:
    enum class Fault { None, NoAddressReply, Silent, WrongAck, ShortReading, Refuse /* 'E' + code */, RefuseNoCode /* 'E' alone */ };
    explicit RvzSourceSim(int address = 27);
    ~RvzSourceSim() override { Stop(); }

    // The four fields of a 'G' reply (five characters each) and its alarm code.
    void SetReading(const std::string& u, const std::string& i, const std::string& p, const std::string& pf,
                    char alarm = '0');
    std::atomic<Fault> fault{Fault::None};
    std::atomic<uint8_t> refuseCode{'1'};

    int RemoteCommands() const { return m_remote; }  // 'M' received
    int LocalCommands() const { return m_local; }    // 'E' received
    int Readings() const { return m_readings; }      // 'G' received
    int WrongParityBytes() const { return m_wrongParity; }

protected:
    void OnByte(uint8_t b, Parity p) override;

private:
    int m_address;
    bool m_addressed = false;
    std::mutex m_readingMutex;
    std::string m_reply;  // 25 bytes
    std::atomic<int> m_remote{0}, m_local{0}, m_readings{0}, m_wrongParity{0};
};

}  // namespace sim
