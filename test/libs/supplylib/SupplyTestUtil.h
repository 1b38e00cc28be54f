/*
 * Runs SupplyLib readings against simulated instruments and records what the caller would see. The
 * fixture puts the library in a known state: comma locale, shortened timing, a message sink that
 * collects texts, and a ports profile in a temporary directory. A test maps COM names with
 * MapPorts if it needs them, then calls Get, which fills a Reading and can feed a ProgressLog.
 * TearDown undoes the process-wide settings so that they do not reach other tests.
 */
#pragma once
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "Serial.h"
#include "SupplyLib.h"
#include "SupplyLib_testing.h"
#include "platform/message.h"

// The start values are ones the tests do not expect from a meter, so a field the library left
// alone can be recognised.
struct Reading {
    int kind = -7;
    float U = -1, I = -1, P = -1, PF = -1, x1 = -1, x2 = -1, x3 = -1, x4 = -1;
};

// The bar points back at its own log, so a copied log would still report into the original.
struct ProgressLog {
    std::vector<std::pair<unsigned, long>> sent;  // message, wParam or lParam
    SUPPLY_PROGRESS bar{&ProgressLog::Send, this};
    static void Send(void* ctx, unsigned m, uintptr_t w, intptr_t l) {
        // The range message carries its number in lParam and the position message in wParam, so
        // one of them is picked for the log.
        static_cast<ProgressLog*>(ctx)->sent.push_back({m, m == SUPPLY_PBM_SETRANGE ? long(l) : long(w)});
    }
};

class SupplySimTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        // A tenth of the instruments' timing: the time-outs pass quickly, and a
        // simulator on a loaded machine still answers within a handshake's wait.
        SupplyLib_SetTimeScale(0.1);
        SupplyLib_ResetLoadState();
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return platform::kIdOk;
        });
        // Process id and test name keep parallel runs out of each other's profile.
        dir = std::filesystem::temp_directory_path() /
              ("supplylib_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        ini = (dir / "ports.ini").string();
        Serial::SetPortsProfile(ini);
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        // The sink captures this fixture and must be gone before the fixture is destroyed.
        platform::SetMessageSink({});
        Serial::SetPortsProfile("");
        SupplyLib_SetTimeScale(1.0);
        std::filesystem::remove_all(dir);
    }
    // Rewrites the whole profile, so one call has to list all the ports a test needs.
    void MapPorts(const std::map<int, std::string>& ports) {
        std::ofstream f(ini);
        f << "[Ports]\r\n";
        for (auto& [n, path] : ports) f << "COM" << n << "=" << path << "\r\n";
    }
    int Get(const std::string& port, const std::string& type, Reading& r, ProgressLog* log = nullptr,
            int show = 1) {
        return SupplyLib_GetPower(port, type, r.kind, r.U, r.I, r.P, r.PF, r.x1, r.x2, r.x3, r.x4,
                                  log ? &log->bar : nullptr, show);
    }
    std::vector<std::string> messages;
    std::filesystem::path dir;
    std::string ini;
};
