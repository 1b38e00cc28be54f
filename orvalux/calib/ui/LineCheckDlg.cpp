/*
 * Runs the scan loop of a line check and keeps the chart, the peak label and the line table in
 * step with it. StartTest reads the fields and starts the worker; each good scan is posted to
 * TakeScan, which stores it and calls Refresh. Refresh turns the tick boxes into the marked
 * wavelengths and then calls the Draw and FillTable of the derived window. Table rows and the
 * engine's two line vectors share one index, so a change to the lines is followed by BuildLineList
 * and Refresh. m_bBuilding mutes the table's own signals while code writes to it.
 */
#include "LineCheckDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "AppGlobals.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"
#include "ui/ColorLabel.h"
#include "ui/DialogSupport.h"
#include "ui/InfoWnd.h"
#include "ui/UiThread.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace {

// The id "add" is a placeholder that the constructor replaces with addId before the controls are
// built.
const calib::CtlSpec kCommon[] = {
    {Ctl::Chart, "1089", "", "", 0, 0, 5, 1},
    {Ctl::Group, "", "测试", "Test", 0, 1},
    {Ctl::Label, "", "积分时间(ms):", "Integration time (ms):", 0, 0},
    {Ctl::Edit, "1001", "", "", 0, 1},
    {Ctl::Check, "1002", "自动积分(&A)", "&Auto time", 1, 0, 1, 2},
    {Ctl::Label, "", "平均次数:", "Average:", 2, 0},
    {Ctl::Edit, "1003", "", "", 2, 1},
    {Ctl::Button, "1018", "单次测试(&T)", "Single &Test", 3, 0},
    {Ctl::Button, "1019", "连续测试(&C)", "&Continuous", 3, 1},
    {Ctl::Button, "1020", "停止(&S)", "&Stop", 4, 0},
    {Ctl::Color, "1071", "", "", 4, 1},
    {Ctl::Group, "", "游标", "Cursor", 1, 1},
    {Ctl::Check, "1088", "游标", "Cursor", 0, 0},
    {Ctl::Button, "1090", "<<", "<<", 0, 1},
    {Ctl::Button, "1091", "<", "<", 0, 2},
    {Ctl::Button, "1092", ">", ">", 0, 3},
    {Ctl::Button, "1093", ">>", ">>", 0, 4},
    {Ctl::Group, "", "标准谱线", "Standard lines", 2, 1},
    {Ctl::List, "1106", "", "", 0, 0, 1, 3},
    {Ctl::Label, "", "添加标准谱线位置(nm):", "Add a line at (nm):", 1, 0},
    {Ctl::Edit, "1163", "", "", 1, 1},
    {Ctl::Button, "add", "添加(&A)", "&Add", 1, 2},  // the derived window gives its id
    {Ctl::Button, "1136", "删除(&D)", "&Delete", 2, 2},
};

