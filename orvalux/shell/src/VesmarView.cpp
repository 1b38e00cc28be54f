#include "VesmarView.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyle>
#include <QStyledItemDelegate>

#include "AppGlobals.h"
#include "CellMarks.h"
#include "Exports.h"
#include "FrameExtensions.h"
#include "GradingGlobals.h"
#include "InputPowerDlg.h"
#include "MainFrame.h"
#include "ReportSettings.h"
#include "ShellGlobals.h"
#include "TestInfoDlg.h"
#include "VesmarDoc.h"
#include "platform/events.h"
#include "platform/message.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

CVesmarView::SeriesStarter& Starter() {
    static CVesmarView::SeriesStarter starter;
    return starter;
}

void PostSelectRecord() { platform::PostEvent({kMsgSelectRecord, 0, 0, {}}); }

// Draws a cell as the list needs it and nothing more: the selection or the
// grading colours of a failed cell, a plain check box in the first column
// (where the delegate's click handling finds it), and the text on one line,
// cut at the cell's edge. A thousand rows scroll
// without the general delegate's layout of every text.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(CResultListModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        CResultList& list = m_model.List();
        list.UpdateCellMarks();
        const bool marked = list.IsCellMarked(index.row(), index.column());
        if (selected)
            p->fillRect(cell, option.palette.brush(QPalette::Highlight));
        else if (marked)
            p->fillRect(cell, index.data(Qt::BackgroundRole).value<QBrush>());

        QRect text = cell.adjusted(3, 0, -2, 0);
        if (index.column() == 0 && list.GetCheckBoxMode()) {
            PrepareBox(option, index);
            const QRect box = m_box.translated(cell.topLeft());
            p->drawPixmap(box.topLeft(), list.IsChecked(index.row()) ? m_on : m_off);
            text.setLeft(box.right() + 5);
        }
        QColor colour = option.palette.color(QPalette::Text);
        if (selected)
            colour = option.palette.color(QPalette::HighlightedText);
        else if (marked)
            colour = index.data(Qt::ForegroundRole).value<QBrush>().color();
        const QString shown = QString::fromStdString(list.GetCellText(index.row(), index.column()));
        // Most texts fit their cell for certain and need no clip; the view
        // paints without a clip of its own, so the cell's replaces none.
        const bool clip = !Fits(shown, text.width(), option.fontMetrics);
        if (clip) p->setClipRect(text);
        if (p->pen().color() != colour) p->setPen(colour);
        const int baseline = cell.top() + (cell.height() - option.fontMetrics.height()) / 2 + option.fontMetrics.ascent();
        p->drawText(text.left(), baseline, shown);
        if (clip) p->setClipping(false);
    }

private:
    // True when a text of printable ASCII characters is surely narrower than
    // `width`: as long as its length times the widest of those characters.
    bool Fits(const QString& text, int width, const QFontMetrics& fm) const {
        if (fm.height() != m_asciiHeight) {
            m_asciiHeight = fm.height();
            m_widestAscii = 0;
            for (char c = 32; c < 127; ++c) m_widestAscii = std::max(m_widestAscii, fm.horizontalAdvance(QLatin1Char(c)));
        }
        if (text.size() * m_widestAscii > width) return false;
        for (QChar c : text)
            if (c.unicode() < 32 || c.unicode() > 126) return false;
        return true;
    }

    // The check box where the delegate's click handling looks for it, drawn
    // once for the cells' size.
    void PrepareBox(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        if (option.rect.size() == m_cellSize && !m_on.isNull()) return;
        m_cellSize = option.rect.size();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget).adjusted(1, 1, -2, -2);
        m_box = box.translated(-option.rect.topLeft());
        const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
        for (bool on : {false, true}) {
            QPixmap pixmap(box.size() * ratio + QSize(1, 1) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            const QRect frame(0, 0, box.width(), box.height());
            p.fillRect(frame, option.palette.brush(QPalette::Base));
            p.setPen(option.palette.color(QPalette::Text));
            p.drawRect(frame);
            if (on) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(option.palette.color(QPalette::Text), 1.6));
                const QRectF b = QRectF(frame).adjusted(2.5, 2.5, -2, -2);
                const QPointF tick[3] = {{b.left(), b.center().y()},
                                         {b.left() + b.width() * 0.4, b.bottom()},
                                         {b.right(), b.top()}};
                p.drawPolyline(tick, 3);
            }
            p.end();
            (on ? m_on : m_off) = pixmap;
        }
    }

    CResultListModel& m_model;
    mutable int m_asciiHeight = -1, m_widestAscii = 0;
    mutable QSize m_cellSize;
    mutable QRect m_box;  // relative to the cell
    mutable QPixmap m_on, m_off;
};

// The program's style, without the row panel it would draw under every cell:
// the cells draw their selection themselves and the rows do not alternate.
class ListStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelItemViewRow) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

CVesmarView::SeriesRegistration::SeriesRegistration(SeriesStarter starter) { Starter() = std::move(starter); }

