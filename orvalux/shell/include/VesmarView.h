#pragma once
// The list view: the lower row of the main window's splitter, one row per
// result of the run (a table view over CResultListModel, never a widget per
// cell), check boxes for choosing results, failed cells in the grading
// colours. It keeps the selection in step with the document's current result,
// rebuilds its columns when the options or the photometric type change, and
// carries the commands that act on the list: test information, electrical
// values, delete, copy special, check all.
//
// The measurement series attaches here: the document posts kMsgStartMeasure,
// the view hands it to the series registered with SeriesRegistration, and the
// series hands each new result back through StoreResult on the user-interface
// thread. Delete and the edit of electrical values wait while a series runs.
#include <QTableView>
#include <functional>
#include <vector>

#include "ResultListModel.h"

class CMainFrame;
class CSpecData;
class CVesmarDoc;

class CVesmarView : public QTableView {
    Q_OBJECT
public:
    CVesmarView(CMainFrame& frame, QWidget* parent = nullptr);
    ~CVesmarView() override;

    // The frame's list view, or null.
    static CVesmarView* Of(CMainFrame& frame);

    CMainFrame& Frame() const { return m_frame; }
    CVesmarDoc& Document() const { return m_doc; }
    CResultListModel& Model() { return m_model; }

    // ---- the series ----------------------------------------------------------------
    // Starts a series for the view (on the user-interface thread; the starter
    // runs its worker and returns at once).
    using SeriesStarter = std::function<void(CVesmarView& view)>;
    struct SeriesRegistration {
        explicit SeriesRegistration(SeriesStarter starter);
    };
    // A new result, on the user-interface thread: appended to the run and its
    // list row, made the current result, its row selected and scrolled into
    // view, kMsgSelectRecord posted. Returns its index.
    int StoreResult(const CSpecData& data);

    // ---- document and events ------------------------------------------------------
    // A new run (new or opened): the grading files of the program's paths,
    // falling back to the shipped "Class" files, then the columns and rows.
    void OnInitialUpdate();
    void OnUpdate(int hint);
    void OnTypeChanged();    // rebuilds the columns
    void OnSelectRecord();   // the document's current index becomes the current result
    void OnStartMeasure();

    // ---- commands --------------------------------------------------------------------
    void OnTestInfo();
    void OnEditPower();
    void OnDelete();
    void OnCopySpecial();
    void OnCheckAll();
    // The rows whose check box is set, in order.
    std::vector<int> CheckedRows() const;
    // The clipboard text of the checked results.
    std::string CopySpecialText() const;
    int CurRow() const { return m_nCurRow; }
    bool IsCheckAll() const { return m_bCheckAll != 0; }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void RebuildColumns();
    void LoadGradingFiles();
    void OnItemChanged(int row);
    void SelectRow(int row);

    CMainFrame& m_frame;
    CVesmarDoc& m_doc;  // outlives the frame and its views
    CResultListModel m_model;
    int m_iObserver = 0;
    int m_nRunSerial = -1;   // the run of the last first update
    int m_nCurRow = -1;      // the row the operator last chose
    int m_nLastRow = 0;      // the row the selection handler last handled
    int m_bCheckAll = 1;     // the last bulk action checked every row
    bool m_bListUpdating = false;  // check boxes or the selection set by the view itself
};
