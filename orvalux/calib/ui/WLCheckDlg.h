#pragma once
// The wavelength check: for every ticked line of the line lamp, the error
// between its standard wavelength and the line's centre in the scanned
// spectrum; in service mode also the lines' bandwidths and the choice of the
// line's peak or area as its centre. Beside the table the bandwidth at
// 546.07 nm, and a command that re-saves the wavelength polynomial after
// asking.
#include "LineCheckDlg.h"

class CWLCheckDlg : public CLineCheckDlg {
    Q_OBJECT
public:
    explicit CWLCheckDlg(CSpecEngine& engine, QWidget* parent = nullptr);

    int Method() const { return m_iMethod; }

protected:
    QStringList ColumnTitles() const override;
    std::vector<int> ColumnWidths() const override;
    void FillTable() override;
    void Draw() override;
    void OnScan(const calib::CheckScan& scan) override;
    void OnRunning(bool running) override;

private:
    void OnMethod(int method);
    void OnWLCorrect();

    int m_iMethod = 0;  // 0 the line's peak, 1 its area
    float m_fLineErr[4] = {0, 0, 0, 0};
    bool m_bScanned = false;
};
