#pragma once
// The BT2401 ballast on a pseudo-terminal. It answers every command letter
// ('T', 'S', 'R', 'A', 'N', 'G') with its complement; after 'T' it takes the
// settings frame up to '/' and then answers as `reply` says; 'G' is followed by
// the 38-character reading. What the program sent is kept in order: each
// letter as a one-character text, each frame whole.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "PtyDevice.h"

namespace sim {

class BallastSim : public PtyDevice {
public:
    enum class Letters { Complement, Wrong, Silent };
    enum class Reply {
        Done,        // 38 characters
        Failed,      // 'F'
        ByHand,      // 'B'
        BadCurrent,  // 'P'
        Silent,      // nothing
        Short,       // 37 characters, then nothing
        Pieces,      // 20 characters, a pause of replyDelayMs, the other 18
    };
    BallastSim() { Start(); }
    ~BallastSim() override { Stop(); }

    std::atomic<Letters> letters{Letters::Complement};
    std::atomic<Reply> reply{Reply::Done};
    std::atomic<int> replyDelayMs{0};  // before the reply (Pieces: between its parts)

    std::vector<std::string> Sent();
    void ClearSent();
    int Count(const std::string& item);  // how often a letter or frame was sent

    // The 38-character reading and lamp-on reply.
    static const std::string kReply;

protected:
    void OnByte(uint8_t b, Parity p) override;

private:
    void Record(const std::string& item);
    std::mutex m_mutex;
    std::vector<std::string> m_sent;
    bool m_inFrame = false;
    std::string m_frame;
};

}  // namespace sim
