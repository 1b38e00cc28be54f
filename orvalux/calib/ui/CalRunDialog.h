#pragma once
// The window of a calibration run, shared by the calibration dialogs: the
// controls from a table (object names = control ids), a hidden default OK
// that does nothing (Enter never closes the dialog), the run on the dialog's
// worker with its controls disabled meanwhile, the hand-over of what the run
// measures (chart "1089", peak label "1071", data list "1038", time field
// "1001"), the wait cursor and the overflow notice, the System Setup link,
// and the exit, which is refused while the worker runs.
//
// A dialog derives from it, builds its table with BuildForm, says in
// EnableControls which controls a run disables, starts runs with StartRun
// and writes its settings back in OnExit.
#include <QDialog>

#include <atomic>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "PageForm.h"
#include "SpecData.h"
#include "SpectrumChart.h"
#include "calib/CalRun.h"
#include "calib/CalibWorker.h"

class CChartStatic;
class CColorLabel;
class CSpecEngine;
class QGridLayout;
class QTableWidget;

class CCalRunDialog : public QDialog, protected calib::CalRunView {
    Q_OBJECT
public:
    ~CCalRunDialog() override;

    bool Running() const { return m_bRunning; }

    // The hidden OK: nothing. Exit, Esc and the close box: OnExit and close,
    // unless a run is on.
    void accept() override;
    void reject() override;

protected:
    CCalRunDialog(CSpecEngine& engine, QWidget* parent);

    // Builds the controls and the hidden default OK ("1"); finds the shared
    // displays among them.
    void BuildForm(std::span<const calib::CtlSpec> specs);
    // The displays of a spectral run in columns 0 to 2: the title and the
    // peak label "1071" in row 0, the chart "1089" in row 1, the data list
    // "1038" in rows 3 and 4 under its title; the group of the run's buttons
    // (start "3", stop "1020", save "1098", zero "1068", the System Setup
    // link "1132", exit "2") in column 3 from row `buttonsRow` over
    // `buttonsRows` rows; then `specs`.
    void BuildSpectrumForm(std::span<const calib::CtlSpec> specs, int buttonsRow, int buttonsRows);
    QGridLayout* Grid() const { return m_pGrid; }

    // ---- runs -------------------------------------------------------------------------
    // The body runs on the worker and returns its outcome. Meanwhile the
    // controls are in their running state; once it has returned and the
    // worker is joined, they return and RunEnded(outcome) follows, on the
    // user-interface thread. False while a run is on.
    using RunBody = std::function<int(const std::atomic<bool>& stop)>;
    bool StartRun(RunBody body);
    // Asks the run to stop after its current measurement; disables "1020".
    void StopRun();
    // The dark scan of "校零" on the worker, with a wait cursor ("Communication
    // fail!" when it fails); the controls are in their running state meanwhile.
    void StartZero(float time);
    // A run of StartRun is on (not the dark scan): the stop button's state.
    bool Calibrating() const { return m_bRunning && !m_bZero; }
    virtual void EnableControls(bool running) = 0;
    virtual void RunEnded(int outcome) = 0;
    // The exit's own steps; the dialog closes after them.
    virtual void OnExit() = 0;
    // Runs fn on the user-interface thread (from the worker: queued).
    void Post(std::function<void()> fn);

    // What a run hands over, on the user-interface thread. The defaults show
    // the measurement (chart, list, peak label), the time ("1001") and nothing.
    virtual void TakeMeasurement(int step, const CSpecData& record, const calib::PeakLevel& peak);
    virtual void TakeTime(int step, float time);
    virtual void TakeProgress(int position);

    // ---- shared displays -----------------------------------------------------------------
    void StylePeakLabel();  // blue, underlined, empty
    void ShowPeak(const calib::PeakLevel& peak);
    void DrawRecord(CSpecData& record);
    // List "1038": every fifth point of the record, wavelength and counts.
    void FillSpectrumList(const CSpecData& record);
    // Fills a list: its columns (titles, widths) and `rows` rows of texts.
    static void FillList(QTableWidget* list, const QStringList& titles, const int* widths, int rows,
                         const std::function<QStringList(int row)>& rowTexts);
    // A blue, underlined link label whose click runs `onClick`.
    void MakeLink(const char* id, std::function<void()> onClick);
    // The System Setup sheet for a calibration (only the fast and precise
    // modes), with a wait cursor.
    void RunSystemSetup();
    // The field's text, reading a float or int with the standard messages.
    bool TakeFloatField(const char* id, double min, double max, float* out);
    bool TakeFloatField(const char* id, float* out);
    bool TakeIntField(const char* id, int min, int max, int* out);

    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    CSpecEngine& m_engine;
    SpectrumView m_View;  // the chart's view: no cursor, a line
    CChartStatic* m_pChart = nullptr;
    CColorLabel* m_pPeak = nullptr;
    QTableWidget* m_pList = nullptr;

private:
    // The run's calls, on the worker: each handed over as a copy.
    void RunWait(bool on) override;
    void RunOverflow(bool shown) override;
    void RunMeasured(int step, const CSpecData& record, const calib::PeakLevel& peak) override;
    void RunTime(int step, float time) override;
    void RunProgress(int position) override;
    void RunHighLowGain(int on) override;

    QGridLayout* m_pGrid = nullptr;
    calib::CCalibWorker m_worker;
    bool m_bRunning = false;
    bool m_bZero = false;
    int m_nWaits = 0;  // wait cursors the run has set and not yet ended
    std::map<QObject*, std::function<void()>> m_links;
};
