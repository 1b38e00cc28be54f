/*
 * Plays a scripted serial device: each reply goes out once the program has sent enough bytes.
 * Script packs replies into records of a count byte, a length byte and the data; Run unpacks them,
 * and OnByte and SendDue release them in order while the exchange runs.
 */
#include "ScriptDevice.h"

namespace fuzz {

ScriptDevice& Device() {
    static ScriptDevice* device = new ScriptDevice();  // lives until the process ends
    return *device;
}

std::string ScriptDevice::Script(const std::vector<std::pair<uint8_t, std::string>>& replies) {
    std::string s;
    for (const auto& [n, bytes] : replies) {
        // A length byte holds at most 255, so 300 bytes due after 4 become records (4, 255) and
        // (0, 45); the 0 makes the rest follow at once. An empty reply still yields one record.
        for (size_t at = 0; at < bytes.size() || at == 0; at += 255) {
            const std::string part = bytes.substr(at, 255);
            s.push_back(char(at == 0 ? n : 0));
            s.push_back(char(part.size()));
            s += part;
            if (bytes.size() <= at + 255) break;
        }
    }
    return s;
}

void ScriptDevice::Run(Input script, const std::function<void()>& exchange) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_replies.clear();
        for (size_t at = 0; at + 2 <= script.size();) {
            const uint8_t n = script[at], len = script[at + 1];
            // A length beyond the end of the script is cut to what is left.
            const size_t take = std::min<size_t>(len, script.size() - at - 2);
            m_replies.emplace_back(n, std::string(reinterpret_cast<const char*>(script.data() + at + 2), take));
            at += 2 + take;
        }
        m_next = 0;
        m_count = 0;
        SendDue();
    }
    // Called without m_lock, because OnByte takes it.
    exchange();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_replies.clear();
        m_next = 0;
    }
    Drain();
    FlushToProgram();
}

void ScriptDevice::OnByte(uint8_t, sim::Parity) {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_count;
    SendDue();
}

void ScriptDevice::SendDue() {
    while (m_next < m_replies.size() && m_count >= m_replies[m_next].first) {
        const std::string& r = m_replies[m_next].second;
        // Counts start anew after each reply: 3 then 2 answers at bytes 3 and 5. The caller holds
        // m_lock.
        m_count = 0;
        ++m_next;
        // A device talking into a full line loses what does not fit.
        if (!r.empty()) Write(r.data(), r.size(), 0);
    }
}

}  // namespace fuzz
