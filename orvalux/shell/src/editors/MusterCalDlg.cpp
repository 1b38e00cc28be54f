/*
 * Measures a sample and keeps the result in m_samples as a named entry with two spectra, A from
 * engine mode 1 and B from mode 0. Calibrate starts a worker that repeats MeasureOnce until Stop,
 * a failure or the destructor ends it; each pass refreshes m_specA and m_specB. When the run has
 * ended, Add becomes available and stores both under the typed name. Choose hands the index of the
 * selected entry to the engine. m_bRunning blocks adding and closing during a run, while
 * g_bTesting marks the engine as taken for the rest of the program.
 */
#include "editors/MusterCalDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <chrono>
#include <thread>

#include "AppGlobals.h"
#include "MusterData.h"
#include "SpecEngine.h"
#include "WaitCursor.h"
#include "editors/EditorSupport.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/ChartStatic.h"
#include "ui/ColorLabel.h"
#include "ui/DialogSupport.h"
#include "ui/InfoWnd.h"
#include "ui/UiLanguage.h"
#include "ui/UiThread.h"

using orva::UiText;

CMusterCalDlg::CMusterCalDlg(CSpecEngine& engine, CMusterData& samples, QWidget* parent)
    : EditorDialog(parent), m_engine(engine), m_samples(samples) {
    orva::PrepareUiThread();
    setObjectName(QStringLiteral("CMusterCalDlg"));
    setWindowTitle(UiText("典型样品分类定标", "Typical Sample Calibration"));
    // The name last used comes back from the profile, where reject stores it.
    m_pName = new QLineEdit(QString::fromStdString(OpenAppProfile().GetString("Patt Name", "Name", "红色LED")), this);
    m_pName->setObjectName(QStringLiteral("1174"));
    m_pList = new QTableWidget(0, 2, this);
    m_pList->setObjectName(QStringLiteral("1038"));
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->verticalHeader()->hide();
    m_pList->horizontalHeader()->setSectionsMovable(true);
    const int widths[] = {60, 80};
    orva::SetColumns(m_pList, {UiText("序号", "Number"), UiText("名称", "Name")}, widths);
    m_pPeak = new CColorLabel(this);
    m_pPeak->setObjectName(QStringLiteral("1071"));
    m_pPeak->setMinimumWidth(120);
    m_pChart = new CChartStatic(this);
    m_pChart->setObjectName(QStringLiteral("Chart"));
    m_pChart->setFixedSize(560, 320);

    auto* g = new QGridLayout(this);
    g->addWidget(m_pChart, 0, 0, 6, 1);
    g->addWidget(new QLabel(UiText("样品名称:", "Sample name:"), this), 0, 1);
    g->addWidget(m_pName, 0, 2);
    g->addWidget(new QLabel(UiText("峰值:", "Peak:"), this), 1, 1);
    g->addWidget(m_pPeak, 1, 2);
    g->addWidget(m_pList, 2, 1, 4, 2);
    auto* row = new QHBoxLayout;
    const editors::ButtonDef defs[] = {
        {"3", "定标(&T)", "Calibra&te"}, {"1020", "停止(&S)", "&Stop"},   {"1017", "添加(&A)", "&Add"},
        {"1136", "删除(&D)", "&Delete"}, {"4", "选择(&C)", "&Choose"},    {"1048", "打开(&O)", "&Open"},
        {"1098", "保存(&A)", "S&ave"},    {"2", "退出(&E)", "&Exit"},
    };
    for (const auto& d : defs) row->addWidget(editors::MakeButton(this, d));
    g->addLayout(row, 6, 0, 1, 3);

    auto button = [this](const char* id) { return findChild<QPushButton*>(QString::fromLatin1(id)); };
    connect(button("3"), &QPushButton::clicked, this, &CMusterCalDlg::OnCalibrate);
    connect(button("1020"), &QPushButton::clicked, this, &CMusterCalDlg::OnStop);
    connect(button("1017"), &QPushButton::clicked, this, &CMusterCalDlg::OnAdd);
    connect(button("1136"), &QPushButton::clicked, this, &CMusterCalDlg::OnDelete);
    connect(button("4"), &QPushButton::clicked, this, &CMusterCalDlg::OnSelect);
    connect(button("1048"), &QPushButton::clicked, this, &CMusterCalDlg::OnOpen);
    connect(button("1098"), &QPushButton::clicked, this, &CMusterCalDlg::OnSave);
    connect(button("2"), &QPushButton::clicked, this, &CMusterCalDlg::reject);
    connect(m_pList, &QTableWidget::cellClicked, this, [this](int r) { OnListClick(r); });

    button("1136")->setEnabled(!m_samples.m_arType.empty());
    // Nothing has been measured yet, so there is nothing to add, and no run to stop.
    button("1017")->setEnabled(false);
    button("1020")->setEnabled(false);
    m_record.m_iDrawMode = 1;
    m_record.m_bSpecValid = 0;
    m_pPeak->SetTextColor(Qt::blue).SetFontUnderline(true);
    m_pPeak->setText(QString());
    // Preselects the engine's current sample if its index still lies within the set.
    if (m_engine.m_iPar >= 0 && m_engine.m_iPar < int(m_samples.m_arType.size())) m_iSel = m_engine.m_iPar;
    Draw();
    FillList();
}

