#pragma once
// The photometer of the simulated head for the flux calibrations: each range
// answers from a script of readings, then keeps its last one; it counts the
// readings of each range. The engine reaches it through the head library's
// own code on the fake USB backend.
#include <array>
#include <deque>
#include <mutex>

#include "fake_head.h"

class ScriptedPhotometer : public sim::FakeHead {
public:
    // Readings of a range, in order; the last one stays.
    void Script(int range, std::deque<int> readings) {
        std::lock_guard<std::mutex> l(m_mu);
        m_script[size_t(range)] = std::move(readings);
    }
    void Ranges(int r0, int r1, int r2, int r3) {
        Script(0, {r0});
        Script(1, {r1});
        Script(2, {r2});
        Script(3, {r3});
    }
    int Reads(int range) {
        std::lock_guard<std::mutex> l(m_mu);
        return m_reads[size_t(range)];
    }
    void ResetCounts() {
        std::lock_guard<std::mutex> l(m_mu);
        m_reads = {};
    }

protected:
    usb::Status OnVendor(const sim::VendorRequest& r, uint8_t* data, int& transferred) override {
        if (r.request == 0xB9) {
            const int code = r.value;
            const size_t index = code == 1 ? 0 : code == 2 ? 1 : code == 4 ? 2 : 3;
            int value = 0;
            {
                std::lock_guard<std::mutex> l(m_mu);
                auto& s = m_script[index];
                value = s.empty() ? 0 : s.front();
                if (s.size() > 1) s.pop_front();
                ++m_reads[index];
            }
            photoWord = [value](int) { return static_cast<uint16_t>(value); };
        }
        return sim::FakeHead::OnVendor(r, data, transferred);
    }

private:
    std::mutex m_mu;
    std::array<std::deque<int>, 4> m_script;
    std::array<int, 4> m_reads{};
};

// The engine on the scripted head, out of demo mode, at range 1, without the
// serial probe.
class FluxHeadEnv : public HeadEnvOn<ScriptedPhotometer> {
public:
    void SetUp(CSpecEngine& eng) {
        HeadEnvOn::SetUp(eng, 1);
        eng.m_bPhProbe = 0;
    }
};
