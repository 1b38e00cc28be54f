/*
 * Runs the main dialog: it fills a form from the chosen preset, checks what the user typed, and
 * has the session send it to the source, start or reset the output and read the measured values.
 * Widgets are found by numeric object names, and tables tie most of them to fields of TermForm.
 * Communication runs through RunJob, one job at a time, and its results return to the
 * user-interface thread. While the reading loop runs it holds the link, so new parameters and
 * resets are passed to it as requests. Closing or opening the service dialog first waits for the
 * job to end.
 */
#include "RVZPCDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "AboutDlg.h"
#include "TermText.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"
#include "rvzterm/TermRules.h"
#include "ui/ColorLabel.h"
#include "ui/DialogSupport.h"
#include "ui/IndicatorLamp.h"
#include "ui/UiThread.h"

using namespace rvzterm;

namespace {

// One line per number field. The member pointer lets Build, TakeForm and ShowForm walk the same
// table, so a field added here is created, read and shown without further code.
struct EditSpec {
    const char* id;
    const char* zh;
    const char* en;
    float TermForm::*field;
    int row, col;
    bool outer;  // only where the instrument has the external current controls
};
const EditSpec kEdits[] = {
    {"1002", "上限频率(Hz)", "Upper freq.(Hz)", &TermForm::freqUpper, 0, 0, false},
    {"1003", "下限频率(Hz)", "Lower freq.(Hz)", &TermForm::freqLow, 0, 1, false},
    {"1004", "输出频率(Hz)", "Output freq.(Hz)", &TermForm::freqOut, 0, 2, false},
    {"1005", "上限电压(V)", "Upper volt.(V)", &TermForm::voltUpper, 1, 0, false},
    {"1006", "下限电压(V)", "Lower volt.(V)", &TermForm::voltLow, 1, 1, false},
    {"1007", "输出电压(V)", "Output volt.(V)", &TermForm::voltOut, 1, 2, false},
    {"1008", "报警电流(A)", "Alarm current(A)", &TermForm::alarmCurrent, 2, 0, false},
    {"1009", "报警功率(W)", "Alarm power(W)", &TermForm::alarmPower, 2, 1, false},
    {"1010", "外电流系数", "Ext. current factor", &TermForm::outerFactor, 3, 1, true},
};

// The position in `items` is the number stored in the form, so the order matters: for 1011 "On" is
// 0, while for 1030 "On" is 1. Reordering the items would change the meaning of stored values.
struct ComboSpec {
    const char* id;
    const char* zh;
    const char* en;
    int TermForm::*field;
    int row, col;
    bool outer;
    std::initializer_list<std::pair<const char*, const char*>> items;
};
const ComboSpec kCombos[] = {
    {"1011", "过流恒流", "Over-current const.", &TermForm::overCurrent, 2, 2, false, {{"开启", "On"}, {"关闭", "Off"}}},
    {"1023", "电压档位", "Voltage range", &TermForm::range, 3, 0, false, {{"0-150V", "0-150V"}, {"0-300V", "0-300V"}}},
    {"1029", "电流采样", "Current sampling", &TermForm::sampling, 3, 2, true,
     {{"内部采样", "Internal"}, {"外部采样", "External"}}},
    {"1030", "电压自动调整", "Voltage auto-adjust", &TermForm::voltageAdjust, 4, 0, true, {{"关闭", "Off"}, {"开启", "On"}}},
};

struct ButtonSpec {
    const char* id;
    const char* zh;
    const char* en;
    void (CRVZPCDlg::*slot)();
};
const ButtonSpec kButtons[] = {
    {"1013", "设定参数(&S)", "&Set parameters", &CRVZPCDlg::OnSetParameters},
    {"1014", "启动输出(&O)", "&Output on", &CRVZPCDlg::OnStartOutput},
    {"1015", "复位(&R)", "&Reset", &CRVZPCDlg::OnReset},
    {"1020", "读取", "Read", &CRVZPCDlg::OnRead},
    {"1025", "停止", "Stop", &CRVZPCDlg::OnStop},
    {"1026", "退出远程(&Q)", "&Quit remote", &CRVZPCDlg::OnExitRemote},
    {"1027", "预设(&P)", "&Preset", &CRVZPCDlg::OnPresets},
    {"1028", "老炼及定标...", "Burn-in && calibration...", &CRVZPCDlg::OnBurnInCal},
};

// The order of the table is that of the texts in OnRead (voltage, current, power, power factor),
// not of the ids: 1018 comes before 1017. Change both together.
struct ReadingSpec {
    const char* id;
    const char* zh;
    const char* en;
};
const ReadingSpec kReadings[] = {{"1016", "电压(V)", "Voltage(V)"},
                                 {"1018", "电流(&A)", "Current(&A)"},
                                 {"1017", "功率(W)", "Power(W)"},
                                 {"1019", "功率因数", "Power factor"}};

// The controls that a command waiting for the source locks.
const char* const kCommandIds[] = {"1000", "1001", "1013", "1014", "1015", "1020", "1026", "1027", "1028"};

QFont BlackFont(int pixels) {
    QFont f;
    f.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(pixels);
    f.setWeight(QFont::Black);
    return f;
}

QIcon PresetIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(128, 0, 128));
    p.setBrush(QColor(230, 200, 255));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    return QIcon(pm);
}

