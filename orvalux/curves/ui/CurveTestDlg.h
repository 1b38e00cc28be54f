#pragma once
// What the two curve test dialogs share: the result sheet over placeholder
// 1173, the buttons Test (1018), Stop (1020), Open (1048), Save (1098), Test
// information (1182), Export (1180), Print (57607) and Exit (2), the progress
// bar (1181), one worker at a time and the rule that nothing reaches the
// record while it runs: every button but Stop is disabled, and the dialog
// cannot be closed, until the worker has handed its end back.
#include <QDialog>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "curves/CurveData.h"
#include "curves/CurveTests.h"

class CDataSheet;
class QGridLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CCurveTestDlg : public QDialog {
    Q_OBJECT
public:
    ~CCurveTestDlg() override;
    bool Running() const { return m_bRunning; }
    // Exit: ignored while a test runs; writes the settings back.
    void reject() override;
    // The print command of the frame (the view prints the record's report).
    std::function<void()> onPrint;

    CDataSheet* Sheet() const { return m_pSheet; }
    int m_iCurveType = 1;
    std::string m_strFile;  // the last file opened or saved

    // Export's proposal: the path up to its first point, with ".xls" added by
    // the file dialog; empty when the path has no point.
    static std::string ExportProposal(const std::string& path);

protected:
    CCurveTestDlg(const char* captionZh, const char* captionEn, const int* curves, int curveCount,
                  QWidget* parent);
    // The record of the dialog and its file kind.
    virtual CCurveRecordBase& Record() = 0;
    virtual const char* FileExtension() const = 0;  // "vsl" / "vts"
    virtual const char* FileFilter() const = 0;
    virtual int LoadRecord(const std::string& path) = 0;
    virtual int SaveRecord(const std::string& path) = 0;
    virtual int ExportRecord(const std::string& path) = 0;
    virtual void Redraw() = 0;
    virtual void FillList() = 0;
    // Validates the settings and builds the worker's job; empty when refused
    // (the message shown).
    virtual std::function<CurveRunEnd()> PrepareRun() = 0;
    virtual void WriteSettings() = 0;
    virtual void SetEditsEnabled(bool enabled) = 0;

    // A text of the interface language; a number as the edits show it.
    static QString Tr(const char* zh, const char* en);
    static QString Num(float v);

    // The settings grid above the sheet, for the derived dialogs' edits.
    QGridLayout* Settings() const { return m_pSettings; }
    // A line edit `id` showing `text` in the settings grid at (row, col).
    QLineEdit* AddEdit(const char* id, const QString& text, int row, int col);
    // The data page: its columns, then the rows 0 to count-1.
    void FillDataPage(const std::vector<std::string>& columns, int count,
                      const std::function<std::vector<std::string>(int)>& row);
    // A point handed over by the worker is in the record: the chart redrawn,
    // its row listed, the progress at `position`.
    void ShowAddedPoint(const std::vector<std::string>& row, int position);
    void FillCurveList(const std::function<std::string(int)>& label);
    // Worker hand-over: the point count before the first point.
    void HandStart(int count);
    void SetProgress(int position);
    // Stops a running worker and waits for it; the derived dialogs call it
    // before their members (the worker's record and job) go.
    void StopWorker();

    const int* m_iCurves;
    int m_nCurves;
    std::atomic<int>* m_pStopFlag = nullptr;  // the running worker's stop flag

    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnTest();
    void OnStop();
    void OnOpen();
    void OnSave();
    void OnExport();
    void OnTestInfo();
    void OnCurveSelected(int index);
    void EnableControls(bool running);
    void Finish(const CurveRunEnd& end);

    CDataSheet* m_pSheet;
    QGridLayout* m_pSettings;
    QProgressBar* m_pProgress;
    QPushButton *m_pTest, *m_pStop, *m_pOpen, *m_pSave, *m_pInfo, *m_pExport, *m_pPrint, *m_pExit;
    std::thread m_worker;
    bool m_bRunning = false;
    bool m_bLaidOut = false;
};

// The record of a curve test dialog: a `Data`, which it shows, lists, opens,
// saves and exports.
template <class Data>
class CCurveTestDlgOf : public CCurveTestDlg {
public:
    Data m_data;  // the record the dialog shows (the user-interface thread's)

protected:
    using CCurveTestDlg::CCurveTestDlg;
    CCurveRecordBase& Record() override { return m_data; }
    int LoadRecord(const std::string& path) override { return m_data.LoadFile(path); }
    int SaveRecord(const std::string& path) override { return m_data.SaveFile(path); }
    int ExportRecord(const std::string& path) override { return m_data.ExportText(path); }
    void FillList() override {
        FillDataPage(Data::ListColumns(), m_data.GetCount(), [this](int k) { return m_data.ListRow(k); });
    }
    // The record's last point was just added.
    void ShowLastPoint(int position) { ShowAddedPoint(m_data.ListRow(m_data.GetCount() - 1), position); }
};
