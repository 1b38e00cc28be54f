#pragma once
// The list view's measurement series: the program's side of the series run.
// It takes the document's measuring settings when a series starts, runs the
// series on its worker, and does on the user-interface thread what the tests
// hand back: each result stored in the run and its list row, the automatic
// saves, the pane refresh 10 ms later, the integration settings, the manual
// electrical values. A worker that must wait (a result being stored, the
// electrical values typed in) waits for the user-interface thread, never the
// other way round; closing the view releases such a wait and joins the worker.
#include <QObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "MeasureRequest.h"
#include "SeriesRun.h"
#include "SpecDataList.h"

class CVesmarView;

class CMeasureSeries : public QObject, public MeasureHost {
    Q_OBJECT
public:
    explicit CMeasureSeries(CVesmarView& view, MeasureClock& clock = MeasureClock::System());
    ~CMeasureSeries() override;

    // The series of the view (made on first use).
    static CMeasureSeries& Of(CVesmarView& view);

    // The document's start: a series of the kind the series flags say.
    // Nothing while one runs.
    void StartSeries();
    // One single test for another part of the program (MeasureRequest.h).
    bool RequestSingle(MeasureDone done);

    CSeriesRun& Run() { return *m_run; }

    // Time spent on the user-interface thread storing results (and the
    // longest single store), and on the measurement thread in the automatic
    // saves, since the view was made.
    struct Timing {
        int stores = 0;
        double storeMs = 0, saveMs = 0;
        double longestStoreMs = 0;
        double waitMs = 0;  // the measurement thread waiting for the stores
    };
    Timing Timings() const;

    // ---- MeasureHost (measurement thread) --------------------------------------
    void Store(const CSpecData& data, const MeasureSettings& after, bool saveTemp, bool exportXls,
               bool refresh) override;
    void SettingsChanged(const MeasureSettings& s) override;
    void IntegrationChanged() override;
    void MarkModified() override;
    void SetTimedWait(bool on) override;
    void BeginWait() override;
    void EndWait() override;
    void AskElectrical(float& u, float& i, float& p, float& pf) override;
    void Beep(int ms) override;
    int ListType() override { return m_iListType; }
    int SampleNumberWrap() override { return m_iNumberWrap; }

private:
    // Runs fn on the user-interface thread and waits for it; false when the
    // view closed first (fn then never runs).
    bool OnUiAndWait(std::function<void()> fn);
    void RefreshPanes();
    bool Begin(bool single, MeasureDone done);

    CVesmarView& m_view;
    std::unique_ptr<CSeriesRun> m_run;
    std::atomic<int> m_iListType{0};
    std::atomic<int> m_iNumberWrap{0};
    // The run as the automatic saves write it: copied from the document when
    // a series starts, then owned by the measurement thread, which adds each
    // result it stored and saves from here, so the window never waits for
    // the disk. (While a series runs the run's results are not deleted or
    // edited, apart from their test information.)
    std::unique_ptr<CSpecDataList> m_pSaved;

    mutable std::mutex m_mutex;  // the hand-offs' state and the timings
    std::condition_variable m_cv;
    bool m_bClosing = false;
    Timing m_timing;
};
