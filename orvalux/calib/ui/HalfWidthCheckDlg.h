#pragma once
// The half-width check: for every ticked line of the line lamp its full width
// at half maximum in the scanned spectrum, with the chart zoomed onto a
// wavelength window, or onto +-3 nm around the line of a selected row.
#include "LineCheckDlg.h"

class CHalfWidthCheckDlg : public CLineCheckDlg {
    Q_OBJECT
public:
    explicit CHalfWidthCheckDlg(CSpecEngine& engine, QWidget* parent = nullptr);

protected:
    QStringList ColumnTitles() const override;
    std::vector<int> ColumnWidths() const override;
    void FillTable() override;
    void Draw() override;
    void OnRowChanged(int row) override;

private:
    bool ReadRange();
    void ShowRange();
    void OnZoom();
    void OnApplyRange();

    bool m_bZoom = false;
    float m_fZoomFrom = 380, m_fZoomTo = 780;
    bool m_bShowingRange = false;
};
