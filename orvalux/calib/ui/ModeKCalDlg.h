#pragma once
// Mode-coefficient calibration ("模式系数定标"): passes over range 0 and
// range 1 of one steady lamp, repeated until stopped, and the last complete
// pass saved as "CAL\Att_K.dat". A pass that fails leaves the last complete
// one in place.
#include "CalRunDialog.h"
#include "calib/ModeKCal.h"

class CModeKCalDlg : public CCalRunDialog {
    Q_OBJECT
public:
    explicit CModeKCalDlg(CSpecEngine& engine, QWidget* parent = nullptr);

    // The last complete pass (times 100 and 100 before the first).
    const calib::ModeKPass& Pass() const { return m_pass; }
    bool HasPass() const { return m_bHavePass; }

private:
    void OnStart();
    void OnSave();
    void TakePass(const calib::ModeKPass& pass);
    void FillModeList();

    void EnableControls(bool running) override;
    void RunEnded(int outcome) override;
    void OnExit() override {}

    calib::ModeKPass m_pass;
    bool m_bHavePass = false;
};
