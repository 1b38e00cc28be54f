/*
 * Redraws the frame's parameter tree from the document's current item whenever the document
 * notifies its observers. The hook creates a CParamTree once the bars exist; its constructor
 * registers an observer that calls FillParamTree, and its destructor removes it. The groups drawn
 * last are kept, so an update that yields the same text leaves the widget alone.
 */
#include "ParamTree.h"

#include <QTreeWidget>

#include "FrameExtensions.h"
#include "MainFrame.h"
#include "VesmarDoc.h"

namespace {

// The tree follows every update of the document's views.
const FrameHookRegistration kAttach(FrameStage::BarsCreated, [](CMainFrame& frame) {
    // Qt deletes the object with the tree, its parent, so no pointer is kept here.
    if (frame.ParamTree()) new CParamTree(frame);
});

}  // namespace

CParamTree::CParamTree(CMainFrame& frame)
    : QObject(frame.ParamTree()), m_frame(frame), m_doc(frame.Document()) {
    setObjectName(QStringLiteral("CParamTree"));
    m_iObserver = m_doc.AddObserver([this](int) {
        FillParamTree(m_doc.GetCurIndex(), m_frame.ParamTree(), m_doc.m_CurItem, m_doc.m_List.m_iListType);
    });
}

// Goes with the frame's tree, while the frame is destroyed: only the document is used.
CParamTree::~CParamTree() { m_doc.RemoveObserver(m_iObserver); }

bool CParamTree::FillParamTree(int row, QTreeWidget* tree, const CSpecDataItem& item, int listType) {
    if (!tree) return false;
    std::vector<ParamTreeGroup> groups = BuildParamTree(item.m_Data, CurrentParamTreeContext(listType));
    // The same lines again: nothing to redraw.
    if (m_bFilled && groups == m_shown) return false;
    m_nTreeKey = row;
    // Without this flag a first call with no groups would count as already shown.
    m_bFilled = true;
    m_shown = std::move(groups);

    tree->setUpdatesEnabled(false);
    tree->clear();
    const QList<QIcon>& images = m_frame.TreeImages();
    // A shorter image list leaves the rows without icons instead of being read past its end.
    const QIcon groupIcon = images.size() > 5 ? images[5] : QIcon();
    const QIcon lineIcon = images.size() > 4 ? images[4] : QIcon();
    for (const ParamTreeGroup& g : m_shown) {
        auto* node = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(g.title)));
        node->setIcon(0, groupIcon);
        node->setFlags(Qt::ItemIsEnabled);
        for (const std::string& line : g.lines) {
            auto* leaf = new QTreeWidgetItem(node, QStringList(QString::fromStdString(line)));
            leaf->setIcon(0, lineIcon);
            leaf->setFlags(Qt::ItemIsEnabled);
        }
        node->setExpanded(true);
    }
    tree->setUpdatesEnabled(true);
    return true;
}
