/*
 * Offers burn-in, calibration of older instruments and timed logging in one dialog. A start button
 * takes the fields into m_s, copies what the job needs and hands the work to RunTool, which runs
 * it on a worker thread. Results return through OnUi, so the widgets, m_table and m_stats are
 * touched on the UI thread only. m_tool holds the one active tool, and SetTool derives from it
 * which controls are enabled. Closing the dialog during a run is put off until the worker has
 * ended.
 */
#include "BurnInDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "RVZCalDlg.h"
#include "RVZPCDlg.h"
#include "SupplyLib.h"
#include "TermText.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"
#include "ui/UiThread.h"

using namespace rvzterm;

namespace {

// Buttons by tool: which start a tool (locked while any tool runs) and which stop one.
const char* const kStarts[] = {"1030", "1047", "1048", "1052", "1056", "1093"};
const char* const kStops[] = {"1025", "1049", "1057"};

// The field goes one column to the right of col whether or not there is a label. The id becomes
// the object name by which ShowForm, TakeForm and the handlers look the widget up, so it must be
// unique within the dialog.
QLineEdit* Edit(QWidget* parent, QGridLayout* g, const char* id, const QString& label, int row, int col) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    if (!label.isEmpty()) g->addWidget(new QLabel(label, parent), row, col);
    g->addWidget(e, row, col + 1);
    return e;
}

QPushButton* Button(QWidget* parent, QGridLayout* g, const char* id, const QString& text, int row, int col) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    // Push buttons in a QDialog are auto-default, so without this the Enter key in a number field
    // could press one and start a tool.
    b->setAutoDefault(false);
    // Room around the text: a long Chinese label measures a little narrower
    // than it paints and would lose its last character at the bare width.
    b->setMinimumWidth(std::max(b->minimumSizeHint().width(), b->fontMetrics().horizontalAdvance(text) + 20));
    g->addWidget(b, row, col);
    return b;
}

}  // namespace

// Passes f to the dialog's thread. The lambdas given to it hold their results by value, because
// the worker does not wait for them to run; RunTool depends on that when it joins the worker from
// inside one.
template <class F>
void CBurnInDlg::OnUi(F f) {
    orva::RunOnUiThread(this, std::move(f));
}

// The order matters: the settings have to be loaded and the widgets built before ShowForm fills
// them, and SetTool looks up its buttons by name too.
CBurnInDlg::CBurnInDlg(CRVZ1010MComm& link, const TermLimits& limits, const std::string& iniFile, QWidget* parent,
                       TermClock& clock)
    : QDialog(parent), m_link(link), m_limits(limits), m_iniFile(iniFile), m_clock(clock) {
    setObjectName("133");
    m_s.Load(iniFile);
    Build();
    ShowForm();
    ShowCoefficientTable();
    SetTool(kIdle);
}

// The worker's lambdas hold a pointer to this dialog, so the thread has to be finished before the
// members go.
CBurnInDlg::~CBurnInDlg() {
    m_jobs.RequestStop();
    m_jobs.Join();
}

// The dialog borrows the main window's link. The call is modal and returns only once no tool is
// running, since done puts off closing until then.
void CBurnInDlg::OpenFrom(CRVZPCDlg& main) {
    CBurnInDlg dlg(main.Link(), main.Limits(), main.Variant().iniFile, &main);
    dlg.exec();
}

