#pragma once
// The reflectance/transmittance test page: single and continuous scans of a
// sample against the stored references, its colour under a chosen standard
// lamp, the ratio curve or relative spectrum, the colour panel, the sample's
// mark on the CIE 1931 chart, and the result's files, text export and picture.
//
// The worker measures into a record of its own; the latest result reaches the
// page as a copy on the user-interface thread (a result not yet shown is
// replaced by a newer one, so a slow screen never queues results), painting
// never reads a record that is being written, and neither the page nor its
// window closes while a scan or the automatic time runs.
//
// What needs the program's frame (its test-information and head-settings
// dialogs, its print command) comes in through the hooks below, set by the
// command that owns the page; without them those buttons do nothing.
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RouChart.h"
#include "RouData.h"
#include "RouScanner.h"
#include "ScanTRSettings.h"
#include "ui/PropertyPage.h"

class CChartStatic;
class CColorLabel;
class CSpecEngine;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CUSBScanTR : public CPropertyPage {
    Q_OBJECT
public:
    explicit CUSBScanTR(CSpecEngine& engine, QWidget* parent = nullptr);
    ~CUSBScanTR() override;

    const CRouData& Record() const { return m_RouData; }
    bool Running() const { return m_scanner.Busy() || m_bAutoBusy.load(); }
    bool OnKillActive() override { return !Running(); }

    // Edits the record's eight texts; false on Cancel.
    std::function<bool(CRouData&)> editTestInfo;
    // The head's sensitivity range and colour mode.
    std::function<void()> headSettings;
    // Prints the page's report through the program's print command.
    std::function<void()> onPrint;
    // Asks for a file: (save, initial path, filter "Name(*.ext)"); empty on
    // Cancel. The file dialogs by default.
    std::function<QString(bool save, const QString& initial, const QString& filter)> chooseFile;
    // Shows a saved picture (the desktop's viewer by default).
    std::function<bool(const QString&)> openPicture;

    // The handlers, reachable for tests.
    void OnSingleScan();
    void OnContinuousScan();
    void OnAutoIntTime();
    void OnZero();
    void OnOpenFile();
    void OnSaveFile();
    void OnTestInfo();
    void OnExportPicture();
    void OnExportData();
    void OnExitScan();
    void OnCursor(int step);
    bool OpenFile(const std::string& path);
    bool SaveFile(const std::string& path);
    bool ExportData(const std::string& path);
    // Captures the page into a 24-bit BMP or JPEG (by the extension).
    bool CapturePicture(const QString& path);
    // Writes the page's settings to the profile.
    void SaveSettings();

    // Continuous scans measured since the page was built, and the most
    // results ever waiting to be shown at once (at most 1).
    int ScansMeasured() const { return m_nScans.load(); }
    int MaxPendingResults() const { return m_nMaxPending.load(); }

signals:
    void ScanShown();     // after each result has been shown (tests wait on it)
    void ScanEnded();     // the continuous scan has ended
    void AutoTimeEnded(); // the automatic integration time has ended
    void PictureSaved(const QString& path);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Build();
    void BuildButtons(class QGridLayout* g);
    bool TakeControls();
    void ShowSettings();
    void LoadLamps();
    void OnSelectLamp();
    void Refresh();
    void ShowTexts();
    void EnableControls(bool running);
    void ShowPeak(float peak, int maxAD);
    bool PrepareScan();
    void TakeResult(const CRouData& result, const RouScanResult& scan);
    void TakeLatest();
    void EndAutoIntTime(int ok, float time);
    bool EditTestInfo();
    QString ChooseFile(bool save, const QString& initial, const QString& filter, const char* defaultExt);
    void PaintCieMark();

    CSpecEngine& m_engine;
    CRouScanner m_scanner;
    CRouData m_RouData;
    RouChartView m_View;
    ScanTRSettings m_settings;
    std::vector<std::string> m_arLampName;
    float m_fIntTime = 60.0f;
    int m_iAveN = 2;
    int m_iTestType = 0;
    int m_iShow = 0;
    int m_iDrawType = 1;
    int m_iLamp = 0;
    bool m_bShown = false;
    QString m_strPicturePath;

    // The latest continuous result not yet shown.
    struct Latest {
        CRouData record;
        RouScanResult scan;
    };
    std::mutex m_pendingMu;
    std::optional<Latest> m_pending;
    std::atomic<int> m_nScans{0};
    std::atomic<int> m_nMaxPending{0};

    std::thread m_autoWorker;
    std::atomic<bool> m_bAutoBusy{false};
    QTimer m_overflowTimer;
    QPointer<QWidget> m_pGuarded;  // the window whose closing the page refuses while busy

    CChartStatic* m_pPanel = nullptr;
    CChartStatic* m_pCurve = nullptr;
    QWidget* m_pCie = nullptr;
    QLineEdit* m_pIntTime = nullptr;
    QLineEdit* m_pAveN = nullptr;
    QComboBox* m_pLamp = nullptr;
    CColorLabel* m_pPeak = nullptr;
    CColorLabel* m_pSettingsLink = nullptr;
    QPushButton* m_pContinuous = nullptr;
    QRadioButton* m_pReflect = nullptr;
    QRadioButton* m_pTransmit = nullptr;
    QRadioButton* m_pShowRatio = nullptr;
    QRadioButton* m_pShowSpectrum = nullptr;
    QRadioButton* m_pLine = nullptr;
    QRadioButton* m_pFilled = nullptr;
};