void SetColours(QWidget* w, const QColor& text, const QColor& back) {
    if (!w) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, back);
    w->setPalette(pal);
}

// Lenient reading for the hints, which are renewed while the user is still typing: a missing field
// or a text without a number gives 0 and no message. TakeForm does the strict reading.
float Number(QLineEdit* e) {
    double v = 0;
    if (!e || platform::ScanC(e->text().toStdString().c_str(), "%lf", &v) != 1) v = 0;
    return static_cast<float>(v);
}

}  // namespace

// Files are loaded before Build, because Build uses them: the limits for the tooltips, the debug
// flag for the service button and the presets for the rows of the list. Port and memory slot come
// from the profile and go into m_form, from where ShowForm brings them to the screen at the end.
CRVZPCDlg::CRVZPCDlg(CRVZ1010MComm& link, const TermVariant& variant, QWidget* parent, TermClock& clock)
    : QDialog(parent),
      m_link(link),
      m_variant(variant),
      m_clock(clock),
      m_session(link, variant, clock),
      m_presets(variant.presetValues) {
    setObjectName("102");
    m_profile.Load(variant);
    m_form.port = m_profile.port;
    m_form.memorySlot = m_profile.memorySlot;
    if (variant.hasLimitFile) m_limitsLoad = m_limits.ReadFile(platform::AppFile("Limit.set"));
    if (variant.hasDebugFile) m_bDebug = ReadDebugFile(platform::AppFile(std::string(variant.program) + ".pas"));
    m_presets.LoadFile(platform::AppFile("SettingPC.dat"));
    m_link.SetSimulation(0);
    Build();

    // The lamp shows once at start and stops at the first tick of its timer.
    m_pLamp->Setup(CIndicatorLamp::kRed, CIndicatorLamp::kCircular, 200);
    // Single shot: the lamp is stopped once, 300 ms after the start, and OnStartOutput later
    // restarts it while the output is on.
    m_lampTimer.setSingleShot(true);
    connect(&m_lampTimer, &QTimer::timeout, this, [this] { m_pLamp->Stop(); });
    m_lampTimer.start(300);

    // The preset chosen last opens the form.
    m_iPreset = m_profile.preset;
    m_pList->setCurrentCell(m_iPreset, 0);
    m_pList->scrollToItem(m_pList->item(m_iPreset, 0));
    // Called directly as well, so that the form is filled even if setting the current cell
    // reported no change.
    OnPresetClick(m_iPreset);
}

// The job uses the session, the link and this dialog, so it must have ended before any of them
// goes.
CRVZPCDlg::~CRVZPCDlg() {
    m_jobs.RequestStop();
    m_jobs.Join();
}

