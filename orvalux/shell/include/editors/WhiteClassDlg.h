#pragma once
// The white-light zone editor: the zones of a zone set and the corners of the
// selected zone in two grids, the distribution diagram with the test point,
// and the buttons that add and delete zones and corners, classify the point,
// open and save. Clicking a zone's name or a corner's coordinate starts
// typing into it; a click into the diagram moves the test point there. It
// edits its own copy of the set; the run takes the set from the file that
// g_strPathW names once the editor closes. Enter never closes it.
#include <QDialog>

#include "editors/EditorSupport.h"
#include <QPoint>
#include <string>

#include "WhiteZoneSet.h"

class CChartStatic;
class CColorLabel;
class QLineEdit;
class QTableWidget;
namespace editors {
class GridTypeIn;
}

class CWhiteClassDlg : public editors::EditorDialog {
    Q_OBJECT
public:
    explicit CWhiteClassDlg(QWidget* parent = nullptr);

    CWhiteZoneSet& Set() { return m_set; }
    const std::string& Path() const { return m_strPath; }
    int SelectedZone() const { return m_iZone; }
    float TestX() const { return m_fX; }
    float TestY() const { return m_fY; }

    void OnZoneClick(int row, int column);
    void OnCornerClick(int row, int column);
    // A left press at `pos` in the diagram's coordinates.
    void OnDiagramClick(QPoint pos);
    void Redraw();

    void reject() override;  // Exit and the close box

private:
    void FillZones();
    void FillCorners();
    void ReadPoint();
    void ShowPoint();
    bool ZoneValid() const { return m_iZone >= 0 && m_iZone < int(m_set.m_arZone.size()); }
    void OnAddZone();
    void OnDeleteZone();
    void OnAddCorner();
    void OnDeleteCorner();
    void OnOpen();
    void OnSave();

    CWhiteZoneSet m_set;
    std::string m_strPath;
    float m_fX = 0.31f, m_fY = 0.31f;
    int m_iZone = 0, m_iCorner = 0;
    int m_iTypeCorner = -1;  // the corner being typed into, -1 none
    bool m_bTypeY = false;
    QTableWidget *m_pZones, *m_pCorners;
    editors::GridTypeIn *m_pNameEdit, *m_pCoordEdit;
    QLineEdit *m_pX, *m_pY;
    CChartStatic* m_pChart;
    CColorLabel* m_pLink;
};
