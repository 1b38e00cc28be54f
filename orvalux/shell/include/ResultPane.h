#pragma once
// The common part of the five result panes of the "CIE and SDCM Bar": each
// shows the document's current result. The document's updates, the
// select-record and type-changed events make the pane take a copy of the
// current result and draw it once the events of the moment are handled, so a
// pane never reads a result while it is being replaced and draws once for
// several causes. User-interface thread only.
#include <QRect>
#include <QWidget>

#include "SpecData.h"

class CMainFrame;
class CVesmarDoc;

class CResultPane : public QWidget {
    Q_OBJECT
public:
    CResultPane(CVesmarDoc& doc, QWidget* parent);
    ~CResultPane() override;

    // Follows the frame's select-record and type-changed events.
    void Attach(CMainFrame& frame);
    // Takes the document's current result and draws it now.
    void Refresh();
    // The result the pane shows: a reset result until the first refresh.
    const CSpecData& Data() const { return m_data; }
    bool HasResult() const { return m_bHaveResult; }

    // The control's rectangle in a W x H pane that keeps height : width =
    // num : den, two pixels from the closer edges and centred along the other.
    static QRect KeepProportion(int W, int H, int num, int den);
    // The document a pane of this frame shows.
    static CVesmarDoc& FrameDocument(CMainFrame& frame);

protected:
    // Draws m_data with the document's settings.
    virtual void OnRefresh() = 0;
    CVesmarDoc& Doc() const { return m_doc; }
    CSpecData m_data;

private:
    void ScheduleRefresh();

    CVesmarDoc& m_doc;
    int m_observer = 0;
    bool m_bHaveResult = false;
    bool m_bPending = false;
};

// The factory a pane registers (PaneRegistration): the pane on the frame's
// document, following the frame's events.
template <class Pane>
QWidget* MakeResultPane(CMainFrame& frame, QWidget* parent) {
    auto* pane = new Pane(CResultPane::FrameDocument(frame), parent);
    pane->Attach(frame);
    return pane;
}