void CRVZPCDlg::Build() {
    setWindowTitle(T(m_variant.captionZh, m_variant.captionEn));
    auto* top = new QHBoxLayout(this);

    // Left: port, presets, preset name and slot.
    auto* left = new QVBoxLayout;
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(T("串口:", "Port:"), this));
    m_pPort = new QComboBox(this);
    m_pPort->setObjectName("1000");
    m_pPort->setEditable(true);
    m_pPort->addItems({"COM1", "COM2", "COM3", "COM4"});
    portRow->addWidget(m_pPort, 1);
    left->addLayout(portRow);
    BuildPresetList();
    left->addWidget(m_pList, 1);
    auto* nameRow = new QGridLayout;
    nameRow->addWidget(new QLabel(T("代号:", "ID:"), this), 0, 0);
    auto* name = new QLineEdit(this);
    name->setObjectName("1012");
    nameRow->addWidget(name, 0, 1);
    nameRow->addWidget(new QLabel(T("存储到:", "Save to:"), this), 1, 0);
    auto* slot = new QComboBox(this);
    slot->setObjectName("1022");
    slot->addItems({"M1", "M2", "M3"});
    nameRow->addWidget(slot, 1, 1);
    left->addLayout(nameRow);
    top->addLayout(left, 2);

    // Right: the parameter group, the reading, the buttons.
    auto* right = new QVBoxLayout;
    auto* params = new QGroupBox(T("参数设定", "Parameters"), this);
    auto* grid = new QGridLayout(params);
    const QFont small = BlackFont(17);
    for (const EditSpec& e : kEdits) {
        // Without the external current controls these widgets do not exist at all, which is why
        // other places test the result of findChild before using it.
        if (e.outer && !m_variant.hasOuterControls) continue;
        auto* edit = new QLineEdit(params);
        edit->setObjectName(e.id);
        edit->setFont(small);
        // Each table row takes two grid rows, the label above its field: row 3 puts the label in
        // grid row 6 and the field in row 7.
        grid->addWidget(new QLabel(T(e.zh, e.en), params), e.row * 2, e.col);
        grid->addWidget(edit, e.row * 2 + 1, e.col);
        connect(edit, &QLineEdit::textChanged, this, &CRVZPCDlg::ShowRangeHint);
    }
    for (const ComboSpec& c : kCombos) {
        if (c.outer && !m_variant.hasOuterControls) continue;
        auto* combo = new QComboBox(params);
        combo->setObjectName(c.id);
        // The items go in before the signal is connected. Adding the first one changes the current
        // index, and that should not reach ShowRangeHint while the dialog is half built.
        for (const auto& [zh, en] : c.items) combo->addItem(T(zh, en));
        grid->addWidget(new QLabel(T(c.zh, c.en), params), c.row * 2, c.col);
        grid->addWidget(combo, c.row * 2 + 1, c.col);
        // Only the voltage range changes a hint: it selects which current limits apply to the
        // alarm current.
        if (std::string(c.id) == "1023")
            connect(combo, &QComboBox::currentIndexChanged, this, &CRVZPCDlg::ShowRangeHint);
    }
    right->addWidget(params);

    auto* readings = new QGroupBox(T("输出测量", "Output reading"), this);
    auto* rgrid = new QGridLayout(readings);
    const QFont big = BlackFont(25);
    int col = 0;
    for (const ReadingSpec& r : kReadings) {
        auto* edit = new QLineEdit(readings);
        edit->setObjectName(r.id);
        edit->setReadOnly(true);
        edit->setFont(big);
        edit->setAlignment(Qt::AlignRight);
        auto* label = new QLabel(T(r.zh, r.en), readings);
        label->setBuddy(edit);  // "&A" marks a mnemonic, not a character
        rgrid->addWidget(label, 0, col);
        rgrid->addWidget(edit, 1, col++);
    }
    m_pLamp = new CIndicatorLamp(readings);
    m_pLamp->setObjectName("1024");
    m_pLamp->setFixedSize(20, 20);
    m_pLamp->hide();
    m_pAlarm = new CColorLabel(readings);
    m_pAlarm->setObjectName("1021");
    m_pAlarm->SetTextColor(QColor(255, 0, 0)).SetFontSize(18).SetFontBold(true).FlashText(true);
    rgrid->addWidget(m_pLamp, 2, 0, Qt::AlignLeft);
    rgrid->addWidget(m_pAlarm, 2, 1, 1, 3);
    right->addWidget(readings);

    auto* buttons = new QGridLayout;
    int n = 0;
    for (const ButtonSpec& b : kButtons) {
        if (std::string(b.id) == "1028" && !m_variant.hasDebugFile) continue;  // no service tools
        auto* button = new QPushButton(T(b.zh, b.en), this);
        button->setObjectName(b.id);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.slot);
        // Counted by n and not by the table position, so a skipped button leaves no gap. With all
        // eight present Exit gets n = 8, row 2, column 0; without the service button n = 7, row 1,
        // column 3.
        buttons->addWidget(button, n / 4, n % 4);
        ++n;
    }
    auto* exit = new QPushButton(T("退出软件(&E)", "&Exit"), this);
    exit->setObjectName("2");
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(exit, n / 4, n % 4);
    right->addLayout(buttons);
    top->addLayout(right, 3);

    // There is nothing to update before the output is on; OnStartOutput enables the button.
    findChild<QPushButton*>("1013")->setEnabled(false);
    // Read and Stop are hidden but must exist, since SetReadingState looks them up without a null
    // test.
    findChild<QPushButton*>("1020")->hide();
    findChild<QPushButton*>("1025")->hide();
    // The button exists only in a variant with a debug file, and shows only when reading that file
    // set the flag.
    if (auto* service = findChild<QPushButton*>("1028")) service->setVisible(m_bDebug);
    // Here the variant has the controls but the chosen instrument does not: they stay visible and
    // are locked. EnableParameterControls repeats the condition so that a later reset does not
    // unlock them.
    if (m_variant.hasOuterControls && m_link.m_bOtherModel)
        for (const char* id : {"1010", "1029", "1030"}) findChild<QWidget*>(id)->setEnabled(false);

    // Fixed hints of the limits.
    const TermLimits& l = m_limits;
    for (const char* id : {"1002", "1003"}) findChild<QWidget*>(id)->setToolTip(Q(FrequencyHint(l.freqLow, l.freqUpper)));
    for (const char* id : {"1005", "1006"}) findChild<QWidget*>(id)->setToolTip(Q(VoltageHint(l.voltLow, l.voltUpper)));
    findChild<QWidget*>("1009")->setToolTip(Q(PowerHint(l.powLow, l.powUpper)));
    ApplyColours();

    auto* about = new QAction(T("关于 RVZ_Term(&A)...", "&About RVZ_Term..."), this);
    if (m_variant.gvk) about->setText(T("关于 GVK_Term(&A)...", "&About GVK_Term..."));
    about->setObjectName("16");
    connect(about, &QAction::triggered, this, &CRVZPCDlg::ShowAbout);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CRVZPCDlg::BuildPresetList() {
    m_pList = new QTableWidget(TermPresets::kSlots, 4, this);
    m_pList->setObjectName("1001");
    m_pList->setHorizontalHeaderLabels(
        {T("序号", "SN."), T("代号", "ID"), T("电压(V)", "Volt(V)"), T("频率(Hz)", "Freq(Hz)")});
    const int widths[] = {46, 113, 60, 65};
    for (int c = 0; c < 4; ++c) m_pList->setColumnWidth(c, widths[c]);
    m_pList->setMinimumWidth(46 + 113 + 60 + 65 + 24);
    m_pList->verticalHeader()->hide();
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    // Moving a header changes only the visual order. Items keep their logical columns, so
    // RefreshRow still writes to the right ones.
    m_pList->horizontalHeader()->setSectionsMovable(true);
    QPalette pal = m_pList->palette();
    pal.setColor(QPalette::Base, QColor(244, 244, 255));
    pal.setColor(QPalette::Text, QColor(128, 0, 128));
    m_pList->setPalette(pal);
    const QIcon icon = PresetIcon();
    for (int r = 0; r < TermPresets::kSlots; ++r) {
        auto* sn = new QTableWidgetItem(icon, Q(platform::FormatC("%02d", r + 1)));
        m_pList->setItem(r, 0, sn);
        for (int c = 1; c < 4; ++c) m_pList->setItem(r, c, new QTableWidgetItem);
        RefreshRow(r);
    }
    // Connected after the rows are filled. It follows the current cell, so moving with the arrow
    // keys loads a preset just as a click does.
    connect(m_pList, &QTableWidget::currentCellChanged, this, [this](int row) { OnPresetClick(row); });
}

