#pragma once
// The shell's tests: an offscreen application, a program directory of its own
// (the shipped data files of the built program directory), a fresh profile
// folder, the recording message sink, and a recording fake of the head's
// library (its device calls and its transport calls, in one log). The start's
// dialog is answered by the test; the pause after the splash does not wait.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppGlobals.h"
#include "CommMode.h"
#include "EngineGlobals.h"
#include "MainFrame.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/appdir.h"
#include "platform/events.h"
#include "testsupport/dialog_fixture.h"
#include "testsupport/program_data.h"
#include "ui/UiLanguage.h"

namespace fs = std::filesystem;

// Failure messages show texts, not code units.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// What the fake head's library was asked, in order.
struct HeadLog {
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // Runs before each call is logged (a test that interleaves other events).
    static std::function<void()>& BeforeCall() {
        static std::function<void()> before;
        return before;
    }
    static int& Pixels() {
        static int pixels = 1024;
        return pixels;
    }
    static void Add(std::string call) {
        if (BeforeCall()) BeforeCall()();
        Record(std::move(call));
    }
    static void Record(std::string entry) {
        std::lock_guard<std::mutex> l(Mutex());
        Calls().push_back(std::move(entry));
    }
    static std::vector<std::string> Take() {
        std::lock_guard<std::mutex> l(Mutex());
        std::vector<std::string> out;
        out.swap(Calls());
        return out;
    }
};

inline OrvaBusApi FakeHeadBus() {
    OrvaBusApi api;
    api.GetType = [](int* fullScale, int* pixels, int) {
        HeadLog::Add("GetType");
        *fullScale = 65536;
        *pixels = HeadLog::Pixels();
        return 1;
    };
    api.SetCool = [](int on) {
        HeadLog::Add("SetCool(" + std::to_string(on) + ")");
        return 1;
    };
    api.SeleColor = [](int, int) { return 1; };
    api.SamplePH = [](int, float* value, int) {
        *value = 20000.0f;
        return 1;
    };
    api.SN_Read = [](char* record) {
        HeadLog::Add("SN_Read");
        std::strcpy(record, "0612077");
        return 1;
    };
    api.GetDriverVer = [](char* v, int size) {
        std::snprintf(v, size_t(size), "1.0.7");
        return 1;
    };
    return api;
}

inline HeadTransportApi FakeHeadTransport() {
    HeadTransportApi api;
    api.getCommMode = [](int usb, const char* port) {
        HeadLog::Add("GetCommMode(" + std::to_string(usb) + "," + port + ")");
        return 1;
    };
    api.setCommBaud = [](int baud) {
        HeadLog::Add("SetCommBaud(" + std::to_string(baud) + ")");
        return 1;
    };
    return api;
}

class ShellTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        UseProgramDir(m_dir + "app/");
        // An English system; a test that wants Chinese says so.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_US.UTF-8", 1);
        g_bEnglish = 1;
        orva::BindUiLanguage(&g_bEnglish);
        OrvaBus() = FakeHeadBus();
        HeadTransport() = FakeHeadTransport();
        SetDeviceSleep([](int) {});
        HeadLog::Take();
        HeadLog::BeforeCall() = nullptr;
        HeadLog::Pixels() = 1024;
        CMainFrame::Hooks().pause = [](int) {};
        CMainFrame::Hooks().execDialog = [this](QDialog& d) { return AnswerDialog(d); };
    }
    void TearDown() override {
        CMainFrame::Hooks() = {};
        OrvaBus() = DefaultOrvaBus();
        HeadTransport() = DefaultHeadTransport();
        SetDeviceSleep(nullptr);
        orva::BindUiLanguage(nullptr);
        g_strAppPath = testsupport::ProgramData();
        platform::SetProgramDir(testsupport::ProgramData());
        DialogTest::TearDown();
    }

    // A program directory of the shipped files at `dir` (ending with '/').
    void UseProgramDir(const std::string& dir) {
        m_app = dir;
        CopyProgramData(m_app);
        platform::SetProgramDir(m_app);
        g_strAppPath = m_app;
    }

    // The shipped files of the built program directory (no program, no library).
    static void CopyProgramData(const std::string& to) {
        fs::create_directories(to);
        for (const auto& e : fs::recursive_directory_iterator(ORVA_APPDIR)) {
            const fs::path rel = fs::relative(e.path(), ORVA_APPDIR);
            if (e.is_directory()) {
                fs::create_directories(to + rel.string());
                continue;
            }
            const std::string name = e.path().filename().string();
            const bool program = (fs::status(e.path()).permissions() & fs::perms::owner_exec) != fs::perms::none;
            if (program || name.find(".so") != std::string::npos) continue;
            fs::copy_file(e.path(), to + rel.string(), fs::copy_options::overwrite_existing);
        }
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ProfilePath() const { return m_dir + "Local AppWizard-Generated Applications/Orvalux.ini"; }

    // Runs the event loop until pred holds or ms pass.
    template <class Pred>
    static bool Pump(Pred pred, int ms = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    // The start's modal dialog: shown, handed to m_onDialog, closed as it says.
    int AnswerDialog(QDialog& d) {
        ++m_dialogsShown;
        d.show();
        QApplication::processEvents();
        const bool ok = m_onDialog ? m_onDialog(d) : false;
        if (ok)
            d.accept();
        else
            d.reject();
        return d.result();
    }

    std::string m_app;  // the program directory, ending with '/'
    int m_dialogsShown = 0;
    std::function<bool(QDialog&)> m_onDialog;  // true: OK, false: Cancel
};