const char* const kCursorButtons[4] = {"1090", "1091", "1092", "1093"};
// Paired by index with kCursorButtons: "<<" moves the cursor by -5, "<" by -1, ">" by 1 and ">>"
// by 5.
constexpr int kCursorSteps[4] = {-5, -1, 1, 5};
constexpr uint32_t kNoColour = 0;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Builds and connects the controls but leaves the table and chart empty. ColumnTitles,
// ColumnWidths, FillTable and Draw are pure virtual and cannot be reached from this constructor,
// so the derived window has to call Open once it is ready for them.
CLineCheckDlg::CLineCheckDlg(CSpecEngine& engine, const char* zhCaption, const char* enCaption, const char* addId,
                             std::span<const calib::CtlSpec> specific, QWidget* parent)
    : QDialog(parent), m_engine(engine) {
    orva::PrepareUiThread();
    m_s.Load(OpenAppProfile());
    m_nLastTime = int(m_s.m_fIntTime);
    m_View.m_bShowCur = m_s.m_bShowCursor;
    m_View.m_iDrawType = m_s.m_iDrawType;
    setWindowTitle(Text(zhCaption, enCaption));

    auto* grid = new QGridLayout(this);
    std::vector<calib::CtlSpec> common(std::begin(kCommon), std::end(kCommon));
    for (calib::CtlSpec& c : common)
        if (std::string(c.id) == "add") c.id = addId;
    calib::BuildControls(this, grid, common);
    calib::BuildControls(this, grid, specific);
    auto* exit = new QPushButton(Text("退出(&E)", "&Exit"), this);
    exit->setObjectName(QStringLiteral("2"));
    // The chart covers rows 0 to 4 of column 0 and the shared groups take rows 0 to 2 of column 1,
    // which leaves row 3 there for a derived window's controls.
    grid->addWidget(exit, 4, 1);
    // The framework's OK, hidden: it keeps Enter from closing the window.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->hide();
    // In a dialog a focused auto-default button would take Enter from the hidden OK. The loop runs
    // after the last button is made, so those of the derived window's specs are covered too.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    m_pChart = Find<CChartStatic>(this, "1089");
    m_pChart->setFixedSize(560, 420);
    // The chart stands at the top beside the test group, not adrift in the
    // middle of the column.
    grid->setAlignment(m_pChart, Qt::AlignTop);
    m_pList = Find<QTableWidget>(this, "1106");
    m_pList->setMinimumHeight(180);
    m_pPeak = Find<CColorLabel>(this, "1071");
    Find<QWidget>(this, "1002")->hide();

    connect(Find<QPushButton>(this, "1018"), &QPushButton::clicked, this, [this] { StartTest(false); });
    connect(Find<QPushButton>(this, "1019"), &QPushButton::clicked, this, [this] { StartTest(true); });
    connect(Find<QPushButton>(this, "1020"), &QPushButton::clicked, this, &CLineCheckDlg::OnStop);
    connect(exit, &QPushButton::clicked, this, &CLineCheckDlg::reject);
    connect(Find<QCheckBox>(this, "1002"), &QCheckBox::clicked, this, &CLineCheckDlg::OnAutoTime);
    connect(Find<QCheckBox>(this, "1088"), &QCheckBox::clicked, this, &CLineCheckDlg::OnCursor);
    for (int i = 0; i < 4; ++i)
        connect(Find<QPushButton>(this, kCursorButtons[i]), &QPushButton::clicked, this,
                [this, i] { OnCursorMove(kCursorSteps[i]); });
    connect(m_pChart, &CChartStatic::Clicked, this, &CLineCheckDlg::OnChartClick);
    connect(Find<QPushButton>(this, "1136"), &QPushButton::clicked, this, &CLineCheckDlg::OnDeleteLine);
    connect(Find<QPushButton>(this, addId), &QPushButton::clicked, this, &CLineCheckDlg::OnAddLine);
    // itemChanged is emitted for changes made by code as well as by the user, so without the
    // m_bBuilding test filling the table would count as ticking rows.
    connect(m_pList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_bBuilding) return;
        m_iSelRow = item->row();
        ColourRow(item->row());
        OnRowChanged(item->row());
    });
    // The row is -1 when the table loses its current cell, as when it is cleared; m_iSelRow then
    // keeps its last value, and OnDeleteLine checks it against the current row count.
    connect(m_pList, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_bBuilding || row < 0) return;
        m_iSelRow = row;
        OnRowChanged(row);
    });
}

CLineCheckDlg::~CLineCheckDlg() {
    // The window does not close while a scan runs; this guards one destroyed another way.
    m_worker.RequestStop();
    // The worker's function uses this window and the engine, so it must have ended before the
    // members go.
    m_worker.Join();
}

// The order matters: the ticked wavelengths are read before BuildLineList, which sets the boxes
// from them, and Refresh then reads the boxes back and draws. The record is marked invalid first,
// so the opening draw does not pass for a scan.
void CLineCheckDlg::Open() {
    calib::Enable(this, "1020", false);
    for (const char* id : kCursorButtons) calib::Enable(this, id, m_View.m_bShowCur != 0);
    m_Data.m_bSpecValid = 0;
    m_pPeak->SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true);
    m_pPeak->setText(QString());
    ShowSettings();
    calib::Enable(this, "1001", !m_s.m_bAutoTime);
    m_ticked = calib::ReadCheckFile(AppFile("wlcheck.dat"));
    BuildLineList();
    Refresh();
}