// The worker uses members of this dialog, so it has to be finished before they are destroyed. The
// stop request comes first, or Join could wait on a run that keeps repeating.
CMusterCalDlg::~CMusterCalDlg() {
    m_worker.RequestStop();
    m_worker.Join();
}

void CMusterCalDlg::Draw() { m_pChart->DrawSpectrum(m_record, &m_cursor, QString(), 0); }

void CMusterCalDlg::FillList() {
    m_pList->setRowCount(int(m_samples.m_arType.size()));
    for (size_t i = 0; i < m_samples.m_arType.size(); ++i) {
        // Column 0 holds the position plus 1. OnDelete and OnListClick read this number back to
        // find the entry, so it must match the order in m_arType.
        m_pList->setItem(int(i), 0, new QTableWidgetItem(QString::number(i + 1)));
        m_pList->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(m_samples.m_arType[i].m_strName)));
    }
    if (m_iSel >= 0 && m_iSel < m_pList->rowCount()) {
        m_pList->selectRow(m_iSel);
        m_pList->scrollToItem(m_pList->item(m_iSel, 0));
    }
}

// Stop is available exactly when the other three are not. This is also where Add gets enabled, at
// the end of a run.
void CMusterCalDlg::SetBusy(bool busy) {
    for (const char* id : {"3", "2", "1017"}) findChild<QPushButton*>(QString::fromLatin1(id))->setEnabled(!busy);
    findChild<QPushButton*>(QStringLiteral("1020"))->setEnabled(busy);
}