CVesmarView::CVesmarView(CMainFrame& frame, QWidget* parent)
    : QTableView(parent), m_frame(frame), m_doc(frame.Document()) {
    setObjectName(QStringLiteral("CVesmarView"));
    setModel(&m_model);
    // A report list: one selected row at a time, shown also without focus,
    // grid lines, check boxes, movable columns, rows of one fixed height.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // The model's size hints give the widths only; the titles need their height.
    horizontalHeader()->setMinimumHeight(horizontalHeader()->fontMetrics().height() + 10);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The cells hold numbers and codes: their texts need no shaping.
    QFont cells = font();
    cells.setStyleStrategy(QFont::PreferNoShaping);
    cells.setKerning(false);
    cells.setHintingPreference(QFont::PreferFullHinting);
    setFont(cells);
    setItemDelegate(new CellDelegate(m_model, this));
    auto* style = new ListStyle;
    style->setParent(this);
    setStyle(style);
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (!m_bListUpdating && current.isValid()) OnItemChanged(current.row());
    });
    // A click on a row's check box is a change of that row too.
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                if (m_bListUpdating || first.row() != last.row() || !roles.contains(Qt::CheckStateRole)) return;
                OnItemChanged(first.row());
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { m_frame.SendCommand(32790); });

    m_iObserver = Document().AddObserver([this](int hint) { OnUpdate(hint); });
    frame.Subscribe(kMsgTypeChanged, this, [this](const platform::Event&) { OnTypeChanged(); });
    frame.Subscribe(kMsgSelectRecord, this, [this](const platform::Event&) { OnSelectRecord(); });
    frame.Subscribe(kMsgStartMeasure, this, [this](const platform::Event&) { OnStartMeasure(); });
}

// The frame may be half destroyed already: only the document is used here.
CVesmarView::~CVesmarView() { m_doc.RemoveObserver(m_iObserver); }

CVesmarView* CVesmarView::Of(CMainFrame& frame) { return qobject_cast<CVesmarView*>(frame.View(SplitterRow::List)); }

// ---- document ------------------------------------------------------------------------

void CVesmarView::LoadGradingFiles() {
    // A grading file that cannot be read gives way to the one shipped in the
    // program's "Class" folder, which the paths then name.
    CSpecDataList& list = Document().m_List;
    auto load = [](auto& table, std::string& path, const char* fallback) {
        if (table.Load(path)) return;
        path = g_strAppPath + fallback;
        table.Load(path);
    };
    load(list.m_WhiteZones, g_strPathW, kDefaultZoneFile);
    if (g_iLevelMode != 0)
        load(list.m_NewLEDClass, g_strLEDClassType, kDefaultClassFile);
    else
        load(list.m_LevelTable, g_strLevel, kDefaultLevelFile);
}

void CVesmarView::RebuildColumns() {
    CVesmarDoc& doc = Document();
    m_bListUpdating = true;
    m_model.List().SetNewRowsChecked(g_bCheckNewRows != 0);
    m_model.SetFailColours(uint32_t(g_crFailText), uint32_t(g_crFailBk));
    m_model.SetupListColumns(&doc.m_List);
    // A column is never narrower than its title in the interface language
    // (the model's size hint is the column's set width, so the title is
    // measured here).
    QHeaderView* header = horizontalHeader();
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    for (int c = 0; c < m_model.columnCount(); ++c) {
        const QString title = m_model.headerData(c, Qt::Horizontal).toString();
        header->resizeSection(c, std::max(m_model.ColumnWidth(c), header->fontMetrics().horizontalAdvance(title) + margins));
    }
    m_bListUpdating = false;
    if (doc.HasCurRecord()) SelectRow(doc.GetCurIndex());
}

void CVesmarView::OnInitialUpdate() {
    CVesmarDoc& doc = Document();
    m_nRunSerial = doc.GetRunSerial();
    for (int item = 0; item < 3; ++item) m_frame.UpdateIntegrationBar(item);
    m_nCurRow = -1;
    m_bCheckAll = 1;
    LoadGradingFiles();
    doc.m_bRebuildList = 0;
    RebuildColumns();
    m_nLastRow = doc.GetCurIndex();
    doc.UpdateAllViews();
}

void CVesmarView::OnUpdate(int) {
    CVesmarDoc& doc = Document();
    if (doc.GetRunSerial() != m_nRunSerial) {
        OnInitialUpdate();
        return;
    }
    if (doc.m_bRebuildList) {
        doc.m_bRebuildList = 0;
        RebuildColumns();
    }
}

void CVesmarView::OnTypeChanged() { RebuildColumns(); }

void CVesmarView::SelectRow(int row) {
    if (row < 0 || row >= m_model.rowCount()) return;
    m_bListUpdating = true;
    const QModelIndex index = m_model.index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    m_bListUpdating = false;
    m_nLastRow = row;
}

