/*
 * Gives calibration dialogs a common base that runs a measurement on a worker thread and shows its
 * progress. StartRun locks the controls and starts the worker; the worker calls the Run methods,
 * which pass their work to the UI thread through Post, where the Take methods update the widgets.
 * When the body returns, a last posted step joins the worker, frees the controls and calls
 * RunEnded. The running flag, the wait-cursor count and the zeroing flag are touched on the UI
 * thread, so they need no lock.
 */
#include "CalRunDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"
#include "ui/ColorLabel.h"
#include "ui/DialogSupport.h"
#include "ui/InfoWnd.h"
#include "ui/UiThread.h"

using calib::Find;
using calib::Text;

CCalRunDialog::CCalRunDialog(CSpecEngine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
    orva::PrepareUiThread();
    m_View.m_bShowCur = 0;
    m_View.m_iDrawType = 0;
    m_View.m_iCursor = 0;
}

CCalRunDialog::~CCalRunDialog() {
    // The dialog does not close while its worker runs; this only guards a
    // dialog destroyed some other way.
    m_worker.RequestStop();
    // The join has to precede the cursor clean-up, since a running worker could still ask for
    // another wait cursor. Qt stacks override cursors, so one is restored for each still counted.
    m_worker.Join();
    for (; m_nWaits > 0; --m_nWaits) QApplication::restoreOverrideCursor();
}

namespace {

const calib::CtlSpec kSpectrumDisplays[] = {
    {calib::Ctl::Label, "", "光谱分析曲线:", "Spectrum:", 0, 0},
    {calib::Ctl::Label, "", "Ip:", "Ip:", 0, 1},
    {calib::Ctl::Color, "1071", "", "", 0, 2},
    {calib::Ctl::Chart, "1089", "", "", 1, 0, 1, 3},
    {calib::Ctl::Label, "", "数据表格:", "Data:", 2, 0},
    {calib::Ctl::List, "1038", "", "", 3, 0, 2, 3},
};

}  // namespace

// The grid and the displays come first: BuildForm reuses the grid and looks up the chart and the
// list by id, and both are used right after it.
void CCalRunDialog::BuildSpectrumForm(std::span<const calib::CtlSpec> specs, int buttonsRow, int buttonsRows) {
    using calib::Ctl;
    m_pGrid = new QGridLayout(this);
    calib::BuildControls(this, m_pGrid, kSpectrumDisplays);
    const calib::CtlSpec buttons[] = {
        {Ctl::Group, "", "定标", "Calibration", buttonsRow, 3, buttonsRows, 1},
        {Ctl::Button, "3", "开始定标(&C)", "Start(&C)", 0, 0},
        {Ctl::Button, "1020", "停止定标(&T)", "S&top", 0, 1},
        {Ctl::Button, "1098", "保存定标(&S)", "&Save", 1, 0},
        {Ctl::Button, "1068", "校零(&Z)", "&Zero", 1, 1},
        {Ctl::Color, "1132", "设置...", "Setup...", 2, 0},
        {Ctl::Button, "2", "退出(&E)", "E&xit", 2, 1},
    };
    calib::BuildControls(this, m_pGrid, buttons);
    BuildForm(specs);
    m_pChart->setFixedSize(560, 300);
    m_pList->setMinimumHeight(160);
}

void CCalRunDialog::BuildForm(std::span<const calib::CtlSpec> specs) {
    // A dialog that does not go through BuildSpectrumForm gets its grid here.
    if (!m_pGrid) m_pGrid = new QGridLayout(this);
    calib::BuildControls(this, m_pGrid, specs);
    // The framework's OK stays as the hidden default button and does nothing,
    // so Enter never closes the dialog.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->hide();
    // Forms differ in which of these they contain, so the pointers may be null and later methods
    // test them before use.
    m_pChart = Find<CChartStatic>(this, "1089");
    m_pPeak = Find<CColorLabel>(this, "1071");
    m_pList = Find<QTableWidget>(this, "1038");
    if (auto* exit = Find<QPushButton>(this, "2")) connect(exit, &QPushButton::clicked, this, &CCalRunDialog::reject);
}

