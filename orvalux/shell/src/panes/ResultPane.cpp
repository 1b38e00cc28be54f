/*
 * Base of the result panes: it turns change notices from the document and the frame into one
 * queued refresh. Refresh copies the current result into m_data, then calls the derived pane's
 * OnRefresh, which draws from that copy.
 */
#include "ResultPane.h"

#include <algorithm>

#include "MainFrame.h"
#include "ShellGlobals.h"
#include "VesmarDoc.h"

CResultPane::CResultPane(CVesmarDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    m_observer = m_doc.AddObserver([this](int) { ScheduleRefresh(); });
}

// The observer holds this pane's pointer, so it must be removed first; the document has to outlive
// the pane.
CResultPane::~CResultPane() { m_doc.RemoveObserver(m_observer); }

void CResultPane::Attach(CMainFrame& frame) {
    frame.Subscribe(kMsgSelectRecord, this, [this](const platform::Event&) { ScheduleRefresh(); });
    frame.Subscribe(kMsgTypeChanged, this, [this](const platform::Event&) { ScheduleRefresh(); });
}

CVesmarDoc& CResultPane::FrameDocument(CMainFrame& frame) { return frame.Document(); }

void CResultPane::ScheduleRefresh() {
    // The view that handles the same event may still be replacing the current
    // result: draw after every handler of the moment has run, once.
    if (m_bPending) return;
    m_bPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refreshing, so a change announced during the drawing queues another
            // refresh.
            m_bPending = false;
            Refresh();
        },
        Qt::QueuedConnection);
}

void CResultPane::Refresh() {
    m_data = m_doc.m_CurItem.m_Data;
    m_bHaveResult = true;
    OnRefresh();
}

QRect CResultPane::KeepProportion(int W, int H, int num, int den) {
    QRect r;
    // num to den is height to width. For 204 by 104 at 5 to 4, the height decides: 100 high, 80
    // wide, starting at x 62.
    if (W != 0 && double(H) / W >= double(num) / den) {
        const int a = (H - (W - 4) * num / den) / 2;
        r = QRect(2, a, W - 4, H - 2 * a);
    } else {
        const int a = (W - (H - 4) * den / num) / 2;
        r = QRect(a, 2, W - 2 * a, H - 4);
    }
    r.setWidth(std::max(0, r.width()));
    r.setHeight(std::max(0, r.height()));
    return r;
}