void CRVZPCDlg::ApplyColours() {
    SetColours(findChild<QWidget*>("1012"), Qt::black, QColor(238, 238, 238));
    for (const char* id : {"1004", "1007"}) SetColours(findChild<QWidget*>(id), Qt::blue, Qt::green);
    for (const char* id : {"1008", "1009"}) SetColours(findChild<QWidget*>(id), Qt::red, Qt::yellow);
    for (const ReadingSpec& r : kReadings) SetColours(findChild<QWidget*>(r.id), Qt::blue, Qt::white);
}

void CRVZPCDlg::RefreshRow(int row) {
    const Preset& p = m_presets.entries[row];
    m_pList->item(row, 1)->setText(Q(p.name));
    m_pList->item(row, 2)->setText(Q(FormatValue(p.voltOut, 4)));
    m_pList->item(row, 3)->setText(Q(FormatValue(p.freqOut, 4)));
}

// Starts from m_form, so a field whose control does not exist in this variant keeps its value. If
// a number cannot be taken it returns false before m_form or the port is touched; f may then be
// partly filled and must not be used.
bool CRVZPCDlg::TakeForm(TermForm& f) {
    f = m_form;
    for (const EditSpec& e : kEdits) {
        auto* edit = findChild<QLineEdit*>(e.id);
        if (edit && !orva::TakeFloat(edit, g_bEnglish, &(f.*e.field))) return false;
    }
    // A combo box without a selection reports -1, which becomes 0, the first item.
    for (const ComboSpec& c : kCombos)
        if (auto* combo = findChild<QComboBox*>(c.id)) f.*c.field = std::max(0, combo->currentIndex());
    f.name = findChild<QLineEdit*>("1012")->text().toStdString();
    f.memorySlot = std::max(0, findChild<QComboBox*>("1022")->currentIndex());
    f.port = m_pPort->currentText().toStdString();
    m_form = f;
    // A running job owns the link; the port cannot change while it runs.
    if (!m_bJob) m_link.m_strPort = f.port;
    return true;
}

