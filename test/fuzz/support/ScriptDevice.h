#pragma once
// An instrument on a pseudo-terminal that answers from a fuzz input: the
// input is a script of replies, each "[n][len][len bytes]", sent once the
// program has written n more bytes since the previous reply (n 0: at once).
// One device serves every input of a process; Run sets the script, calls the
// exchange and leaves the line empty for the next input.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "FuzzSupport.h"
#include "PtyDevice.h"

namespace fuzz {

class ScriptDevice : public sim::PtyDevice {
public:
    ScriptDevice() { Start(); }
    ~ScriptDevice() override { Stop(); }

    void Run(Input script, const std::function<void()>& exchange);
    // A script whose replies each follow n program bytes.
    static std::string Script(const std::vector<std::pair<uint8_t, std::string>>& replies);

protected:
    void OnByte(uint8_t b, sim::Parity p) override;

private:
    void SendDue();  // under m_lock
    std::mutex m_lock;
    std::vector<std::pair<uint8_t, std::string>> m_replies;
    size_t m_next = 0;
    unsigned m_count = 0;
};

// The device of the process, made at first use.
ScriptDevice& Device();

}  // namespace fuzz
