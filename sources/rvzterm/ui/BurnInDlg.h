#pragma once
// RVZ_Term's service dialog: burn-in, auto-calibration of older instruments
// against a standard meter, timed logging into "MeterData", and the entry to
// the RVZ1010M calibration dialog. Each tool runs as the dialog's one job, so
// the tools exclude each other: while one runs, the others cannot start.
// Closing stops the running tool and closes once it has ended.
#include <QDialog>

#include "rvzcomm/RVZ1010MComm.h"
#include "rvzterm/BurnIn.h"
#include "rvzterm/LinkJobs.h"
#include "rvzterm/MeterLog.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class CRVZPCDlg;

class CBurnInDlg : public QDialog {
    Q_OBJECT
public:
    CBurnInDlg(CRVZ1010MComm& link, const rvzterm::TermLimits& limits, const std::string& iniFile,
               QWidget* parent = nullptr, rvzterm::TermClock& clock = rvzterm::SteadyTermClock());
    ~CBurnInDlg() override;
    // Runs the dialog over RVZ_Term's main dialog (its link and limits).
    static void OpenFrom(CRVZPCDlg& main);

    enum Tool { kIdle, kBurnIn, kAutoCal, kCommand, kLogging };
    Tool Running() const { return m_tool; }
    const rvzterm::CalTable& Table() const { return m_table; }
    const rvzterm::LogStats& Stats() const { return m_stats; }
    const rvzterm::BurnInSettings& Settings() const { return m_s; }

    void done(int result) override;

signals:
    void toolEnded();

public slots:
    void OnStartBurnIn();
    void OnStop();
    void OnAutoCalibrate();
    void OnInitCoefficients();
    void OnWriteCoefficients();
    void OnIntervalChange();
    void OnTotalTimeChange();
    void OnStartLogging();
    void OnStopLogging();
    void OnStandardMeterCheck(bool on);
    void OnEnterCalDialog();

private:
    void Build();
    void ShowForm();
    bool TakeForm();
    void ShowCoefficientTable();
    void ShowStats();
    bool Ask(const char* current, const char* voltage);
    void UploadCoefficients(std::array<float, 9> k);
    // Starts a tool as the dialog's job; `ended` runs on this thread afterwards.
    void RunTool(Tool tool, std::function<void(const std::atomic<bool>&)> work, std::function<void()> ended = {});
    void SetTool(Tool tool);
    template <class F>
    void OnUi(F f);

    CRVZ1010MComm& m_link;
    rvzterm::TermLimits m_limits;
    std::string m_iniFile;
    rvzterm::TermClock& m_clock;
    rvzterm::BurnInSettings m_s;
    rvzterm::CalTable m_table;
    rvzterm::LogStats m_stats;
    rvzterm::LinkJobs m_jobs;
    Tool m_tool = kIdle;
    bool m_bClosePending = false;
    int m_closeResult = QDialog::Rejected;
    QLabel* m_pStatus = nullptr;
    QTableWidget* m_pTable = nullptr;
    QLineEdit* m_pStats[16] = {};
};
