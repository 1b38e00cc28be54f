#pragma once
// A program directory of its own for the service pages: the shipped "cal"
// files and "WL.dat", the engine in demo mode on it (1024 pixels), waits that
// do not sleep, and the status lines the pages post.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/events.h"

class CalibEnv {
public:
    std::unique_ptr<CSpecEngine> eng;

    // dir: the test's scratch folder (ends with '/').
    void SetUp(const std::string& dir) {
        namespace fs = std::filesystem;
        m_dir = dir;
        fs::copy(std::string(ORVA_APPDIR) + "cal", dir + "cal", fs::copy_options::recursive);
        fs::copy_file(std::string(ORVA_APPDIR) + "WL.dat", dir + "WL.dat");
        m_oldAppPath = g_strAppPath;
        g_strAppPath = dir;
        g_bEnglish = 1;
        SetDeviceSleep([](int) {});
        platform::SetEventSink([this](platform::Event e) {
            if (e.message != platform::kMsgStatusText) return;
            std::lock_guard<std::mutex> l(m_mu);
            m_statuses.push_back(e.text);
        });
        eng = std::make_unique<CSpecEngine>();
        g_bDemo = true;  // the engine's construction clears it
        eng->OpenSpectrometer();
        eng->LoadWavecor();
        eng->LoadStdLines(AppFile("WL.dat"));
    }
    void TearDown() {
        eng.reset();
        g_bDemo = false;
        SetDeviceSleep(nullptr);
        platform::SetEventSink(nullptr);
        g_strAppPath = m_oldAppPath;
    }
    std::vector<std::string> Statuses() {
        std::lock_guard<std::mutex> l(m_mu);
        return m_statuses;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(m_dir + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& rel, const std::string& text) const {
        std::ofstream(m_dir + rel, std::ios::binary) << text;
    }
    // The lines of a file the programs wrote (CR LF).
    std::vector<std::string> Lines(const std::string& rel) const {
        std::vector<std::string> out;
        std::string text = Read(rel), line;
        for (char c : text) {
            if (c == '\r') continue;
            if (c == '\n') {
                out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) out.push_back(line);
        return out;
    }

private:
    std::string m_dir, m_oldAppPath;
    std::mutex m_mu;
    std::vector<std::string> m_statuses;
};
