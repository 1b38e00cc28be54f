#pragma once
// Service page 5: the photometer's range ratios from readings at known input
// levels. Each range is zeroed and sampled at its input level I1 to I4; each
// ratio is the zero-corrected reading per unit input of the lower range over
// that of the upper one. Saving puts the zeros and ratios in the engine and
// rewrites "Cal\FluxK.dat" through the engine's writer with the page's
// instrument number.
#include "ui/PropertyPage.h"

class CSpecEngine;

class CDebug5 : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDebug5(CSpecEngine& engine, QWidget* parent = nullptr);

private:
    void Build();
    bool ReadControls();
    void ShowMembers();
    void OnZero();
    void OnSample();
    void OnCalculate();
    void OnSaveData();

    CSpecEngine& m_engine;
    int m_iRange = 0;
    float m_fRangeZero[4] = {0, 0, 0, 0};
    float m_fZeroAD = 0;
    float m_fInput[4] = {0, 0, 0, 0};
    float m_fRangeAD[4] = {0, 0, 0, 0};
};