// Ties each id to its widget. The other methods use the results of findChild directly, so an id
// changed here must be changed there as well.
void CBurnInDlg::Build() {
    setWindowTitle(T("老炼及定标", "Burn-in and calibration"));
    auto* lay = new QGridLayout(this);

    auto* burn = new QGroupBox(T("老练", "Burn-in"), this);
    auto* bg = new QGridLayout(burn);
    Edit(burn, bg, "1032", T("开时间(s)", "On time(s)"), 0, 0);
    Edit(burn, bg, "1033", T("关时间(s)", "Off time(s)"), 1, 0);
    Edit(burn, bg, "1034", T("老炼总时间(分钟):", "Total time(min):"), 2, 0);
    connect(Button(burn, bg, "1030", T("开始", "Start"), 3, 0), &QPushButton::clicked, this, &CBurnInDlg::OnStartBurnIn);
    connect(Button(burn, bg, "1025", T("停止", "Stop"), 3, 1), &QPushButton::clicked, this, &CBurnInDlg::OnStop);
    lay->addWidget(burn, 0, 0);

    auto* cal = new QGroupBox(T("旧型号仪器 定标", "Calibration of older instruments"), this);
    auto* cg = new QGridLayout(cal);
    const char* freqIds[] = {"1035", "1036", "1037"};
    for (int f = 0; f < 3; ++f) {
        auto* box = new QCheckBox(Q(platform::FormatC("%dHz", kCalFrequencies[f])), cal);
        box->setObjectName(freqIds[f]);
        cg->addWidget(box, 0, 1 + f);
    }
    cg->addWidget(new QLabel(T("电压定标设定(V)", "Voltage cal. set(V)"), cal), 1, 0);
    cg->addWidget(new QLabel(T("电流定标设定(V)", "Current cal. set(V)"), cal), 2, 0);
    for (int i = 0; i < 3; ++i) {
        // Without a label the field lands in column i + 1, which leaves column 0 to the row's
        // caption.
        Edit(cal, cg, platform::FormatC("%d", 1038 + i).c_str(), {}, 1, i);
        Edit(cal, cg, platform::FormatC("%d", 1041 + i).c_str(), {}, 2, i);
    }
    cg->addWidget(new QLabel(T("标准表", "Standard meter"), cal), 3, 0);
    auto* type = new QComboBox(cal);
    type->setObjectName("1044");
    std::string names[100];
    int count = 0;
    SupplyLib_GetPowerList(count, names);
    // The second bound is the size of names, so a larger count cannot lead past the array.
    for (int k = 0; k < count && k < 100; ++k) type->addItem(Q(names[k]));
    cg->addWidget(type, 3, 1, 1, 2);
    auto* port = new QComboBox(cal);
    port->setObjectName("1046");
    // Lets the user type a port beyond the four listed, and lets ShowForm display such a saved
    // one.
    port->setEditable(true);
    port->addItems({"COM1", "COM2", "COM3", "COM4"});
    cg->addWidget(port, 3, 3);
    auto* kind = new QComboBox(cal);
    kind->setObjectName("1051");
    kind->addItems({T("电压定标", "Voltage"), T("电流定标", "Current")});
    cg->addWidget(kind, 4, 0);
    Edit(cal, cg, "1053", T("设定后延时(s):", "Delay after set(s):"), 4, 1);
    connect(Button(cal, cg, "1047", T("仪器系数初始化成1", "Coefficients to 1"), 5, 0), &QPushButton::clicked, this,
            &CBurnInDlg::OnInitCoefficients);
    connect(Button(cal, cg, "1048", T("自动定标", "Auto calibrate"), 5, 1), &QPushButton::clicked, this,
            &CBurnInDlg::OnAutoCalibrate);
    connect(Button(cal, cg, "1049", T("停止", "Stop"), 5, 2), &QPushButton::clicked, this, &CBurnInDlg::OnStop);
    connect(Button(cal, cg, "1052", T("写仪器定标系数", "Write coefficients"), 5, 3), &QPushButton::clicked, this,
            &CBurnInDlg::OnWriteCoefficients);
    // One row for each calibration frequency. After number and frequency come three Uk/Ik pairs,
    // one for each set point, in the order in which ShowCoefficientTable fills them.
    m_pTable = new QTableWidget(3, 8, cal);
    m_pTable->setObjectName("1001");
    m_pTable->setHorizontalHeaderLabels({"SN", "Freq", "Uk", "Ik", "Uk", "Ik", "Uk", "Ik"});
    const int widths[] = {30, 60, 80, 80, 80, 80, 80, 80};
    for (int c = 0; c < 8; ++c) m_pTable->setColumnWidth(c, widths[c]);
    // The columns add up to 30 + 60 + 480 = 570 pixels, and 24 more are kept as slack.
    m_pTable->setMinimumWidth(30 + 60 + 6 * 80 + 24);
    m_pTable->verticalHeader()->hide();
    m_pTable->horizontalHeader()->setSectionsClickable(false);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cg->addWidget(m_pTable, 6, 0, 1, 4);
    lay->addWidget(cal, 0, 1, 2, 1);

    auto* log = new QGroupBox(T("定时记录", "Timed logging"), this);
    auto* lg = new QGridLayout(log);
    auto* interval = Edit(log, lg, "1054", T("时间间隔(s)", "Interval(s)"), 0, 0);
    auto* total = Edit(log, lg, "1058", T("总时间(h)", "Total time(h)"), 0, 2);
    // Checked when editing ends and not at each key, so a half-typed number is left alone.
    connect(interval, &QLineEdit::editingFinished, this, &CBurnInDlg::OnIntervalChange);
    connect(total, &QLineEdit::editingFinished, this, &CBurnInDlg::OnTotalTimeChange);
    auto* standard = new QCheckBox(T("标准表", "Standard meter"), log);
    standard->setObjectName("1075");
    connect(standard, &QCheckBox::toggled, this, &CBurnInDlg::OnStandardMeterCheck);
    lg->addWidget(standard, 1, 0);
    connect(Button(log, lg, "1056", T("启动", "Start"), 1, 1), &QPushButton::clicked, this, &CBurnInDlg::OnStartLogging);
    connect(Button(log, lg, "1057", T("停止", "Stop"), 1, 2), &QPushButton::clicked, this, &CBurnInDlg::OnStopLogging);
    const char* cols[] = {"U(V)", "I(A)", "PF", "P(W)"};
    const std::pair<const char*, const char*> rows[] = {
        {"当前值", "Current"}, {"最小值", "Minimum"}, {"最大值", "Maximum"}, {"平均值", "Average"}};
    for (int c = 0; c < 4; ++c) lg->addWidget(new QLabel(cols[c], log), 2, 1 + c);
    for (int r = 0; r < 4; ++r) {
        lg->addWidget(new QLabel(T(rows[r].first, rows[r].second), log), 3 + r, 0);
        for (int c = 0; c < 4; ++c) {
            auto* e = new QLineEdit(log);
            // Ids run row by row: the average PF has r = 3 and c = 2, hence 1059 + 12 + 2 = 1073,
            // and index 14 in m_pStats.
            e->setObjectName(Q(platform::FormatC("%d", 1059 + r * 4 + c)));
            e->setReadOnly(true);
            e->setMinimumWidth(70);
            m_pStats[r * 4 + c] = e;
            lg->addWidget(e, 3 + r, 1 + c);
        }
    }
    lay->addWidget(log, 1, 0);

    auto* rvz = new QGroupBox(T("RVZ1010M 定标", "RVZ1010M calibration"), this);
    auto* rg = new QGridLayout(rvz);
    connect(Button(rvz, rg, "1093", T("进入...", "Enter..."), 0, 0), &QPushButton::clicked, this,
            &CBurnInDlg::OnEnterCalDialog);
    lay->addWidget(rvz, 2, 0);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName("1029");
    lay->addWidget(m_pStatus, 2, 1);
    auto* exit = new QPushButton(T("退出(&E)", "&Exit"), this);
    exit->setObjectName("2");
    exit->setAutoDefault(false);
    // In Qt, reject leads to the virtual done, as do Esc and the window's close button, so they
    // all take the same path for closing during a run.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    lay->addWidget(exit, 3, 1, Qt::AlignRight);
}

