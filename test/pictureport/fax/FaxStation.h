#pragma once
// The fax engine on COM1 and a scripted station at the far end of the line,
// with the frames and steps of a class 1 call that the scripts use.
#include "FaxModemSim.h"
#include "FaxPages.h"
#include "FaxTestEnv.h"
#include "ScriptedRemote.h"
#include "fax/FaxSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace faxtest {

using Bytes = std::vector<uint8_t>;
using faxsim::FaxModemOptions;
using faxsim::FaxModemSim;
using faxsim::LineFrame;
using faxsim::LineMsg;
using faxsim::ScriptedRemote;
using fax::FaxSettings;
using fax::FaxClock;
using fax::CFaxSession;

// The engine on COM1, a scripted station at the far end of the line.
struct Station {
    explicit Station(FaxModemOptions o = {}) : modem(line, 0, std::move(o)), remote(line, 1) {
        env.MapPort(1, modem.Path());
    }
    ~Station() {
        if (engine.joinable()) {
            remote.Hangup();
            engine.join();
        }
    }
    // Starts a send of `file`, or a receive when it is empty, on the engine's thread.
    void Start(const std::string& file, std::function<void(FaxSettings&)> adjust = {},
               const FaxClock* clock = nullptr) {
        settings = FaxSettings{};
        settings.port = 1;
        settings.faxClass = 1;
        settings.pageFile = file.empty() ? env.File("rx.tif") : file;
        settings.phoneOrAnswer = file.empty() ? "W" : "123";
        settings.localId = "ABC";
        settings.logFile = env.File("fax.log");
        if (adjust) adjust(settings);
        engine = std::thread([this, clock, receive = file.empty()] {
            CFaxSession s(clock ? *clock : fax::SteadyClock());
            s.Settings() = settings;
            if (receive) s.RunReceive();
            else s.RunSend();
            result = s.LastResult();
        });
    }
    // Returns once the engine has sent `command` to its modem (false after 10 s).
    bool WaitForCommand(const std::string& command) {
        for (int i = 0; i < 1000; ++i) {
            const auto c = modem.Commands();
            if (std::find(c.begin(), c.end(), command) != c.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int Finish() {
        engine.join();
        return result;
    }
    std::string Log() const { return faxsim::FaxTestEnv::ReadFile(env.File("fax.log")); }

    faxsim::FaxTestEnv env;
    faxsim::SimLine line;
    FaxModemSim modem;
    ScriptedRemote remote;
    FaxSettings settings;
    std::thread engine;
    std::atomic<int> result{-1};
};

inline LineFrame Dis(uint8_t b2, uint8_t b3, int b4 = -1) {
    Bytes fif = {0x00, b2, b3};
    if (b4 >= 0) fif.push_back(static_cast<uint8_t>(b4));
    return ScriptedRemote::Frame(0x80, fif);
}

inline uint8_t FifOf(const LineFrame& f, size_t i) { return f.bytes.size() > 3 + i ? f.bytes[3 + i] : 0xEE; }
inline uint8_t FcfOf(const LineFrame& f) { return f.bytes.size() > 2 ? f.bytes[2] : 0; }

// The remote takes the engine's call and answers with CSI and the DIS.
inline bool Answer(ScriptedRemote& r, const LineFrame& dis) {
    LineMsg m;
    if (!r.Next(m) || m.kind != LineMsg::Ring) return false;
    r.Send({ScriptedRemote::Identity(0x40, "REMOTE"), dis});
    return true;
}

struct Training {
    std::vector<LineFrame> frames;  // TSI, DCS
    int code = 0;
    size_t bytes = 0;
    const LineFrame& Dcs() const { return frames.back(); }
};
inline Training ExpectTraining(ScriptedRemote& r) {
    Training t;
    t.frames = r.Frames();
    if (t.frames.size() != 2) return t;
    t.bytes = r.Data(t.code).size();
    return t;
}

// A sent page as it came over the line: the leading ones taken off.
inline Bytes PageData(ScriptedRemote& r, int* code = nullptr) {
    int c = 0;
    Bytes d = r.Data(c);
    if (code) *code = c;
    size_t i = 0;
    while (i < d.size() && d[i] == 0xFF) ++i;
    return Bytes(d.begin() + static_cast<long>(i), d.end());
}

// Distances between bytes that complete an end-of-line (line order, first bit in bit 0).
inline std::vector<int> LineLengths(const Bytes& d) {
    std::vector<int> lengths;
    int zeros = 0;
    long last = -1;
    for (size_t i = 0; i < d.size(); ++i) {
        for (int b = 0; b < 8; ++b) {
            if (!((d[i] >> b) & 1)) {
                ++zeros;
                continue;
            }
            if (zeros >= 11) {
                if (last >= 0) lengths.push_back(static_cast<int>(i - last));
                last = static_cast<long>(i);
            }
            zeros = 0;
        }
    }
    return lengths;
}

inline std::string OneDPage(const faxsim::FaxTestEnv& env, int lines, bool fine = false, faxtest::Coding c = faxtest::Coding::T4OneD) {
    const std::string path = env.File("tx.tif");
    EXPECT_TRUE(faxtest::WriteFaxTiff(path, {faxtest::TestPage(lines, 3)}, {c, fine}));
    return path;
}


// The remote calls the engine once it waits for calls; the engine's CSI and DIS.
inline std::vector<LineFrame> Call(Station& st) {
    if (!st.WaitForCommand(st.settings.errorCorrection ? "AT+FRH=?" : "AT+FRM=?")) return {};
    st.remote.Call();
    return st.remote.Frames();
}

inline LineFrame Dcs(uint8_t b2, uint8_t b3 = 0x00) { return ScriptedRemote::Frame(0x83, {0x00, b2, b3}); }


}  // namespace faxtest