// Each setText would call ShowRangeHint with a half-filled form; m_bShowing holds that back. The
// caller therefore renews the hints itself afterwards.
void CRVZPCDlg::ShowForm(const TermForm& f) {
    m_bShowing = true;
    for (const EditSpec& e : kEdits)
        if (auto* edit = findChild<QLineEdit*>(e.id)) edit->setText(orva::FormatG(f.*e.field));
    for (const ComboSpec& c : kCombos)
        if (auto* combo = findChild<QComboBox*>(c.id)) combo->setCurrentIndex(f.*c.field);
    findChild<QLineEdit*>("1012")->setText(Q(f.name));
    findChild<QComboBox*>("1022")->setCurrentIndex(f.memorySlot);
    m_pPort->setCurrentText(Q(f.port));
    m_bShowing = false;
}

bool CRVZPCDlg::Validate(const TermForm& f) {
    const FormCheck c = ValidateForm(f, m_limits, m_variant.hasOuterControls);
    if (c == kFormOk) return true;
    platform::ShowMessage(FormCheckMessage(c), platform::MsgButtons::Ok, platform::MsgIcon::Info);
    return false;
}

void CRVZPCDlg::ShowRangeHint() {
    // The signals of the fields are connected during Build, so the hints wait for the port list,
    // which is created first, and for ShowForm to finish.
    if (m_bShowing || !m_pPort) return;
    auto edit = [this](const char* id) { return findChild<QLineEdit*>(id); };
    // The hint for an output value follows the limits typed in the form, not those of the limit
    // file: with 45 in the lower and 65 in the upper frequency field, it is made from 45 and 65.
    if (auto* e = edit("1004")) e->setToolTip(Q(FrequencyHint(Number(edit("1003")), Number(edit("1002")))));
    if (auto* e = edit("1007")) e->setToolTip(Q(OutputVoltageHint(Number(edit("1006")), Number(edit("1005")))));
    // Keeps the index within the two entries of the current limits, also when nothing is selected
    // (-1 becomes 0).
    const int range = std::clamp(findChild<QComboBox*>("1023")->currentIndex(), 0, 1);
    if (auto* e = edit("1008")) e->setToolTip(Q(CurrentHint(m_limits.currLow[range], m_limits.currUpper[range])));
    if (auto* e = edit("1010")) e->setToolTip(Q(FactorHint()));
}

