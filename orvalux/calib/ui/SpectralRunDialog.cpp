/*
 * Carries a calibration run between the worker and a concrete dialog. StartCalibration empties the
 * records of the steps and hands the run to the worker; the measured spectra and integration times
 * come back through the Take methods, and RunEnded unlocks saving. KeepScale must come before
 * RestoreScale, which would otherwise write zeros to the shared window.
 */
#include "SpectralRunDialog.h"

#include "AppGlobals.h"
#include "SpecEngine.h"

CSpectralRunDialog::CSpectralRunDialog(CSpecEngine& engine, QWidget* parent) : CCalRunDialog(engine, parent) {}

void CSpectralRunDialog::ShowEmptyRecord() {
    m_Data[0].m_bSpecValid = 0;
    DrawRecord(m_Data[0]);
    StylePeakLabel();
    FillSpectrumList(m_Data[0]);
}

void CSpectralRunDialog::StartCalibration(const calib::CalRunSettings& run) {
    // Each step's record is measured anew.
    for (size_t i = 0; i < run.steps.size() && i < m_Data.size(); ++i) m_Data[i].m_bSpecValid = 0;
    // The run is captured by value because the caller's settings are a local that ends before the
    // worker does.
    StartRun([this, run](const std::atomic<bool>& stop) {
        return int(calib::RunCalibration(m_engine, run, stop, *this));
    });
}

void CSpectralRunDialog::OnZero() {
    if (Running() || !ReadControls()) return;
    StartZero(IntTime());
}

void CSpectralRunDialog::KeepScale() {
    m_fSavedWL1 = g_fWL1;
    m_fSavedWL2 = g_fWL2;
    m_iSavedBin = m_engine.m_iBin;
    m_iSavedMode = m_engine.m_iMode;
}

void CSpectralRunDialog::RestoreScale() {
    g_fWL1 = m_fSavedWL1;
    g_fWL2 = m_fSavedWL2;
    m_engine.m_iBin = m_iSavedBin;
    m_engine.m_iMode = m_iSavedMode;
}

void CSpectralRunDialog::RunEnded(int outcome) {
    const auto end = calib::CalRunEnd(outcome);
    // A stopped run can be saved too. The flag is set before EnableControls, which reads it for
    // the save button.
    if (end != calib::CalRunEnd::NotStarted) m_bCanSave = true;
    EnableControls(false);
    if (end == calib::CalRunEnd::Done) calib::ShowRunComplete();
}

void CSpectralRunDialog::TakeMeasurement(int step, const CSpecData& record, const calib::PeakLevel& peak) {
    // A step outside 0 to 19 is not stored but still reaches the base class.
    if (step >= 0 && step < kRecords) m_Data[size_t(step)] = record;
    CCalRunDialog::TakeMeasurement(step, record, peak);
}

void CSpectralRunDialog::TakeTime(int step, float time) {
    IntTime() = time;
    CCalRunDialog::TakeTime(step, time);
    SaveSettings();
}