void CBurnInDlg::ShowForm() {
    auto set = [this](const char* id, const QString& text) { findChild<QLineEdit*>(id)->setText(text); };
    set("1032", orva::FormatG(m_s.onSec));
    set("1033", orva::FormatG(m_s.offSec));
    set("1034", orva::FormatG(m_s.totalMin));
    for (int i = 0; i < 3; ++i) {
        set(platform::FormatC("%d", 1038 + i).c_str(), orva::FormatG(m_s.calVoltage[i]));
        set(platform::FormatC("%d", 1041 + i).c_str(), orva::FormatG(m_s.calCurrent[i]));
    }
    set("1053", QString::number(m_s.delaySec));
    set("1054", QString::number(m_s.intervalSec));
    set("1058", orva::FormatG(m_s.totalHours));
    const char* freqIds[] = {"1035", "1036", "1037"};
    for (int f = 0; f < 3; ++f) findChild<QCheckBox*>(freqIds[f])->setChecked(m_s.frequencies[f]);
    auto* type = findChild<QComboBox*>("1044");
    // A saved type that is not in the list gives index -1, which leaves the box without a
    // selection.
    type->setCurrentIndex(type->findText(Q(m_s.meterType)));
    findChild<QComboBox*>("1046")->setCurrentText(Q(m_s.meterPort));
    findChild<QComboBox*>("1051")->setCurrentIndex(m_s.kind);
    // A change of the box fires toggled and so calls OnStandardMeterCheck, which merely stores the
    // same value again.
    findChild<QCheckBox*>("1075")->setChecked(m_s.logStandard);
}