// True only if both the variant and the chosen instrument have the external current controls; it
// tells the preset conversions whether to handle those values.
bool CRVZPCDlg::Extras() const { return m_variant.hasOuterControls && !m_link.m_bOtherModel; }

// Writes to the slot chosen now, not the one chosen when a job began. This fits because the list
// is locked during a sending job and disabled while the output is on.
void CRVZPCDlg::StorePreset(const TermForm& f) {
    Preset& p = m_presets.entries[m_iPreset];
    p = PresetFromForm(f, p, Extras());
    RefreshRow(m_iPreset);
}

void CRVZPCDlg::OnPresetClick(int row) {
    // The list reports row -1 when no cell is current.
    if (row < 0 || row >= TermPresets::kSlots) return;
    PresetToForm(m_presets.entries[row], m_form, Extras());
    m_iPreset = row;
    ShowForm(m_form);
    ShowRangeHint();
}

// Changes only the preset in memory; nothing is sent to the source, and the file is written on
// closing.
void CRVZPCDlg::OnPresets() {
    TermForm f;
    if (!TakeForm(f) || !Validate(f)) return;
    StorePreset(f);
}

void CRVZPCDlg::OnSetParameters() {
    TermForm f;
    if (!TakeForm(f) || !Validate(f)) return;
    // The reading loop is using the link, so the values are handed to it. Its `sent` callback then
    // stores the preset, as the job below does when no loop runs.
    if (m_bReading) {
        m_requests.RequestSend(f, m_bRunning);
        return;
    }
    auto ok = std::make_shared<int>(0);
    // Copied on this thread, because the job must not read m_bRunning while the dialog may change
    // it.
    const bool running = m_bRunning;
    RunJob([this, f, running, ok](const std::atomic<bool>&) { *ok = m_session.SendParameters(f, running); },
           [this, f, ok] {
               if (*ok) StorePreset(f);
           },
           true);
}

void CRVZPCDlg::OnStartOutput() {
    TermForm f;
    if (!TakeForm(f) || !Validate(f)) return;
    auto r = std::make_shared<TermSession::StartResult>();
    RunJob([this, f, r](const std::atomic<bool>&) { *r = m_session.Start(f); },
           [this, f, r] {
               // Sending and starting are separate results: if the source took the values but did
               // not start, the preset is still stored and the output counts as off.
               if (r->sent) StorePreset(f);
               if (!r->started) return;
               findChild<QPushButton*>("1013")->setEnabled(true);
               m_bRunning = true;
               EnableParameterControls(true);
               m_pLamp->Restart();
               m_pLamp->show();
               // A new job can start from here because RunJob clears m_bJob before it calls this
               // function.
               OnRead();
           },
           true);
}

