#pragma once
// Service page 3: the instrument number and baud code that the head keeps in
// its memory, the detector cooler, the engine's wavelength polynomial as it
// stands, and the information texts (number, version, EPROM, driver) that the
// engine writes into the calibration files.
#include "calib/ServiceSettings.h"
#include "ui/PropertyPage.h"

class CSpecEngine;

class CDebug3 : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDebug3(CSpecEngine& engine, QWidget* parent = nullptr);

    // Shows the coefficients in force.
    void OnSetActive() override;

private:
    void Build();
    void ShowMembers();
    void OnWriteNumber();
    void OnReadNumber();
    void OnCooler(int on);
    void OnApplyInfo();

    CSpecEngine& m_engine;
    calib::Debug3Settings m_s;
    double m_dWLCoef[4] = {};
};