// Works on a copy and assigns it at the end, so a bad field returns false with m_s unchanged. The
// fields are tested in list order, and the first bad one ends the check.
bool CBurnInDlg::TakeForm() {
    BurnInSettings s = m_s;
    struct Field {
        std::string id;
        float* value;
        double min, max;  // no range when min > max
    };
    // The list holds pointers to float, so these two whole-second settings take a detour through
    // floats and are cut afterwards: 2.7 becomes 2.
    float delay = 0, interval = 0;
    std::vector<Field> fields = {{"1032", &s.onSec, 0.1, 1200}, {"1033", &s.offSec, 0.1, 1200},
                                 {"1034", &s.totalMin, 0.1, 1200}, {"1053", &delay, 0, 10},
                                 {"1054", &interval, 1, 3600},   {"1058", &s.totalHours, 0.5, 120}};
    for (int i = 0; i < 3; ++i) {
        // The minimum 1 above the maximum 0 marks a field without a range, which selects the
        // TakeFloat call that takes no bounds.
        fields.push_back({platform::FormatC("%d", 1038 + i), &s.calVoltage[i], 1, 0});
        fields.push_back({platform::FormatC("%d", 1041 + i), &s.calCurrent[i], 1, 0});
    }
    for (const Field& f : fields) {
        auto* edit = findChild<QLineEdit*>(Q(f.id));
        const bool ok = f.min > f.max ? orva::TakeFloat(edit, g_bEnglish, f.value)
                                      : orva::TakeFloat(edit, f.min, f.max, g_bEnglish, f.value);
        if (!ok) return false;
    }
    s.delaySec = static_cast<int>(delay);
    s.intervalSec = static_cast<int>(interval);
    const char* freqIds[] = {"1035", "1036", "1037"};
    for (int f = 0; f < 3; ++f) s.frequencies[f] = findChild<QCheckBox*>(freqIds[f])->isChecked();
    s.meterType = findChild<QComboBox*>("1044")->currentText().toStdString();
    s.meterPort = findChild<QComboBox*>("1046")->currentText().toStdString();
    // A combo box without a selection reports -1; that is taken as 0, voltage.
    s.kind = std::max(0, findChild<QComboBox*>("1051")->currentIndex());
    m_s = s;
    return true;
}

// Shows m_table with set points from left to right and, for each, voltage before current. The
// column is 2 + 2 * i + kind, so the current coefficient of the second set point (i = 1, kind = 1)
// is in column 5.
void CBurnInDlg::ShowCoefficientTable() {
    for (int f = 0; f < 3; ++f) {
        QStringList cells{Q(platform::FormatC("%02d", f + 1)), Q(platform::FormatC("%g Hz", double(kCalFrequencies[f])))};
        for (int i = 0; i < 3; ++i)
            for (int kind = 0; kind < 2; ++kind) {
                const std::optional<float> k = m_table.Coefficient(kind, f, i);
                // A coefficient that does not exist leaves its cell empty, which keeps it apart
                // from a real value of 0.
                cells << (k ? Q(platform::FormatC("%.4g", *k)) : QString());
            }
        // The table owns its items and deletes the previous one on setItem, so this can be called
        // as often as needed.
        for (int c = 0; c < 8; ++c) m_pTable->setItem(f, c, new QTableWidgetItem(cells[c]));
    }
}

void CBurnInDlg::ShowStats() {
    // The order has to match the row captions in Build.
    const float* rows[] = {m_stats.current, m_stats.min, m_stats.max, m_stats.avg};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_pStats[r * 4 + c]->setText(Q(platform::FormatC("%.2f", rows[r][c])));
}

