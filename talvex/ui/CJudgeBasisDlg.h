#pragma once
// The rules of the judgement: rise percentage and start delay, the final
// flux by hand or by the flux and power stability windows. The dialog edits
// a copy; OK checks every field in turn (a value out of range keeps the
// dialog open at that field), writes the profile and takes the copy; Cancel
// leaves the basis as it was.
#include <QDialog>

#include "talvex/JudgeBasis.h"

class QCheckBox;
class QLineEdit;
namespace platform {
class Profile;
}

namespace talvex {

class CJudgeBasisDlg : public QDialog {
    Q_OBJECT
public:
    // profile: where OK writes the values (may be null).
    CJudgeBasisDlg(const JudgeBasis& basis, platform::Profile* profile, QWidget* parent = nullptr);

    const JudgeBasis& Basis() const { return m_basis; }
    void accept() override;
    // Check box 1022: the hand-given final flux or the stability windows.
    void OnManualFlux();

private:
    bool TakeFields(JudgeBasis& out);

    JudgeBasis m_basis;
    platform::Profile* m_pProfile;
    QLineEdit *m_pFluxTime, *m_pPowerPer, *m_pPowerTime, *m_pEndFlux, *m_pFluxPer, *m_pUpTimePer, *m_pTimeD;
    QCheckBox* m_pManual;
};

}  // namespace talvex