void CLineCheckDlg::ShowSettings() {
    SetField(this, "1001", FormatC("%g", m_s.m_fIntTime));
    SetField(this, "1003", FormatC("%d", m_s.m_nAveN));
    SetField(this, "1163", FormatC("%g", m_fAddWL));
    calib::SetChecked(this, "1002", m_s.m_bAutoTime != 0);
    calib::SetChecked(this, "1088", m_View.m_bShowCur != 0);
}

// The three fields are read into locals and stored only when all of them pass, so a bad entry
// leaves the settings as they were. The time is held to 5 to 60000 ms and the average to 1 to 50;
// the added wavelength has no limits here.
bool CLineCheckDlg::ReadControls() {
    float time = 0, add = 0;
    int avg = 0;
    if (!orva::TakeFloat(Find<QLineEdit>(this, "1001"), 5, 60000, g_bEnglish, &time)) return false;
    if (!orva::TakeInt(Find<QLineEdit>(this, "1003"), 1, 50, g_bEnglish, &avg)) return false;
    if (!orva::TakeFloat(Find<QLineEdit>(this, "1163"), g_bEnglish, &add)) return false;
    m_s.m_fIntTime = time;
    m_s.m_nAveN = avg;
    m_s.m_bAutoTime = calib::Checked(this, "1002");
    m_fAddWL = add;
    return true;
}

// Row r of the table is index r of both engine vectors. If their lengths differ the shorter one
// decides: 12 names with 10 wavelengths give 10 rows.
std::vector<float> CLineCheckDlg::RowWavelengths() const {
    const size_t n = std::min(m_engine.m_arLineName.size(), m_engine.m_arLineWL.size());
    return std::vector<float>(m_engine.m_arLineWL.begin(), m_engine.m_arLineWL.begin() + long(n));
}

// Ticks are restored by wavelength from m_ticked, not by row number, so they stay with their lines
// when rows move after a deletion. Columns from 2 on get empty items here because SetColumn and
// ColourRow only write to items that exist.
void CLineCheckDlg::BuildLineList() {
    m_bBuilding = true;
    const std::vector<float> wl = RowWavelengths();
    m_pList->clear();
    m_pList->setRowCount(int(wl.size()));
    const std::vector<int> widths = ColumnWidths();
    orva::SetColumns(m_pList, ColumnTitles(), widths.data());
    for (int r = 0; r < int(wl.size()); ++r) {
        auto* name = new QTableWidgetItem(Q(m_engine.m_arLineName[size_t(r)]));
        name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
        name->setCheckState(calib::IsListed(wl[size_t(r)], m_ticked) ? Qt::Checked : Qt::Unchecked);
        m_pList->setItem(r, 0, name);
        m_pList->setItem(r, 1, new QTableWidgetItem(Q(FormatC("%7.2f", wl[size_t(r)]))));
        for (int c = 2; c < m_pList->columnCount(); ++c) m_pList->setItem(r, c, new QTableWidgetItem());
        ColourRow(r);
    }
    m_bBuilding = false;
}

void CLineCheckDlg::ColourRow(int row) {
    // The measured column of a ticked line stands out: red on light blue.
    QTableWidgetItem* name = m_pList->item(row, 0);
    QTableWidgetItem* cell = m_pList->item(row, 2);
    if (!name || !cell) return;
    const bool ticked = name->checkState() == Qt::Checked;
    // Setting a colour emits itemChanged, whose handler calls this method again, so the flag must
    // be up meanwhile. The old value is put back rather than false, because BuildLineList calls
    // this with the flag already up and still has rows to fill.
    const bool was = m_bBuilding;
    m_bBuilding = true;
    cell->setForeground(ticked ? QColor(255, 0, 0) : QColor(0, 0, 0));
    cell->setBackground(ticked ? QColor(190, 223, 255) : QColor(255, 255, 255));
    m_bBuilding = was;
}

