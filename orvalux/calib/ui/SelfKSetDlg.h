#pragma once
// The self-absorption coefficient: the method the tests use, the auxiliary
// lamp measured once with the standard lamp mounted and once with the lamp
// under test mounted (both unlit), their ratio, the two spectra kept in the
// engine's self-absorption record and saved or loaded as "*.slf", and the
// coefficient stored in or chosen from the named list.
//
// Callers set the method and the coefficient before showing it and take both
// back after it closes, by either button: a coefficient measured before
// Cancel still applies. OK gives 1.0 for the methods that do not use it.
#include <QDialog>

#include "LampJob.h"
#include "SpecData.h"

class CSpecEngine;

class CSelfKSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelfKSetDlg(CSpecEngine& engine, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

    bool Busy() const { return m_job.Busy(); }

    int m_iMethod = 0;       // 0 none, 1 spectral, 2 photometric
    float m_fSelfK = 1.0f;
    CSpecData m_SpecData;    // the last auxiliary-lamp measurement

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool ReadFields();
    void ShowFields();
    void OnMethodChange();
    void Measure(bool standard);
    void UpdateSelfK();
    void OnSelectK();
    void OnSave();

    CSpecEngine& m_engine;
    calib::CLampJob m_job;
    bool m_bOpened = false;
};
