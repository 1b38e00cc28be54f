#pragma once
// A console reporter that also keeps each benchmark's time (the median when
// repeated) and prints, at the end, every target with its limit, a floor
// measured in the same run and the ratio of the two, so figures taken on a
// busy machine can still be compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Collects each benchmark's time (the median when repeated) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.str();
            if (median || !m_median.count(name)) {
                // Per iteration, in nanoseconds.
                m_ns[name] = run.GetAdjustedRealTime() * Scale(run.time_unit);
                if (median) m_median[name] = true;
            }
        }
    }

    // A target is within its limits when its time is at most limitNs (0: no
    // time limit) and its ratio to the floor at most limitRatio (0: none).
    struct Target {
        std::string name, floor;
        double limitNs;
        double limitRatio = 0;
    };
    void PrintSummary(const std::vector<Target>& targets) const {
        std::printf("\n%-32s %12s %10s %12s %8s %8s\n", "target", "time", "limit", "floor", "ratio", "limit");
        for (const Target& t : targets) {
            auto it = m_ns.find(t.name), fl = m_ns.find(t.floor);
            if (it == m_ns.end() || fl == m_ns.end()) continue;
            const double ratio = it->second / fl->second;
            const bool over = (t.limitNs > 0 && it->second > t.limitNs) || (t.limitRatio > 0 && ratio > t.limitRatio);
            char ratioLimit[16] = "-";
            if (t.limitRatio > 0) std::snprintf(ratioLimit, sizeof ratioLimit, "%.1f", t.limitRatio);
            std::printf("%-32s %12s %10s %12s %8.2f %8s %s\n", t.name.c_str(), Format(it->second).c_str(),
                        t.limitNs > 0 ? Format(t.limitNs).c_str() : "-", Format(fl->second).c_str(), ratio, ratioLimit,
                        over ? "OVER" : "");
        }
    }

private:
    static double Scale(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1;
        }
    }
    static std::string Format(double ns) {
        char buf[32];
        if (ns >= 1e6)
            std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
        else if (ns >= 1e3)
            std::snprintf(buf, sizeof buf, "%.2f us", ns / 1e3);
        else
            std::snprintf(buf, sizeof buf, "%.1f ns", ns);
        return buf;
    }
    std::map<std::string, double> m_ns;
    std::map<std::string, bool> m_median;
};

}  // namespace bench
