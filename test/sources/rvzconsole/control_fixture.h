/*
 * Provides the two ends between which the console's control logic is tested. Commands go down into
 * a link that notes one letter per call and answers as the test has chosen, and results come up
 * into a recorder that keeps the latest state of controls and displays. The control runs its own
 * threads, so both ends guard their records with a mutex, and WaitFor lets a test poll them until
 * an effect arrives.
 */
#pragma once
// What the main view's logic tells the windows, recorded, and a letter link
// whose answers a test chooses.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rvzconsole/ConsoleControl.h"

namespace rvztest {

// Waits up to `ms` for the condition; true when it came.
inline bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        // The condition is looked at again after every sleep before the time is checked, so an
        // effect that arrives during the last sleep still counts.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Keeps the last value for each control and display, not a history, apart from the counters and
// the toggles. The fields are public, but reading one directly is free of a race only when no
// control thread can be writing it; otherwise the locking getters are needed.
class RecordingUi : public rvzconsole::IConsoleUi {
public:
    void EnableControls(const std::vector<std::pair<int, bool>>& states) override {
        std::lock_guard<std::mutex> l(m);
        for (auto [id, on] : states) enabled[id] = on;
    }
    void ShowDisplays(const rvzconsole::DisplayValues& v) override {
        std::lock_guard<std::mutex> l(m);
        for (int i = 0; i < rvzconsole::kDisplayCount; ++i)
            if (v.show[i]) shown[i] = v.value[i];
        // Counts every call, even one that updates no display, so a test can tell a quiet poll
        // from an unchanged value.
        ++refreshes;
    }
    void ShowSlot(const rvzconsole::Parameter& p) override {
        std::lock_guard<std::mutex> l(m);
        slot = p;
        ++slotsShown;
    }
    void Focus(int id) override {
        std::lock_guard<std::mutex> l(m);
        focus = id;
    }
    void SetBusy(bool) override {}
    void ToggleBurnIn(bool outputOn) override {
        std::lock_guard<std::mutex> l(m);
        toggles.push_back(outputOn);
    }
    void ThreadsEnded() override { ended = true; }

    // Not the opposite of Disabled: for a control that was never reported both are false, so a
    // test cannot pass on a state nobody set.
    bool Enabled(int id) {
        std::lock_guard<std::mutex> l(m);
        return enabled.count(id) && enabled[id];
    }
    bool Disabled(int id) {
        std::lock_guard<std::mutex> l(m);
        return enabled.count(id) && !enabled[id];
    }
    double Shown(int d) {
        std::lock_guard<std::mutex> l(m);
        return shown[d];
    }
    int Refreshes() {
        std::lock_guard<std::mutex> l(m);
        return refreshes;
    }

    std::mutex m;
    std::map<int, bool> enabled;
    // The start value -1 tells a display that was never written from one set to 0 for a stopped
    // output.
    double shown[rvzconsole::kDisplayCount] = {-1, -1, -1, -1, -1};
    int refreshes = 0;
    rvzconsole::Parameter slot;
    int slotsShown = 0;
    int focus = 0;
    std::vector<bool> toggles;
    std::atomic<bool> ended{false};
};

// A letter link that records the letters it was asked for.
class ScriptedLetterLink : public rvzconsole::ILetterLink {
public:
    void SetPort(const std::string& p) override {
        std::lock_guard<std::mutex> l(m);
        port = p;
    }
    void SetFiveDigits(bool) override {}
    int SetParamD(const rvzconsole::Parameter& p) override { return Note('D', p); }
    int SetParamT(const rvzconsole::Parameter& p) override { return Note('T', p); }
    int SendZValue(const rvzconsole::Parameter& p) override { return Note('Z', p); }
    int StartOutput() override { return Note('S', {}); }
    int Reset() override { return Note('R', {}); }
    // The inner block releases the mutex before Note takes it again, since locking a std::mutex
    // twice on one thread is undefined. The reading is filled in even when 'G' is set to fail.
    int ReadValues(rvzconsole::LetterReading& out) override {
        {
            std::lock_guard<std::mutex> l(m);
            out = reading;
        }
        return Note('G', {});
    }
    void SetReading(const rvzconsole::LetterReading& r) {
        std::lock_guard<std::mutex> l(m);
        reading = r;
    }
    int SetRemote(int enter) override { return Note(enter ? 'M' : 'E', {}); }

    std::string Letters() {
        std::lock_guard<std::mutex> l(m);
        return letters;
    }
    // The letters without the poll's readings.
    std::string Commands() {
        std::string s = Letters();
        std::erase(s, 'G');
        return s;
    }
    void SetFailing(const std::string& letters) {
        std::lock_guard<std::mutex> l(m);
        failing = letters;
    }
    rvzconsole::Parameter Last() {
        std::lock_guard<std::mutex> l(m);
        return last;
    }

private:
    // Every request passes through here and is noted even if it is to fail, so retries show up: a
    // 'T' that fails and is sent again leaves "TT". The result is 1 unless the letter is in the
    // failing list, then 0.
    int Note(char letter, const rvzconsole::Parameter& p) {
        std::lock_guard<std::mutex> l(m);
        letters += letter;
        // The other letters come with an empty parameter set, which would overwrite the one a test
        // wants to look at.
        if (letter == 'D' || letter == 'T' || letter == 'Z') last = p;
        return failing.find(letter) == std::string::npos;
    }
    std::mutex m;
    std::string port;
    std::string letters;
    std::string failing;  // letters that fail
    rvzconsole::LetterReading reading{220.5f, 12.5f, 1500, 0.9f, '0'};
    rvzconsole::Parameter last;
};

// Shortens the waits to milliseconds and leaves the remaining fields at their defaults. The 300 ms
// after a frequency change span 15 polls of 20 ms, long enough for the pause to be noticeable.
inline rvzconsole::ConsoleTiming FastTiming() {
    rvzconsole::ConsoleTiming t;
    t.pollMs = 20;
    t.watchWaitMs = 5;
    t.watchStepMs = 2;
    t.watchSteps = 2;
    t.retryPauseMs = 5;
    t.frequencyChangeMs = 300;
    return t;
}

}  // namespace rvztest