void CVesmarView::OnItemChanged(int row) {
    CVesmarDoc& doc = Document();
    m_nCurRow = row;
    if (row >= 0 && row < doc.m_List.GetCount() && row != m_nLastRow) {
        doc.SetCurRecord(row);
        PostSelectRecord();
    }
    m_nLastRow = row;
}

void CVesmarView::OnSelectRecord() {
    CVesmarDoc& doc = Document();
    const int index = doc.GetCurIndex();
    m_nCurRow = index;
    if (index >= 0 && index < doc.m_List.GetCount()) {
        doc.SelectCurRecord();
        SelectRow(index);
    }
    m_nLastRow = index;
    doc.UpdateAllViews();
}

// ---- the series ----------------------------------------------------------------------

void CVesmarView::OnStartMeasure() {
    if (Starter())
        Starter()(*this);
    else
        ShowPageNotAvailable();
}

int CVesmarView::StoreResult(const CSpecData& data) {
    CVesmarDoc& doc = Document();
    const int index = doc.AppendResult(data);
    m_model.List().SetNewRowsChecked(g_bCheckNewRows != 0);
    m_bListUpdating = true;
    m_model.InsertListRow(index);
    m_bListUpdating = false;
    SelectRow(index);
    PostSelectRecord();
    return index;
}

// ---- commands ------------------------------------------------------------------------

void CVesmarView::OnTestInfo() {
    CVesmarDoc& doc = Document();
    const int index = doc.GetCurIndex();
    const CSpecDataItem* item = doc.m_List.GetAt(index);
    if (!item) return;
    CTestInfoDlg dlg(this);
    dlg.m_texts = TestInfoTexts::From(item->m_Data);
    if (dlg.exec() != QDialog::Accepted) return;
    doc.EditTestInfo(index, dlg.m_texts);
    m_model.RefreshRow(index);
    doc.UpdateAllViews();
}

void CVesmarView::OnEditPower() {
    CVesmarDoc& doc = Document();
    const int index = doc.GetCurIndex();
    const CSpecDataItem* item = doc.m_List.GetAt(index);
    if (!item || g_bTesting) return;
    CInputPowerDlg dlg(this);
    dlg.m_fU = item->m_Data.m_fU;
    dlg.m_fI = item->m_Data.m_fI;
    dlg.m_fP = item->m_Data.m_fP;
    dlg.m_fPF = item->m_Data.m_fPF;
    if (dlg.exec() != QDialog::Accepted) return;
    // A series may have started while the dialog was open; the run is only
    // changed while none runs.
    if (g_bTesting) return;
    doc.EditElectrical(index, dlg.m_fU, dlg.m_fI, dlg.m_fP, dlg.m_fPF);
    // The row's cells and its grading marks follow the new values; the
    // operator's check marks stay.
    g_cellMarkTable.m_bChanged = 1;
    m_model.RefreshRow(index);
    g_bRecordEdited = 1;
    doc.UpdateAllViews();
    g_bRecordEdited = 0;
}

std::vector<int> CVesmarView::CheckedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < m_model.rowCount(); ++r)
        if (m_model.List().IsChecked(r)) rows.push_back(r);
    return rows;
}

void CVesmarView::OnDelete() {
    if (g_bTesting) return;
    const std::vector<int> rows = CheckedRows();
    if (rows.empty()) {
        platform::ShowMessage2(g_bEnglish, "请打勾要删除的数据!", "Please Select!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
        return;
    }
    if (platform::ShowMessage2(g_bEnglish, "确定删除所有打勾的数据?", "Delete?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    CVesmarDoc& doc = Document();
    if (doc.RemoveResults(rows) == 0) return;
    doc.UpdateAllViews();
}

std::string CVesmarView::CopySpecialText() const {
    const CSpecDataList& list = Document().m_List;
    std::string text;
    for (int row : CheckedRows())
        if (const CSpecDataItem* item = list.GetAt(row)) text += FormatSpecialRow(*item);
    return text;
}

void CVesmarView::OnCopySpecial() {
    // The clipboard takes the whole text, however long.
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(QString::fromStdString(CopySpecialText()));
}

void CVesmarView::OnCheckAll() {
    m_bListUpdating = true;
    m_model.SetAllChecked(m_bCheckAll == 0);
    m_bListUpdating = false;
    m_bCheckAll = !m_bCheckAll;
    g_bCheckNewRows = m_bCheckAll;
}

void CVesmarView::contextMenuEvent(QContextMenuEvent* e) {
    QPoint at = e->globalPos();
    // From the keyboard: just inside the view's top-left corner.
    if (e->reason() == QContextMenuEvent::Keyboard) at = viewport()->mapToGlobal(QPoint(5, 5));
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("114"));
    QAction* copy = menu.addAction(UiText("复制专用格式数据(&C)", "Cop&y Special Format Data"));
    copy->setObjectName(QStringLiteral("32846"));
    connect(copy, &QAction::triggered, this, [this] { m_frame.SendCommand(32846); });
    menu.exec(at);
}