// Rows beyond the end of texts are blanked, so no value of an earlier scan stays behind: 3 texts
// for 5 rows clear rows 3 and 4. A column the derived window does not have is ignored.
void CLineCheckDlg::SetColumn(int column, const std::vector<std::string>& texts) {
    if (column >= m_pList->columnCount()) return;
    const bool was = m_bBuilding;
    m_bBuilding = true;
    for (int r = 0; r < m_pList->rowCount(); ++r)
        if (QTableWidgetItem* item = m_pList->item(r, column))
            item->setText(r < int(texts.size()) ? Q(texts[size_t(r)]) : QString());
    m_bBuilding = was;
}

// Rebuilds m_ticked from the boxes and the engine's range m_fWL1 to m_fWL2 before the two virtual
// calls, so the chart marks and the table work from the same set of lines.
void CLineCheckDlg::Refresh() {
    std::vector<bool> ticked;
    for (int r = 0; r < m_pList->rowCount(); ++r)
        ticked.push_back(m_pList->item(r, 0) && m_pList->item(r, 0)->checkState() == Qt::Checked);
    m_ticked = calib::TickedInRange(RowWavelengths(), ticked, m_engine.m_fWL1, m_engine.m_fWL2);
    m_View.m_fMarkWL = m_ticked;
    m_View.m_nMarks = int(m_ticked.size());
    Draw();
    FillTable();
}

// The time field opens only when no scan runs and auto time is off. Stop is offered for a
// continuous test only; a single one runs to its end.
void CLineCheckDlg::EnableControls(bool running) {
    calib::Enable(this, "1001", !running && !m_s.m_bAutoTime);
    for (const char* id : {"1002", "1003", "1018", "1019", "2"}) calib::Enable(this, id, !running);
    calib::Enable(this, "1020", running && m_bContinuous);
    OnRunning(running);
}

void CLineCheckDlg::StartTest(bool continuous) {
    if (Running() || !ReadControls()) return;
    m_bContinuous = continuous;
    if (continuous) m_engine.m_fStep = 0.1f;
    EnableControls(true);
    // The settings are copied on the window's thread before the start, so the worker does not read
    // m_s while TakeScan writes to it.
    const float time = m_s.m_fIntTime;
    const int autoTime = m_s.m_bAutoTime, average = m_s.m_nAveN;
    const int lastTime = m_nLastTime;
    m_worker.Start([this, time, autoTime, average, lastTime, continuous](const std::atomic<bool>& stop) {
        float t = time;
        int last = lastTime;
        for (;;) {
            calib::CheckScan scan = calib::ScanCheck(m_engine, t, autoTime, average, &last);
            if (!scan.ok) break;
            if (scan.overflow) {
                SetInfoText(Text("信号溢出!请调节...", "Overflow!please adjust..."));
                ShowInfoWnd(this);
                DeviceSleep(800);
                HideInfoWnd();
            }
            // The time proposed by this scan feeds the next one. It has to be taken before the
            // post below, which moves the scan away.
            t = scan.nextTime;
            orva::RunOnUiThread(this, [this, scan = std::move(scan), last] { TakeScan(scan, last); });
            PostStatusText(g_bEnglish ? "Complete!" : "完成!", 0, kNoColour);
            if (!continuous) break;
            // The stop flag is looked at after the scan has been posted, so the last scan of a
            // stopped test still reaches the window.
            if (stop) {
                PostStatusText(g_bEnglish ? "Cancel!" : "取消测试!", 0, kNoColour);
                break;
            }
            DeviceSleep(100);
        }
        // Every way out of the loop, a failed scan included, comes here, so the controls are given
        // back. The join belongs in the posted function because a thread cannot join itself.
        orva::RunOnUiThread(this, [this] {
            m_worker.Join();
            EnableControls(false);
        });
    });
}

