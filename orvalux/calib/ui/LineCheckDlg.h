#pragma once
// What the wavelength check and the half-width check share: the scan of a
// line lamp once or continuously on the window's worker, the chart with the
// ticked lines marked, the table of the engine's standard lines with their
// tick boxes, adding and deleting lines, the settings of section "Check" and
// the ticked lines of "wlcheck.dat".
//
// The worker scans and hands each record to the window as a copy; the window
// draws and fills the table from its own copy. While a scan runs the window
// cannot be closed; the stop button ends a continuous test. Enter closes
// nothing: the window closes through its exit button or the close box.
#include <QDialog>

#include <span>
#include <string>
#include <vector>

#include "SpecData.h"
#include "SpectrumChart.h"
#include "calib/CalibWorker.h"
#include "calib/LineCheck.h"
#include "PageForm.h"

class CChartStatic;
class CColorLabel;
class CSpecEngine;
class QTableWidget;

class CLineCheckDlg : public QDialog {
    Q_OBJECT
public:
    ~CLineCheckDlg() override;

    bool Running() const { return m_worker.Running(); }
    const CSpecData& Data() const { return m_Data; }
    const SpectrumView& View() const { return m_View; }

    void accept() override {}  // Enter closes nothing
    void reject() override;    // the exit button and the close box

protected:
    // `addId`: the id of the window's add button; `specific`: the controls of
    // the derived window, placed in the side column.
    CLineCheckDlg(CSpecEngine& engine, const char* zhCaption, const char* enCaption, const char* addId,
                  std::span<const calib::CtlSpec> specific, QWidget* parent);
    // The opening steps the two windows share, after their own.
    void Open();

    // The table of lines: its column titles and widths, and its measured columns.
    virtual QStringList ColumnTitles() const = 0;
    virtual std::vector<int> ColumnWidths() const = 0;
    virtual void FillTable() = 0;
    // Draws the record on the chart.
    virtual void Draw() = 0;
    // What the derived window does with a finished scan, and when its worker
    // starts and ends.
    virtual void OnScan(const calib::CheckScan&) {}
    virtual void OnRunning(bool) {}
    // A row changed (selected or ticked).
    virtual void OnRowChanged(int) {}

    bool ReadControls();  // false (with the field's message) when a field is out of range
    void BuildLineList();
    void Refresh();
    // Writes a column of the table (the rows as the engine's lines stand).
    void SetColumn(int column, const std::vector<std::string>& texts);
    std::vector<float> RowWavelengths() const;
    void EnableControls(bool running);

    CSpecEngine& m_engine;
    calib::CheckSettings m_s;
    CSpecData m_Data;
    SpectrumView m_View;
    std::vector<float> m_ticked;  // the ticked lines of the last refresh
    int m_nLastTime = 0;
    bool m_bContinuous = false;
    int m_iSelRow = -1;
    float m_fAddWL = 0;
    CChartStatic* m_pChart = nullptr;
    QTableWidget* m_pList = nullptr;
    CColorLabel* m_pPeak = nullptr;

private:
    void StartTest(bool continuous);
    void TakeScan(const calib::CheckScan& scan, int lastTime);
    void OnStop();
    void OnAutoTime();
    void OnCursor();
    void OnCursorMove(int delta);
    void OnChartClick(QPoint pos);
    void OnAddLine();
    void OnDeleteLine();
    void ColourRow(int row);
    void ShowSettings();

    calib::CCalibWorker m_worker;
    bool m_bBuilding = false;
};