// Left empty on purpose of the hidden button: QDialog's own version would close the dialog.
void CCalRunDialog::accept() {}

// Escape and the window's close button end up here as well as Exit, so this one test keeps the
// dialog open while the worker uses it. OnExit runs before the dialog closes.
void CCalRunDialog::reject() {
    if (m_bRunning) return;
    OnExit();
    QDialog::reject();
}

// Enter is consumed here, so it does not reach QDialog, which would click the default button.
void CCalRunDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Returns false if a run is already going, the body is empty or the worker does not start;
// RunEnded is not called in these cases.
bool CCalRunDialog::StartRun(RunBody body) {
    if (m_bRunning || !body) return false;
    // The flag and the locked controls are in place before the worker starts, so its closing step
    // cannot come ahead of them.
    m_bRunning = true;
    EnableControls(true);
    const bool started = m_worker.Start([this, body = std::move(body)](const std::atomic<bool>& stop) {
        const int outcome = body(stop);
        // The worker's last act: the dialog joins it and takes the controls back.
        Post([this, outcome] {
            // The worker has only to return from its function at this point, so the join is short.
            // It comes before the flag is cleared, so that a new run finds the worker free.
            m_worker.Join();
            m_bRunning = false;
            EnableControls(false);
            // A zeroing run ends here: it gives back the cursor set by StartZero, and its outcome
            // does not reach RunEnded.
            if (m_bZero) {
                m_bZero = false;
                QApplication::restoreOverrideCursor();
                return;
            }
            RunEnded(outcome);
        });
    });
    if (!started) {
        m_bRunning = false;
        EnableControls(false);
    }
    return started;
}

// This only asks the worker to stop. The dialog counts as running until the body returns, and the
// button is disabled so that the request is made once.
void CCalRunDialog::StopRun() {
    m_worker.RequestStop();
    calib::Enable(this, "1020", false);
}

void CCalRunDialog::StartZero(float time) {
    if (m_bRunning) return;
    // The flag is set before the start because the closing step reads it to tell zeroing from a
    // measurement. If the start fails, flag and cursor are both taken back here.
    m_bZero = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!StartRun([this, time](const std::atomic<bool>&) { return calib::CalZero(m_engine, time); })) {
        m_bZero = false;
        QApplication::restoreOverrideCursor();
    }
}

void CCalRunDialog::Post(std::function<void()> fn) { orva::RunOnUiThread(this, std::move(fn)); }

void CCalRunDialog::RunWait(bool on) {
    // The worker calls this, but the cursor and its count belong to the UI thread. The count stops
    // a surplus off call from removing a cursor someone else has set.
    Post([this, on] {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++m_nWaits;
        } else if (m_nWaits > 0) {
            QApplication::restoreOverrideCursor();
            --m_nWaits;
        }
    });
}

void CCalRunDialog::RunOverflow(bool shown) {
    Post([this, shown] {
        if (shown) {
            SetInfoText(Text("信号溢出!请调节...", "Overflow!please adjust..."));
            ShowInfoWnd(this);
        } else {
            HideInfoWnd();
        }
    });
}

void CCalRunDialog::RunMeasured(int step, const CSpecData& record, const calib::PeakLevel& peak) {
    // The record and the peak are captured by value, because the worker's own objects may have
    // changed or gone by the time the UI thread gets to them.
    Post([this, step, record, peak] { TakeMeasurement(step, record, peak); });
}

void CCalRunDialog::RunTime(int step, float time) {
    Post([this, step, time] { TakeTime(step, time); });
}

void CCalRunDialog::RunProgress(int position) {
    Post([this, position] { TakeProgress(position); });
}

void CCalRunDialog::RunHighLowGain(int on) {
    Post([on] { g_bUseHLK = on; });
}

void CCalRunDialog::TakeMeasurement(int, const CSpecData& record, const calib::PeakLevel& peak) {
    ShowPeak(peak);
    // DrawRecord changes the draw mode of what it is given, so it gets a copy and the measured
    // record stays as it is.
    CSpecData shown = record;
    DrawRecord(shown);
    FillSpectrumList(record);
}

void CCalRunDialog::TakeTime(int, float time) { calib::SetField(this, "1001", platform::FormatC("%.0f", time)); }