void CLineCheckDlg::TakeScan(const calib::CheckScan& scan, int lastTime) {
    m_Data = scan.data;
    m_nLastTime = lastTime;
    // The field shows the time this scan was taken with, while m_fIntTime moves on to the proposed
    // one. Times from 1 ms up are shown whole, shorter ones with two decimals: 12.3 gives "12" and
    // 0.5 gives "0.50".
    SetField(this, "1001", FormatC(scan.time >= 1.0f ? "%.0f" : "%.2f", scan.time));
    m_s.m_fIntTime = scan.nextTime;
    bool red = false;
    m_pPeak->setText(Q(calib::PeakText(scan.peak, m_engine.m_iMaxAD, &red)));
    m_pPeak->SetTextColor(red ? QColor(255, 0, 0) : QColor(0, 0, 255)).SetFontUnderline(true);
    OnScan(scan);
    Refresh();
}

// Only asks the worker to end: a scan under way is finished first, and the other controls return
// when the worker's closing post arrives. The button goes dark at once so the request is not
// repeated.
void CLineCheckDlg::OnStop() {
    m_worker.RequestStop();
    calib::Enable(this, "1020", false);
}

void CLineCheckDlg::OnAutoTime() {
    if (!ReadControls()) return;
    calib::Enable(this, "1001", !m_s.m_bAutoTime);
}

void CLineCheckDlg::OnCursor() {
    ReadControls();
    m_View.m_bShowCur = calib::Checked(this, "1088") ? 1 : 0;
    Refresh();
    for (const char* id : kCursorButtons) calib::Enable(this, id, m_View.m_bShowCur != 0);
}

void CLineCheckDlg::OnCursorMove(int delta) {
    m_View.m_iCursor += delta;
    m_View.m_bFromPixel = 0;
    Refresh();
}

// The first Refresh draws with the clicked pixel in force and the second with the flag cleared, so
// later refreshes do not go back to this click.
void CLineCheckDlg::OnChartClick(QPoint pos) {
    m_View.m_bFromPixel = 1;
    m_View.m_iPixelX = pos.x();
    Refresh();
    m_View.m_bFromPixel = 0;
    Refresh();
}

void CLineCheckDlg::OnAddLine() {
    if (!ReadControls()) return;
    const std::vector<float> wl = RowWavelengths();
    // The comparison is exact: 546.07 is refused when the list holds that same float, while 546.08
    // counts as another line.
    if (std::find(wl.begin(), wl.end(), m_fAddWL) != wl.end()) {
        platform::ShowMessage2(g_bEnglish, "已经有此波长，请重新添加！", "Add error!");
    } else {
        // Kept in memory for this run; the line file is not changed.
        m_engine.m_arLineName.resize(wl.size());
        // Both vectors are cut to the common length first so the new name and wavelength land on
        // the same index: 12 names and 10 wavelengths both become 10, and the new pair gets index
        // 10.
        m_engine.m_arLineWL.resize(wl.size());
        m_engine.m_arLineName.push_back("Lamp");
        m_engine.m_arLineWL.push_back(m_fAddWL);
    }
    BuildLineList();
    Refresh();
}

void CLineCheckDlg::OnDeleteLine() {
    ReadControls();
    const std::vector<float> wl = RowWavelengths();
    if (m_iSelRow < 0 || m_iSelRow >= int(wl.size())) return;
    // Name and wavelength go at the same index; erasing one alone would shift the pairing of the
    // lines after it.
    m_engine.m_arLineName.erase(m_engine.m_arLineName.begin() + m_iSelRow);
    m_engine.m_arLineWL.erase(m_engine.m_arLineWL.begin() + m_iSelRow);
    BuildLineList();
    Refresh();
}

void CLineCheckDlg::reject() {
    if (Running()) return;  // the stop button ends a scan first
    // While the window is open the cursor switch and the draw type live in m_View, so they are
    // copied back before the settings are saved.
    m_s.m_bShowCursor = m_View.m_bShowCur;
    m_s.m_iDrawType = m_View.m_iDrawType;
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
    calib::WriteCheckFile(AppFile("wlcheck.dat"), m_ticked);
    QDialog::reject();
}