void CMusterCalDlg::OnCalibrate() {
    // The first test covers a run of this dialog, the second one any other measuring activity.
    if (m_bRunning || g_bTesting) return;
    SetBusy(true);
    m_bRunning = true;
    // The engine serves one measuring activity at a time.
    g_bTesting = 1;
    m_worker.Start([this](const std::atomic<bool>& stop) {
        // The stop flag is not passed to MeasureOnce, so a pass under way is completed before the
        // loop ends.
        while (!stop && MeasureOnce()) {
            // Leaves out the pause once a stop has been requested.
            if (stop) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The cleanup is posted to the UI thread because it touches widgets and because a thread
        // cannot join itself. g_bTesting is released after Join, when the worker can no longer use
        // the engine.
        orva::RunOnUiThread(this, [this] {
            m_worker.Join();
            g_bTesting = 0;
            m_bRunning = false;
            SetBusy(false);
            emit RunEnded();
        });
    });
}

void CMusterCalDlg::OnStop() {
    // This merely asks for the end; the other buttons return when the worker's cleanup has run.
    m_worker.RequestStop();
    findChild<QPushButton*>(QStringLiteral("1020"))->setEnabled(false);
}

// Measures in one engine mode and copies the spectrum to "into". On failure it returns false and
// leaves "into" as it was, which also ends the run.
bool CMusterCalDlg::MeasureMode(int mode, int darkFirst, float time, std::vector<float>& into) {
    // Optional hook, called before the engine is touched.
    if (m_beforeMeasure) m_beforeMeasure(mode);
    m_engine.m_iMode = mode;
    float peak = 0;
    if (!m_engine.Measure(time, 10, 0, &peak, darkFirst, m_record.m_iDrawMode, 1)) {
        platform::ShowMessage2(g_bEnglish, "采样失败!", "Sample fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return false;
    }
    ShowPeak(peak);
    m_engine.CalcSpectrum(0, &m_record, 1);
    // An overflow shows a notice for 800 ms, but the spectrum is still taken over and the run goes
    // on.
    if (m_engine.IsOverflow(int(peak))) {
        SetInfoText(UiText("信号溢出!请调节...", "Overflow!please adjust..."));
        ShowInfoWnd(this);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        HideInfoWnd();
    }
    // Copied now, because the next call fills m_record again.
    into = m_record.m_arSpectrum;
    Draw();
    return true;
}

bool CMusterCalDlg::MeasureOnce() {
    const int oldMode = m_engine.m_iMode;
    BeginWaitCursor();
    m_engine.m_iMode = 1;
    // The time the precise mode finds serves both modes.
    float time = 10.0f;
    // The steps run left to right and stop at the first failure: find the time in mode 1, measure
    // A in mode 1, then B in mode 0. Just the first measurement passes 1 for darkFirst.
    const bool ok = m_engine.AutoIntTime(&time, m_engine.m_iAutoLimit, 0, 10.0f) &&
                    MeasureMode(1, 1, time, m_specA) && MeasureMode(0, 0, time, m_specB);
    // Reached on success and failure alike, so the engine gets its former mode back either way.
    m_engine.m_iMode = oldMode;
    EndWaitCursor();
    if (ok) Draw();
    return ok;
}

// With m_iMaxAD 1001 full scale is 1000: a peak of 600 shows "600(60%)" in blue, while 250 (below
// 30%) and 1000 (full) show in red. A full scale of 0 or less counts as ratio 0 and so as red.
void CMusterCalDlg::ShowPeak(float peak) {
    const float full = float(m_engine.m_iMaxAD - 1);
    const float ratio = full > 0 ? peak / full : 0.0f;
    const QString text = QString::asprintf("%.0f(%.0f%%)", double(peak), double(100.0f * ratio));
    const bool weakOrFull = ratio < 0.3f || peak >= full;
    // Runs in the worker during a measurement, so the text and colour choice are captured by value
    // and set on the UI thread.
    orva::RunOnUiThread(this, [this, text, weakOrFull] {
        m_pPeak->SetTextColor(weakOrFull ? Qt::red : Qt::blue);
        m_pPeak->setText(text);
    });
}

void CMusterCalDlg::OnAdd() {
    if (m_bRunning) return;
    const std::string name = m_pName->text().toStdString();
    if (name.empty()) {
        platform::ShowMessage2(g_bEnglish, "请输入样品类别名称!", "Please input muster's name!");
        return;
    }
    auto& types = m_samples.m_arType;
    int at = -1;
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].m_strName == name) at = int(i);
    if (at >= 0) {
        if (platform::ShowMessage2(g_bEnglish, "是否替换" + name + "?", "Display " + name + "?",
                                   platform::MsgButtons::YesNo) != platform::kIdYes)
            return;
        // The new entry goes back to the same position, so the indices of the other samples, and
        // the engine's m_iPar, keep their meaning.
        types.erase(types.begin() + at);
    }
    CMusterType sample;
    sample.m_strName = name;
    // Both spectra are cut to the shortest of the three lengths, which keeps the copies in bounds
    // and A and B equally long: 2048, 2048 and 2000 values give 2000.
    const size_t n = std::min({m_record.m_arSpectrum.size(), m_specA.size(), m_specB.size()});
    sample.m_arSpecA.assign(m_specA.begin(), m_specA.begin() + long(n));
    sample.m_arSpecB.assign(m_specB.begin(), m_specB.begin() + long(n));
    if (at >= 0)
        types.insert(types.begin() + at, std::move(sample));
    else
        types.push_back(std::move(sample));
    FillList();
    // Add stays off until another run ends, so one measurement is not stored twice in a row.
    findChild<QPushButton*>(QStringLiteral("1017"))->setEnabled(false);
    findChild<QPushButton*>(QStringLiteral("1136"))->setEnabled(true);
}

