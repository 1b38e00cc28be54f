#pragma once
// The typical-sample calibration: measures a sample with the engine, once in
// the precise mode (1) and once in the fast mode (0), over and over on a
// worker until Stop, and adds the last pair of relative spectra under a name
// to the sample set. It also deletes samples, opens and saves sample files
// and chooses the sample that the typical-sample mode uses.
//
// The worker owns the dialog's record, the two working spectra and the chart
// while it runs; it hands the peak read-out to the dialog as a copy. Exit,
// Calibrate and Add are disabled while it runs and the dialog does not close.
#include <QDialog>

#include "editors/EditorSupport.h"
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "SpecData.h"
#include "SpectrumChart.h"
#include "calib/CalibWorker.h"

class CChartStatic;
class CColorLabel;
class CMusterData;
class CSpecEngine;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CMusterCalDlg : public editors::EditorDialog {
    Q_OBJECT
public:
    CMusterCalDlg(CSpecEngine& engine, CMusterData& samples, QWidget* parent = nullptr);
    ~CMusterCalDlg() override;

    bool Running() const { return m_bRunning; }
    int Selected() const { return m_iSel; }
    const std::vector<float>& SpecA() const { return m_specA; }  // read while idle
    const std::vector<float>& SpecB() const { return m_specB; }

    void OnCalibrate();
    void OnStop();
    void OnAdd();
    void OnDelete();
    void OnSelect();
    void OnOpen();
    void OnSave();
    void OnListClick(int row);

    void reject() override;  // Exit and the close box

    // Called on the worker before each measurement (tests count and stop here).
    std::function<void(int mode)> m_beforeMeasure;

signals:
    void RunEnded();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool MeasureOnce();
    bool MeasureMode(int mode, int darkFirst, float time, std::vector<float>& into);
    void ShowPeak(float peak);
    void SetBusy(bool busy);
    void FillList();
    void Draw();

    CSpecEngine& m_engine;
    CMusterData& m_samples;
    CSpecData m_record;
    ChartCursor m_cursor;
    std::vector<float> m_specA, m_specB;
    std::string m_strPath;
    int m_iSel = 0;
    std::atomic<bool> m_bRunning{false};
    calib::CCalibWorker m_worker;

    QLineEdit* m_pName;
    QTableWidget* m_pList;
    CColorLabel* m_pPeak;
    CChartStatic* m_pChart;
};
