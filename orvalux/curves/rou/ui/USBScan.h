#pragma once
// The fast scan page: single and continuous spectral scans of a light source
// evaluated into a result record, its colour parameters, the spectrum with a
// cursor, the CIE 1931 picture with the source's point or the colour-tolerance
// chart, the ".les" files, the spectrum's text export and the page's picture.
//
// Every scan runs on the scanner's worker, which measures into a record of its
// own and hands each result over as a copy; only the user-interface thread
// reads and writes the page's result, so painting never meets a half-written
// record. While a scan runs the engine's buttons are disabled and the sheet
// neither closes nor takes Esc.
#include <QString>

#include <functional>
#include <string>

#include "RouScanner.h"
#include "SpecData.h"
#include "SpectrumChart.h"
#include "ScanPage.h"

class CChartStatic;
class CSpecEngine;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CUSBScan : public CScanPage {
    Q_OBJECT
public:
    explicit CUSBScan(CSpecEngine& engine, QWidget* parent = nullptr);
    ~CUSBScan() override;

    // Dialogs of the program that the page opens; installed by the program,
    // without them the test information is kept as it is and the tolerance
    // settings link does nothing. Each returns true on OK.
    using TestInfoDialog = std::function<bool(QWidget* parent, CSpecData& result)>;
    using SdcmDialog = std::function<bool(QWidget* parent, int* ellipse, int* step1, int* step2)>;
    static TestInfoDialog& TestInfo();
    static SdcmDialog& SdcmSettings();
    // The print button: the program's print command (prints this page's result).
    std::function<void()> onPrint;

    const CSpecData& Result() const { return m_Result; }
    bool HasResult() const { return m_Result.m_bSpecValid != 0; }
    int DiagramType() const { return m_iTypeP; }
    int SdcmEllipse() const { return m_iSeleK; }
    int SdcmStep1() const { return m_iSDCM1; }
    int SdcmStep2() const { return m_iSDCM2; }
    bool Running() const { return m_scanner.Busy(); }

    // The handlers, reachable for tests without their file dialogs.
    void OnSingleScan();
    void OnContinuousScan();
    void OnAutoIntTime();
    void OnZero();
    bool OpenFile(const std::string& path);
    bool SaveFile(const std::string& path);  // after the test information (Cancel: false)
    bool ExportSpectrumTo(const std::string& path);
    bool SavePicture(const QString& path);  // the page's picture, 24-bit BMP or JPEG
    bool EditTestInfo();

signals:
    void ScanShown();  // a result has been shown
    void ScanEnded();  // the worker has ended (single, continuous, time, zero)

protected:
    bool Busy() const override { return Running(); }
    void FirstDraw() override { Refresh(); }

private:
    void Build();
    bool TakeControls();
    void SaveSettings() const;
    void Refresh();
    void ShowDiagram();
    void EnableControls(bool running);
    bool PrepareScan();
    void StartScans(bool continuous);
    void TakeResult(const CSpecData& result, const RouScanResult& scan);
    void WorkerEnded();
    void OnExportPicture();
    void PaintPicture(QWidget* picture);

    CSpecEngine& m_engine;
    CRouScanner m_scanner;
    CSpecData m_Result;
    SpectrumView m_View;
    QString m_strPicturePath;
    int m_iSeleK = 0, m_iSDCM1 = 5, m_iSDCM2 = 6;
    int m_iDrawType = 1;
    int m_iTypeP = 0;
    int m_iAveN = 2;
    float m_fIntTime = 60.0f;
    bool m_bContinuous = false;

    CChartStatic* m_pParams = nullptr;
    CChartStatic* m_pSpectrum = nullptr;
    CChartStatic* m_pSdcm = nullptr;
    QWidget* m_pPicture = nullptr;
    QLineEdit* m_pIntTime = nullptr;
    QLineEdit* m_pAveN = nullptr;
    QLabel* m_pPeak = nullptr;
    QPushButton* m_pContinuous = nullptr;
    QRadioButton* m_pFilled = nullptr;
    QRadioButton* m_pSdcmChart = nullptr;
};