void CCalRunDialog::TakeProgress(int) {}

void CCalRunDialog::StylePeakLabel() {
    if (!m_pPeak) return;
    m_pPeak->SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true);
    m_pPeak->setText(QString());
}

void CCalRunDialog::ShowPeak(const calib::PeakLevel& peak) {
    if (!m_pPeak) return;
    m_pPeak->SetTextColor(peak.red ? QColor(255, 0, 0) : QColor(0, 0, 255)).SetFontUnderline(true);
    m_pPeak->setText(QString::fromStdString(peak.text));
}

void CCalRunDialog::DrawRecord(CSpecData& record) {
    // A calibration measures counts: drawn on their own scale, not as a
    // relative spectrum.
    record.m_iDrawMode = 1;
    if (m_pChart) m_pChart->DrawSpectrum(record, &m_View, QString(), 0);
}

void CCalRunDialog::FillSpectrumList(const CSpecData& record) {
    if (!m_pList) return;
    static const int kWidths[] = {60, 80};
    const int n = int(record.m_arSpectrum.size());
    // Every fifth point is listed, and the row count is rounded up: 401 points give 81 rows, the
    // last for point 400, and 7 points give rows for points 0 and 5. The index 5 * row therefore
    // stays below n.
    FillList(m_pList, {Text("波长(nm)", "WL(nm)"), Text("AD值", "AD")}, kWidths, (n + 4) / 5, [&](int row) {
        const int j = 5 * row;
        return QStringList{QString::fromStdString(platform::FormatC("%6.1f", record.WavelengthAt(size_t(j)))),
                           QString::fromStdString(platform::FormatC("%6.0f", record.m_arSpectrum[size_t(j)]))};
    });
}

void CCalRunDialog::FillList(QTableWidget* list, const QStringList& titles, const int* widths, int rows,
                             const std::function<QStringList(int)>& rowTexts) {
    // The columns are set up again only when their number changes, so new titles with the same
    // count do not take effect.
    if (list->columnCount() != titles.size()) orva::SetColumns(list, titles, widths);
    list->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const QStringList texts = rowTexts(r);
        for (int c = 0; c < texts.size() && c < list->columnCount(); ++c) {
            // Existing cells are given new text, which saves rebuilding the table on each
            // measurement. A new item belongs to the table once it is set.
            if (QTableWidgetItem* item = list->item(r, c))
                item->setText(texts[c]);
            else
                list->setItem(r, c, new QTableWidgetItem(texts[c]));
        }
    }
}

// Makes a label act as a link: the dialog filters its events and eventFilter looks up the action
// by the label's address. A second call for the same label replaces the action.
void CCalRunDialog::MakeLink(const char* id, std::function<void()> onClick) {
    auto* link = Find<CColorLabel>(this, id);
    if (!link) return;
    link->SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true).SetLinkCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
    m_links[link] = std::move(onClick);
}

bool CCalRunDialog::eventFilter(QObject* watched, QEvent* e) {
    auto it = m_links.find(watched);
    if (it != m_links.end() && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        // The click is consumed even when the label is disabled; only the action is left out.
        if (static_cast<QWidget*>(watched)->isEnabled()) it->second();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// The setup is refused during a run because the worker is using the same engine. The flag marks
// the call as coming from here and is cleared once the setup returns.
void CCalRunDialog::RunSystemSetup() {
    if (m_bRunning) return;
    calib::WaitCursor wait;
    m_engine.m_bSetupFromService = 1;
    m_engine.ShowSystemSetup();
    m_engine.m_bSetupFromService = 0;
}

bool CCalRunDialog::TakeFloatField(const char* id, double min, double max, float* out) {
    return orva::TakeFloat(Find<QLineEdit>(this, id), min, max, g_bEnglish, out);
}

bool CCalRunDialog::TakeFloatField(const char* id, float* out) {
    return orva::TakeFloat(Find<QLineEdit>(this, id), g_bEnglish, out);
}

bool CCalRunDialog::TakeIntField(const char* id, int min, int max, int* out) {
    return orva::TakeInt(Find<QLineEdit>(this, id), min, max, g_bEnglish, out);
}