void CMusterCalDlg::OnDelete() {
    const int row = m_pList->currentRow();
    // The current row is -1 when nothing is selected.
    if (row < 0 || !m_pList->item(row, 0)) return;
    const int index = m_pList->item(row, 0)->text().toInt() - 1;
    if (index < 0 || index >= int(m_samples.m_arType.size())) return;
    if (platform::ShowMessage2(g_bEnglish, "确定删除所选定的定标系数?", "Delete?", platform::MsgButtons::OkCancel) !=
        platform::kIdOk)
        return;
    m_samples.m_arType.erase(m_samples.m_arType.begin() + index);
    FillList();
}

void CMusterCalDlg::OnListClick(int row) {
    if (row < 0 || !m_pList->item(row, 0)) return;
    const int index = m_pList->item(row, 0)->text().toInt() - 1;
    if (index < 0 || index >= int(m_samples.m_arType.size())) return;
    // A click just remembers the entry and puts its name in the edit, ready for Add to replace it;
    // the engine changes when Choose is pressed.
    m_iSel = index;
    m_pName->setText(QString::fromStdString(m_samples.m_arType[size_t(index)].m_strName));
}

void CMusterCalDlg::OnSelect() {
    // Only a sample of the set can be the one the typical-sample mode uses.
    if (m_iSel < 0 || m_iSel >= int(m_samples.m_arType.size())) return;
    m_engine.m_iPar = m_iSel;
}

void CMusterCalDlg::OnOpen() {
    const std::string path = editors::ChooseFile(this, false, m_strPath, "Class files(*.sta)", ".sta");
    if (path.empty()) return;
    m_strPath = path;
    m_samples.Load(m_strPath);
    // A shorter set may no longer contain the selected index. For an empty set 0 is out of range
    // too, which FillList and OnSelect both check.
    if (m_iSel >= int(m_samples.m_arType.size())) m_iSel = 0;
    FillList();
    findChild<QPushButton*>(QStringLiteral("1136"))->setEnabled(!m_samples.m_arType.empty());
}

void CMusterCalDlg::OnSave() {
    const std::string path = editors::ChooseFile(this, true, m_strPath, "Class files(*.sta)", ".sta");
    if (path.empty()) return;
    // Written whole or not at all; a failure keeps the old file and is said.
    if (!m_samples.Save(path))
        platform::ShowMessage2(g_bEnglish, "不能保存文件!", "Can not save file!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
}


void CMusterCalDlg::reject() {
    // Esc reaches this even while the Exit button is disabled, and the worker still needs the
    // dialog.
    if (m_bRunning) return;
    OpenAppProfile().WriteString("Patt Name", "Name", m_pName->text().toStdString());
    QDialog::reject();
}

// The window's close button is refused during a run for the same reason as in reject.
void CMusterCalDlg::closeEvent(QCloseEvent* e) {
    if (m_bRunning) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
