#pragma once
// Correction of the spectral flux with flux standard lamps: a lamp of known
// flux is measured, the known flux over the flux computed from its spectrum
// becomes a correction factor, and Save appends it as a named entry of the
// list (written to "Cal\PLFlux.cal" at the exit). With the use box ticked the
// tests apply the entry chosen in the combo.
#include <QDialog>

#include "LampJob.h"
#include "SpecData.h"
#include "SpectrumChart.h"
#include "calib/LampCal.h"

class CChartStatic;
class CPLFluxCalList;
class CSpecEngine;

class CPLFluxCalDlg : public QDialog {
    Q_OBJECT
public:
    // `use` and `sele`: the frame's use flag and chosen entry.
    CPLFluxCalDlg(CSpecEngine& engine, CPLFluxCalList& list, int use, int sele, QWidget* parent = nullptr);

    void accept() override {}  // Enter closes nothing
    void reject() override;    // the exit button, Esc and the close box

    bool Busy() const { return m_job.Busy(); }
    int UseFlag() const { return m_s.m_bUseFluxPL; }
    int ComboIndex() const;
    float K() const { return m_fK; }
    const SpectrumView& View() const { return m_View; }

private:
    bool ReadFields();
    void ShowFields();
    void Refill();
    void Draw();
    void OnCalibrate();
    void OnSave();
    void OnDelete();

    CSpecEngine& m_engine;
    CPLFluxCalList& m_list;
    calib::CLampJob m_job;
    calib::PLFluxSettings m_s;
    float m_fK = 1.0f;
    int m_iSele = -1;
    int m_iListRow = -1;
    CSpecData m_SpecData;
    SpectrumView m_View;
    CChartStatic* m_pChart = nullptr;
};
