#pragma once
// Service page 2: the wavelength calibration with standard lines. Dark
// corrected raw counts of a line source, the cursor placed on each line and
// refined, pairs of line wavelength and pixel position collected in a
// pixel/wavelength table ("temp.WLC" between visits), the cubic fitted
// through them, and the fit written as the engine's wavelength polynomial on
// request. Also the small-signal settings of the spectral calibration and the
// viewing position of the wavelength files.
#include <vector>

#include "WLCorTable.h"
#include "calib/ServiceSettings.h"
#include "ui/ChartStatic.h"
#include "ui/PropertyPage.h"

class CSpecEngine;

class CDebug2 : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDebug2(CSpecEngine& engine, QWidget* parent = nullptr);

    const CWLCorTable& Table() const { return m_WLCor; }
    const RawChartView& View() const { return m_View; }
    float CursorPixel() const { return m_fPix; }
    const std::vector<float>& Data() const { return m_fData; }
    // Counts to work on, as if sampled (tests and the file reader).
    void SetData(std::vector<float> counts);

private:
    void Build();
    bool ReadControls();
    void ShowMembers();
    void Redraw();
    void FillList();
    void RefreshScale();
    double WLAt(int pixel) const;

    void OnTest();
    void OnAdd();
    void OnFindPeak();
    void OnDelete();
    void OnCalculate();
    void OnOpen();
    void OnSave();
    void OnReplace();
    void OnReadData();
    void OnSaveData();
    void OnSmallSignal();
    void OnAnglePos();
    void OnSpin(int delta);

    CSpecEngine& m_engine;
    calib::Debug2Settings m_s;
    CWLCorTable m_WLCor;
    double m_dCoef[10] = {};
    int m_nCoef = 0;
    std::vector<float> m_fData;
    std::vector<double> m_pixelWL;
    std::string m_strPathName;
    RawChartView m_View;
    float m_fPix = 500.0f;
    int m_iPeakMode = 0;
    float m_fSmallAD = 0, m_fSmallADWL = 0;
    int m_iAnglePos = 0;
    CChartStatic* m_pChart = nullptr;
    CChartStatic* m_pZoom = nullptr;
};