// Start buttons work only when idle, and each stop button only for its own tool. kCommand has no
// stop button and shows a wait cursor instead.
void CBurnInDlg::SetTool(Tool tool) {
    m_tool = tool;
    const bool idle = tool == kIdle;
    for (const char* id : kStarts) findChild<QWidget*>(id)->setEnabled(idle);
    findChild<QWidget*>("1025")->setEnabled(tool == kBurnIn);
    findChild<QWidget*>("1049")->setEnabled(tool == kAutoCal);
    findChild<QWidget*>("1057")->setEnabled(tool == kLogging);
    // Locked while logging runs, because the job works on the copy of the settings taken at its
    // start.
    for (const char* id : {"1054", "1058", "1075"}) findChild<QWidget*>(id)->setEnabled(tool != kLogging);
    // During calibration or a command the Exit button stays enabled and leads to the postponed
    // close in done.
    findChild<QWidget*>("2")->setEnabled(tool != kBurnIn && tool != kLogging);
    if (tool == kCommand)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// Starts each job of this dialog. work runs on the worker thread, ended on the UI thread after the
// worker has been joined; ended may be empty. A call while another tool is active is dropped
// without a message. m_tool is read and changed only on the UI thread, so this test needs no lock.
void CBurnInDlg::RunTool(Tool tool, std::function<void(const std::atomic<bool>&)> work, std::function<void()> ended) {
    if (m_tool != kIdle) return;
    SetTool(tool);
    // Shared so that the worker's lambda and the final UI step refer to the same callback.
    auto after = std::make_shared<std::function<void()>>(std::move(ended));
    m_jobs.Start([this, work = std::move(work), after](const std::atomic<bool>& stop) {
        work(stop);
        OnUi([this, after] {
            // The worker is joined before the state returns to idle, since from then on another
            // Start is possible.
            m_jobs.Join();
            SetTool(kIdle);
            if (*after) (*after)();
            emit toolEnded();
            // A close requested during the run is carried out last, after ended and toolEnded have
            // had their turn with the dialog still open. The tool is idle by now, so done goes
            // through this time.
            if (m_bClosePending) {
                m_bClosePending = false;
                done(m_closeResult);
            }
        });
    });
}

void CBurnInDlg::OnStartBurnIn() {
    if (!TakeForm()) return;
    // The job gets its own copy, because the UI thread can change m_s meanwhile, for example
    // through the standard meter box.
    const BurnInSettings s = m_s;
    RunTool(kBurnIn, [this, s](const std::atomic<bool>& stop) {
        RunBurnIn(m_link, s, m_clock, stop, [this](std::string text) { OnUi([this, text] { m_pStatus->setText(Q(text)); }); });
    });
}

// Only makes the request. The buttons change when the worker has returned and RunTool's last step
// runs.
void CBurnInDlg::OnStop() { m_jobs.RequestStop(); }

// The wording depends on m_s.kind, so the callers run TakeForm first to pick up the present
// choice.
bool CBurnInDlg::Ask(const char* current, const char* voltage) {
    const char* text = m_s.kind == 1 ? current : voltage;
    return platform::ShowMessage(text, platform::MsgButtons::OkCancel, platform::MsgIcon::Question) == platform::kIdOk;
}

void CBurnInDlg::OnAutoCalibrate() {
    if (!TakeForm()) return;
    if (!Ask("请接负载, 进行电流定标?", "请开路，进行电压定标?")) return;
    const BurnInSettings s = m_s;
    // The worker fills a table of its own that starts with the present coefficients. It sends
    // copies back for display, so m_table is never shared between the threads.
    auto table = std::make_shared<CalTable>(m_table);
    RunTool(kAutoCal, [this, s, table](const std::atomic<bool>& stop) {
        RunAutoCalibration(m_link, s, m_limits, m_clock, stop, *table, [this](CalTable copy) {
            OnUi([this, copy] {
                m_table = copy;
                ShowCoefficientTable();
            });
        });
    });
}

// Writes nine coefficients, for current or for voltage according to m_s.kind, and then reports the
// outcome in a message.
void CBurnInDlg::UploadCoefficients(std::array<float, 9> k) {
    const bool current = m_s.kind == 1;
    // Written by the worker and read in ended, after the join, so it needs no lock. It starts as
    // false, which counts as failure until the link confirms the write.
    auto ok = std::make_shared<bool>(false);
    // The stop flag is ignored here: a close requested during the upload waits until the write has
    // returned.
    RunTool(
        kCommand, [this, k, current, ok](const std::atomic<bool>&) { *ok = m_link.WriteCoefficients(current, k.data(), 9) == 1; },
        [ok] {
            platform::ShowMessage(*ok ? Tr("改写成功!", "Written!") : Tr("改写失败!", "Writing failed!"),
                                  platform::MsgButtons::Ok, platform::MsgIcon::Info);
        });
}

void CBurnInDlg::OnInitCoefficients() {
    // A bad field or a declined question ends here, before anything is sent.
    if (!TakeForm() || !Ask("初始化电流定标定标系数为1?", "初始化电压定标定标系数为1?")) return;
    std::array<float, 9> ones;
    ones.fill(1.0f);
    UploadCoefficients(ones);
}

void CBurnInDlg::OnWriteCoefficients() {
    if (!TakeForm() || !Ask("确定把表格中的电流系数写入仪器?", "确定把表格中的电压系数写入仪器?")) return;
    UploadCoefficients(m_table.Coefficients(m_s.kind));
}

// The field is rewritten in either case, so it always ends up showing the whole seconds that
// ClampInterval left in the variable.
void CBurnInDlg::OnIntervalChange() {
    auto* edit = findChild<QLineEdit*>("1054");
    int seconds = 1;
    if (!ClampInterval(edit->text().toStdString(), seconds))
        platform::ShowMessage(Tr("时间间隔范围 1s ~ 1h", "Interval range 1s ~ 1h"));
    edit->setText(QString::number(seconds));
}

void CBurnInDlg::OnTotalTimeChange() {
    auto* edit = findChild<QLineEdit*>("1058");
    float hours = 0.5f;
    if (!ClampTotalHours(edit->text().toStdString(), hours))
        platform::ShowMessage(Tr("时间长度范围 0.5 ~ 120h", "Total time range 0.5 ~ 120h"));
    // Shown with one decimal, so that is the precision TakeForm later reads back.
    edit->setText(Q(platform::FormatC("%.1f", hours)));
}

void CBurnInDlg::OnStartLogging() {
    if (!TakeForm()) return;
    const BurnInSettings s = m_s;
    const std::string folder = platform::AppFile("MeterData");
    RunTool(kLogging, [this, s, folder](const std::atomic<bool>& stop) {
        // If logging cannot be started the job ends at once, and RunTool brings the dialog back to
        // idle.
        if (!StartLogging(m_link)) return;
        LoggingCallbacks cb;
        cb.stats = [this](LogStats st) {
            // Each set of statistics travels as a copy, so the worker can go on with the next
            // reading while this one is being shown.
            OnUi([this, st] {
                m_stats = st;
                ShowStats();
            });
        };
        RunLogging(m_link, s, folder, m_clock, stop, cb);
    });
}

void CBurnInDlg::OnStopLogging() {
    // The test keeps this button from ending some other tool that happens to be running.
    if (m_tool == kLogging) m_jobs.RequestStop();
}

// Goes straight into m_s, so the choice is saved on closing even if no tool was started. The other
// fields reach m_s only through TakeForm.
void CBurnInDlg::OnStandardMeterCheck(bool on) { m_s.logStandard = on; }

void CBurnInDlg::OnEnterCalDialog() {
    // The calibration dialog uses the same link, so it must not open while a worker is using it.
    // Being modal, it also keeps a tool from being started here in the meantime.
    if (m_tool != kIdle) return;
    CRVZCalDlg dlg(m_link, this);
    dlg.exec();
}

// During a run this only notes the result and asks the worker to stop; RunTool calls it again once
// the tool has ended. Closing at once could destroy the dialog while a job still needs it.
void CBurnInDlg::done(int result) {
    if (m_tool != kIdle) {
        m_bClosePending = true;
        m_closeResult = result;
        m_jobs.RequestStop();
        return;
    }
    // The settings are saved whatever the result is, so leaving through Exit or Esc keeps them
    // too.
    m_s.Save(m_iniFile);
    QDialog::done(result);
}
