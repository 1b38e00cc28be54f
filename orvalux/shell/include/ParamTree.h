#pragma once
// Fills the frame's parameter tree with the values of the document's current
// result whenever the views are updated: four groups (colorimetric,
// photometric and radiometric, electrical, system), group nodes with image 5,
// value lines with image 4, every group expanded, nothing editable. The tree
// is rebuilt only when what it shows changes (another result at the same row,
// an edited value), and without a repaint per line.
#include <QObject>
#include <vector>

#include "ParamTreeText.h"

class CMainFrame;
class CSpecDataItem;
class CVesmarDoc;
class QTreeWidget;

class CParamTree : public QObject {
    Q_OBJECT
public:
    // Lives as long as the frame's tree.
    explicit CParamTree(CMainFrame& frame);
    ~CParamTree() override;

    // Shows the result of list row `row` (the row only names the result);
    // false when the tree already showed exactly this.
    bool FillParamTree(int row, QTreeWidget* tree, const CSpecDataItem& item, int listType);
    int TreeKey() const { return m_nTreeKey; }

private:
    CMainFrame& m_frame;
    CVesmarDoc& m_doc;  // outlives the frame and its tree
    int m_iObserver = 0;
    int m_nTreeKey = 0;
    bool m_bFilled = false;
    std::vector<ParamTreeGroup> m_shown;
};