void CRVZPCDlg::OnReset() {
    TermForm f;
    if (!TakeForm(f)) return;
    // Turned off before the job starts, so that SetLocked records it as off and does not turn it
    // on again when unlocking.
    findChild<QPushButton*>("1013")->setEnabled(false);
    if (m_bReading) {
        // The loop performs the reset between its other work and reports it through the `reset`
        // callback, which also clears the readings.
        m_requests.RequestReset();
        return;
    }
    auto ok = std::make_shared<bool>(false);
    RunJob([this, ok](const std::atomic<bool>&) { *ok = m_session.Reset(); },
           [this, ok] {
               if (*ok) OutputStopped();
           },
           true);
}

// Brings the dialog back to the state before the start: fields and preset list open, lamp hidden,
// alarm text empty. It sends nothing, so call it only after the source has been reset.
void CRVZPCDlg::OutputStopped() {
    m_bRunning = false;
    EnableParameterControls(false);
    m_pLamp->Stop();
    m_pLamp->hide();
    m_pAlarm->setText(QString());
}

void CRVZPCDlg::OnRead() {
    TermForm f;
    if (!TakeForm(f)) return;
    ReadCallbacks cb;
    // The loop calls these functions on its own thread, where widgets must not be touched. Each
    // one captures its values by copy and passes them on to the user-interface thread.
    cb.reading = [this](ReadingView v) {
        orva::RunOnUiThread(this, [this, v] {
            const std::string* texts[] = {&v.voltage, &v.current, &v.power, &v.pf};
            for (int k = 0; k < 4; ++k) findChild<QLineEdit*>(kReadings[k].id)->setText(Q(*texts[k]));
            m_pAlarm->setText(Q(v.alarm));
            // Once an alarm is shown, parameters cannot be sent until the output has been started
            // again.
            if (!v.alarm.empty()) findChild<QPushButton*>("1013")->setEnabled(false);
        });
    };
    cb.sent = [this](TermForm sent, bool ok) {
        orva::RunOnUiThread(this, [this, sent, ok] {
            if (ok) StorePreset(sent);
        });
    };
    cb.reset = [this] {
        orva::RunOnUiThread(this, [this] {
            OutputStopped();
            ClearReadings();
        });
    };
    // Runs without locking, so that parameters, reset and the service button stay usable during
    // the reading. The end function is delivered to this thread, so it cannot overtake
    // SetReadingState(true), even if the loop ends at once.
    if (RunJob([this, cb](const std::atomic<bool>& stop) { m_session.ReadLoop(m_requests, cb, stop); },
               [this] { SetReadingState(false); }, false))
        SetReadingState(true);
}

void CRVZPCDlg::OnStop() {
    // Stops the reading only; a job that sends, starts or resets is not interrupted from here.
    if (m_bReading) m_jobs.RequestStop();
}

void CRVZPCDlg::OnExitRemote() {
    TermForm f;
    if (!TakeForm(f)) return;
    RunJob([this](const std::atomic<bool>&) { m_session.ExitRemote(); }, [] {}, true);
}

void CRVZPCDlg::OnBurnInCal() {
    TermForm f;
    if (!TakeForm(f)) return;
    // The service dialog talks to the source itself: the reading ends first.
    if (m_bJob) {
        // Remembered until the job has ended; RunJob then opens the dialog. A close requested
        // meanwhile takes precedence and cancels it.
        m_bServicePending = true;
        m_jobs.RequestStop();
        return;
    }
    if (m_serviceOpener) m_serviceOpener(*this);
}

void CRVZPCDlg::ShowAbout() {
    CAboutDlg about(m_variant, this);
    about.exec();
}

// The port cannot change and no start or exit command can be given while the loop holds the link.
// Stop is the one control that works the other way round.
void CRVZPCDlg::SetReadingState(bool reading) {
    m_bReading = reading;
    for (const char* id : {"1000", "1014", "1020", "1026"}) findChild<QWidget*>(id)->setEnabled(!reading);
    findChild<QWidget*>("1025")->setEnabled(reading);
}

// Note the direction: true disables the controls. The output values 1004 and 1007 and the alarm
// limits 1008 and 1009 are not listed, so they stay editable while the output is on and can be
// sent with Set parameters.
void CRVZPCDlg::EnableParameterControls(bool running) {
    for (const char* id : {"1022", "1002", "1003", "1005", "1006", "1011", "1001", "1014"})
        findChild<QWidget*>(id)->setEnabled(!running);
    if (!m_variant.hasOuterControls) return;
    for (const char* id : {"1010", "1029", "1030"}) findChild<QWidget*>(id)->setEnabled(!running && !m_link.m_bOtherModel);
}

