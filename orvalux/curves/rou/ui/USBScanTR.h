#pragma once
// The reflectance/transmittance test page: single and continuous scans of a
// sample against the stored references, its colour under a chosen standard
// lamp, the ratio curve or relative spectrum, the colour panel, and the
// result's files, text export and picture.
//
// The worker measures into a record of its own; each result reaches the page
// as a copy on the user-interface thread, so painting never reads a record
// that is being written, and the page refuses to close while a scan runs.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "RouChart.h"
#include "RouData.h"
#include "RouScanner.h"
#include "ui/PropertyPage.h"

class CChartStatic;
class CSpecEngine;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CUSBScanTR : public CPropertyPage {
    Q_OBJECT
public:
    explicit CUSBScanTR(CSpecEngine& engine, QWidget* parent = nullptr);
    ~CUSBScanTR() override;

    const CRouData& Record() const { return m_RouData; }
    bool Running() const { return m_scanner.Busy(); }
    bool OnKillActive() override { return !Running(); }

    // The handlers, reachable for tests without their file dialogs.
    void OnSingleScan();
    void OnContinuousScan();
    void OnAutoIntTime();
    void OnZero();
    bool OpenFile(const std::string& path);
    bool SaveFile(const std::string& path);
    bool ExportData(const std::string& path);

signals:
    void ScanShown();  // after each result has been shown (tests wait on it)
    void ScanEnded();  // the continuous scan has ended

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Build();
    bool TakeControls();
    void LoadLamps();
    void OnSelectLamp();
    void Refresh();
    void EnableControls(bool running);
    void ShowPeak(float peak, int maxAD);
    bool PrepareScan();
    void TakeResult(const CRouData& result, const RouScanResult& scan);

    CSpecEngine& m_engine;
    CRouScanner m_scanner;
    CRouData m_RouData;
    RouChartView m_View;
    std::vector<std::string> m_arLampName;
    float m_fIntTime = 60.0f;
    int m_iAveN = 2;
    int m_iTestType = 0;
    int m_iShow = 0;
    int m_iDrawType = 1;
    bool m_bShown = false;

    CChartStatic* m_pPanel = nullptr;
    CChartStatic* m_pCurve = nullptr;
    QLineEdit* m_pIntTime = nullptr;
    QLineEdit* m_pAveN = nullptr;
    QComboBox* m_pLamp = nullptr;
    QLabel* m_pPeak = nullptr;
    QPushButton* m_pContinuous = nullptr;
    QRadioButton* m_pReflect = nullptr;
    QRadioButton* m_pShowSpectrum = nullptr;
    QRadioButton* m_pFilled = nullptr;
};
