#pragma once
// Multi-group flux calibration: one photometer flux calibration for each type
// of standard lamp, kept side by side in the list "Cal\Flux_multi.cal". The
// operator picks a lamp type, zeroes the head, lights the lamp through the ZJ
// supply, calibrates, checks and saves; the entry of that name is replaced or
// appended. The entry chosen when the window closes decides the flux factor
// that the tests use (the caller takes Selection()).
#include "FluxCalWindow.h"

class CFluxCalList;
class QComboBox;
class QTableWidget;

class CFluxMultiCalDlg : public CFluxCalWindow {
    Q_OBJECT
public:
    // `selection`: the entry chosen so far (-1 none). The correction factor and
    // the self-absorption coefficient come from the engine.
    CFluxMultiCalDlg(CSpecEngine& engine, CFluxCalList& list, int selection, QWidget* parent = nullptr);

    int Selection() const { return m_iSele; }
    float K() const { return m_fK; }

protected:
    bool ReadFields() override;
    void ShowFields() override;
    void OnCheckPressed() override;
    QString CheckText() const override;
    const char* CheckField() const override { return "1239"; }
    void OnExit() override;

private:
    void FillList();
    void OnSelectEntry();
    void OnListRow(int row);
    void OnCalibrate();
    void OnSave();
    void OnDelete();
    // Reads the fields without telling about one that does not read.
    void ReadQuietly();

    CFluxCalList& m_list;
    calib::FluxGroupSettings m_g;
    float m_fK = 1.0f;
    int m_iSele = -1;
    int m_iListRow = -1;
    bool m_bListChanged = false;  // a deletion not yet written
    bool m_bFilling = false;
    QComboBox* m_pCombo = nullptr;
    QTableWidget* m_pList = nullptr;
};
