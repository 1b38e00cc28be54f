// RVZ_Term's main dialog while its reading loop talks to a source at 2400 baud
// (the simulator paces its replies at the line's speed): the longest time the
// user-interface thread goes without running a 5 ms timer, through a start of
// the output, the readings, a parameter change and a reset.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "RVZPCDlg.h"
#include "RvzSourceSim.h"
#include "platform/appdir.h"

namespace {

void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_GuiStallWhileReadingAt2400Baud(benchmark::State& state) {
    char tmpl[] = "/tmp/orva-bench-XXXXXX";
    const std::string dir = std::string(mkdtemp(tmpl)) + "/";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    platform::SetProgramDir(dir);
    qint64 longest = 0;
    int readings = 0;
    for (auto _ : state) {
        sim::RvzSourceSim dev;
        dev.baud = 2400;
        CRVZ1010MComm link;
        CRVZPCDlg dlg(link, rvzterm::RvzTermVariant());
        dlg.show();
        dlg.findChild<QLineEdit*>("1006")->setText("2");
        dlg.findChild<QComboBox*>("1000")->setCurrentText(QString::fromStdString(dev.Path()));
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start(5);
        dlg.findChild<QPushButton*>("1014")->click();
        RunFor(2500);
        dlg.findChild<QLineEdit*>("1007")->setText("110");
        dlg.findChild<QPushButton*>("1013")->click();
        RunFor(1000);
        dlg.findChild<QPushButton*>("1015")->click();
        RunFor(800);
        readings = dev.Readings();
        dlg.reject();
        RunFor(300);
    }
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
    state.counters["readings"] = readings;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GuiStallWhileReadingAt2400Baud)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
