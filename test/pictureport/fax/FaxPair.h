#pragma once
// Two fax engines calling each other through a pair of simulated modems: the
// sender on COM1, the receiver on COM2.
#include "FaxModemSim.h"
#include "FaxTestEnv.h"
#include "fax/FaxSession.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace faxtest {

struct Pair {
    explicit Pair(faxsim::FaxModemOptions txo = {}, faxsim::FaxModemOptions rxo = {})
        : tx(line, 0, std::move(txo)), rx(line, 1, std::move(rxo)) {
        env.MapPort(1, tx.Path());
        env.MapPort(2, rx.Path());
    }

    // Settings both sessions start from; Run fills in the rest.
    fax::FaxSettings base;

    // Runs the receiver on a thread and the sender here; the results of both.
    std::pair<int, int> Run(uint8_t faxClass, const std::string& pages, std::atomic<int>* abort = nullptr,
                            const char* answer = "W") {
        int rxResult = -1;
        std::thread receiver([&] {
            fax::CFaxSession r;
            fax::FaxSettings& s = r.Settings();
            s = base;
            s.port = 2;
            s.faxClass = faxClass;
            s.pageFile = env.File("rx.tif");
            s.phoneOrAnswer = answer;
            s.localId = "RECEIVER";
            s.logFile = env.File("rx.log");
            r.RunReceive();
            rxResult = r.LastResult();
        });
        // The sender dials once the receiver is through its set-up.
        const std::string ready = std::string(answer) != "W" ? "ATA"
                                  : faxClass != 1           ? "AT+FCR=1"
                                  : base.errorCorrection    ? "AT+FRH=?"
                                                            : "AT+FRM=?";
        for (int i = 0; i < 1000; ++i) {
            const auto c = rx.Commands();
            if (std::find(c.begin(), c.end(), ready) != c.end()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        fax::CFaxSession t;
        fax::FaxSettings& s = t.Settings();
        s = base;
        s.port = 1;
        s.faxClass = faxClass;
        s.pageFile = pages;
        s.phoneOrAnswer = "5551234";
        s.localId = "SENDER";
        s.logFile = env.File("tx.log");
        s.abortFlag = abort;
        t.RunSend();
        receiver.join();
        tx.Settle();
        rx.Settle();
        return {t.LastResult(), rxResult};
    }

    faxsim::FaxTestEnv env;
    faxsim::SimLine line;
    faxsim::FaxModemSim tx, rx;
};

// Whether the texts appear in the log in this order.
inline bool InOrder(const std::string& log, const std::vector<std::string>& texts, std::string* missing = nullptr) {
    size_t at = 0;
    for (const std::string& t : texts) {
        at = log.find(t, at);
        if (at == std::string::npos) {
            if (missing) *missing = t;
            return false;
        }
        at += t.size();
    }
    return true;
}

}  // namespace faxtest