void CRVZPCDlg::ClearReadings() {
    for (const ReadingSpec& r : kReadings) findChild<QLineEdit*>(r.id)->clear();
}

// Runs `work` off this thread and `ended` on it afterwards. Returns false and does nothing if a
// job is already running. `work` must not touch widgets, and should watch the stop flag if it can
// last long, because closing waits for it.
bool CRVZPCDlg::RunJob(std::function<void(const std::atomic<bool>&)> work, std::function<void()> ended, bool locks) {
    if (m_bJob) return false;
    m_bJob = true;
    if (locks) SetLocked(true);
    auto after = std::make_shared<std::function<void()>>(std::move(ended));
    m_jobs.Start([this, work = std::move(work), after, locks](const std::atomic<bool>& stop) {
        work(stop);
        orva::RunOnUiThread(this, [this, after, locks] {
            // The order counts: the finished job is joined, the flag cleared and the controls
            // unlocked before `after` runs. It may then start another job, and its changes to the
            // controls are not overwritten by the unlocking.
            m_jobs.Join();
            m_bJob = false;
            if (locks) SetLocked(false);
            (*after)();
            emit jobEnded();
            // If `after` has started a new job, as a successful start does with the reading,
            // done() finds m_bJob set, asks that job to stop and marks the close as pending again.
            // The dialog then closes when the second job ends.
            if (m_bClosePending) {
                m_bClosePending = false;
                m_bServicePending = false;
                done(m_closeResult);
            } else if (m_bServicePending) {
                m_bServicePending = false;
                // Opened from the event loop, after this function has returned, so the service
                // dialog does not run inside the end of the job.
                QTimer::singleShot(0, this, [this] {
                    if (m_serviceOpener) m_serviceOpener(*this);
                });
            }
        });
    });
    return true;
}

void CRVZPCDlg::SetLocked(bool locked) {
    // A second lock would record the controls as disabled, and unlocking would then leave them off
    // for good.
    if (locked == m_bLocked) return;
    m_bLocked = locked;
    for (const char* id : kCommandIds) {
        QWidget* w = findChild<QWidget*>(id);
        if (!w) continue;
        if (locked) {
            w->setProperty("enabledBeforeLock", w->isEnabled());
            w->setEnabled(false);
        } else {
            w->setEnabled(w->property("enabledBeforeLock").toBool());
        }
    }
    if (locked)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void CRVZPCDlg::keyPressEvent(QKeyEvent* e) {
    // Enter never closes the dialog.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    // Other keys keep their usual meaning; Escape closes through reject() and so reaches done().
    QDialog::keyPressEvent(e);
}

// Exit, Escape and the window's close button all lead here. While a job runs, the result is kept,
// the job is asked to stop and the dialog stays open; files are saved only once no job is left.
void CRVZPCDlg::done(int result) {
    if (m_bJob) {
        m_bClosePending = true;
        m_closeResult = result;
        m_jobs.RequestStop();
        return;
    }
    SaveOnExit();
    QDialog::done(result);
}

void CRVZPCDlg::SaveOnExit() {
    m_presets.SaveFile(platform::AppFile("SettingPC.dat"));
    // Port and slot are read from the controls, not from m_form, so a choice made after the last
    // command is kept too. Typed values that were not stored in a preset are not saved.
    m_profile.port = m_pPort->currentText().toStdString();
    m_profile.memorySlot = std::max(0, findChild<QComboBox*>("1022")->currentIndex());
    m_profile.preset = m_iPreset;
    m_profile.Save(m_variant);
    // A limit file that could not be read is left as it is.
    if (m_variant.hasLimitFile && m_limitsLoad != TermLimits::Load::Refused) m_limits.WriteFile(platform::AppFile("Limit.set"));
}
