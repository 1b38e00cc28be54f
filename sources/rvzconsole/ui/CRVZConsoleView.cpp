/*
 * Connects the operator's form with CConsoleControl, which does the work on its threads. Button
 * handlers copy the widgets into m_form through Exchange and pass it to the controller; results
 * come back through methods such as ShowDisplays and EnableControls, which move their work to the
 * UI thread before touching a widget. Tables drive the form's layout, its data exchange and its
 * button handlers. Build must come before any Exchange, and OnInitialUpdate sets the links' ports
 * before it starts the threads. The threads must end before the widgets are destroyed.
 */
#include "CRVZConsoleView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "CButtonEx.h"
#include "CSettingsDlg.h"
#include "CSevenSegment.h"
#include "CToolTipEdit.h"
#include "ConsoleIcons.h"
#include "Looks.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "rvzconsole/ConsoleText.h"
#include "rvzconsole/ControlIds.h"
#include "rvzconsole/PresetStore.h"
#include "ui/DialogSupport.h"
#include "ui/UiThread.h"

namespace rvzconsole {
namespace {

QString T(const char* zh, const char* en) { return QString::fromStdString(Text(zh, en)); }

// Ties one number field to its Parameter member, so Build and Exchange can loop over the table
// instead of naming the fields.
struct EditRow {
    int id;
    const char *zh, *en;
    float Parameter::*member;
};
// The order is also the layout order, left to right in pairs, and the order in which Exchange
// reads the fields.
constexpr EditRow kEdits[] = {
    {ids::kOutputFrequence, "输出频率(Hz):", "Output frequency (Hz):", &Parameter::m_fOutputFrequence},
    {ids::kOutputVoltage, "输出电压(V):", "Output voltage (V):", &Parameter::m_fOutputVoltage},
    {ids::kFrequenceLow, "频率下限(Hz):", "Lower frequency (Hz):", &Parameter::m_fFrequenceLow},
    {ids::kFrequenceUpper, "频率上限(Hz):", "Upper frequency (Hz):", &Parameter::m_fFrequenceUpper},
    {ids::kVoltageLow, "电压下限(V):", "Lower voltage (V):", &Parameter::m_fVoltageLow},
    {ids::kVoltageUpper, "电压上限(V):", "Upper voltage (V):", &Parameter::m_fVoltageUpper},
    {ids::kAlarmCurrent, "报警电流(A):", "Alarm current (A):", &Parameter::m_fAlarmCurrent},
    {ids::kAlarmPower, "报警功率(W):", "Alarm power (W):", &Parameter::m_fAlarmPower},
    {ids::kOuterIFactor, "外电流系数:", "External current factor:", &Parameter::m_fOuterIFactor},
};

// The options are stored in two types, int32_t and bool, so a row carries two member pointers and
// Exchange uses whichever is not null.
struct CheckRow {
    int id;
    const char *zh, *en;
    int32_t Parameter::*flag;  // one of the two is set
    bool Parameter::*sample;
};
constexpr CheckRow kChecks[] = {
    {ids::kCurrentEn, "过流恒定功能", "Constant over-current", &Parameter::m_bCurrentEn, nullptr},
    {ids::kHamonicEn, "谐波分析功能", "Harmonic analysis", &Parameter::m_bHamonicEn, nullptr},
    {ids::kOuterUSample, "电压外部采样", "Voltage sampled outside", nullptr, &Parameter::m_bOuterUSample},
    {ids::kVoltageEn, "电压自动调整", "Voltage auto-adjustment", &Parameter::m_bVoltageEn, nullptr},
    {ids::kOuterISample, "电流外部采样", "Current sampled outside", nullptr, &Parameter::m_bOuterISample},
};

// The display value indexes m_displays, while the row's place in the table only sets its place on
// screen. The decimals are a starting value that ShowDisplays can change.
struct DisplayRow {
    Display display;
    int id, labelId;
    const char *zh, *en;
    int decimals;
};
constexpr DisplayRow kDisplays[] = {
    {kVoltage, ids::kVoltageDisplay, 1043, "电压(V)", "Voltage (V)", 1},
    {kCurrent, ids::kCurrentDisplay, 1044, "电流(A)", "Current (A)", 3},
    {kFrequency, ids::kFrequencyDisplay, 1046, "频率(Hz)", "Frequency (Hz)", 2},
    {kPower, ids::kPowerDisplay, 1045, "功率(W)", "Power (W)", 1},
    {kPowerFactor, ids::kPowerFactorDisplay, 1047, "功率因素", "Power factor", 3},
};

struct ButtonRow {
    int id;
    const char *zh, *en;
    void (CRVZConsoleView::*handler)();
};
constexpr ButtonRow kButtons[] = {
    {ids::kEnterRemote, "进入远程", "Enter remote", &CRVZConsoleView::OnEnterRemote},
    {ids::kExitRemote, "退出远程", "Exit remote", &CRVZConsoleView::OnExitRemote},
    {ids::kSetParameters, "设定参数", "Set parameters", &CRVZConsoleView::OnSetParameters},
    {ids::kStartOutput, "启动输出", "Start output", &CRVZConsoleView::OnStartOutput},
    {ids::kReset, "复位", "Reset", &CRVZConsoleView::OnReset},
    {ids::kPresetManager, "参数管理", "Presets", &CRVZConsoleView::OnPresetManager},
    {ids::kExitProgram, "退出软件", "Exit", &CRVZConsoleView::OnExitProgram},
};

// Formats two limits into a translated text; both languages must keep two floating-point
// placeholders in the same order, because the arguments are passed by position.
QString Tip(const char* zh, const char* en, double a, double b) {
    return QString::fromStdString(platform::FormatC(Text(zh, en).c_str(), a, b));
}

}  // namespace

// The profile may be null, in which case settings are neither loaded nor saved. The framed link is
// dereferenced here and must exist; the letter link is passed as a pointer and may be absent.
CRVZConsoleView::CRVZConsoleView(ViewContext ctx, QWidget* parent) : QWidget(parent), m_ctx(std::move(ctx)) {
    setObjectName("CRVZConsoleView");
    if (m_ctx.profile) m_settings.Load(*m_ctx.profile);
    m_form = m_settings.form;
    // The controller keeps this form as the receiver of its results. Its threads do not start
    // until OnInitialUpdate, so it can be created before the widgets.
    m_control = std::make_unique<CConsoleControl>(m_ctx.setup, *m_ctx.framed, m_ctx.letter, *this,
                                                  m_form.m_fOutputFrequence, m_ctx.timing);
    Build();
    Exchange(false);
}

CRVZConsoleView::~CRVZConsoleView() {
    // The threads end before the form they report to goes; the frame that is
    // going too hears nothing more from this form. (The program stops them
    // with events running before it gets here: see CMainFrame::StopView.)
    blockSignals(true);
    m_control.reset();
    while (m_busy > 0) {
        QApplication::restoreOverrideCursor();
        --m_busy;
    }
    // What is saved is m_form, the last form taken over by Exchange or a handler; text typed since
    // then is not read here.
    m_settings.form = m_form;
    if (m_ctx.profile) m_settings.Save(*m_ctx.profile);
}

void CRVZConsoleView::Build() {
    auto* top = new QGridLayout(this);
    auto* params = new QGroupBox(T("参数设置", "Parameters"), this);
    auto* grid = new QGridLayout(params);

    // Registers each combo box under its id, so that ControlById and the controller's enable lists
    // can find it.
    auto combo = [this](int id, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        c->addItems(items);
        m_controls[id] = c;
        return c;
    };
    m_pPreset = combo(ids::kSettingsName, {});
    m_pSlot = combo(ids::kSettingsM, {"M1", "M2", "M3"});
    m_pRange = combo(ids::kRangeU, {"0-150V", "0-300V"});
    grid->addWidget(new QLabel(T("预设参数:", "Preset:"), params), 0, 0);
    grid->addWidget(m_pPreset, 0, 1);
    grid->addWidget(new QLabel(T("存到仪器:", "Instrument memory:"), params), 0, 2);
    grid->addWidget(m_pSlot, 0, 3);
    grid->addWidget(new QLabel(T("电压档位:", "Voltage range:"), params), 1, 0);
    grid->addWidget(m_pRange, 1, 1);
    // The grid holds two label-and-field pairs per row, so col switches between 0 and 2 and row
    // advances on each return to 0.
    int row = 2, col = 0;
    for (const EditRow& e : kEdits) {
        auto* edit = new CToolTipEdit(params);
        edit->setObjectName(QString::number(e.id));
        edit->setMinimumWidth(90);
        m_controls[e.id] = edit;
        m_edits[e.id] = edit;
        grid->addWidget(new QLabel(T(e.zh, e.en), params), row, col);
        grid->addWidget(edit, row, col + 1);
        col = col == 0 ? 2 : 0;
        if (col == 0) ++row;
    }
    // Moves past a half-filled row. The nine fields start at row 2 and the ninth sits alone in row
    // 6, leaving col at 2, so the check boxes start at row 7. The five of them end at row 9,
    // column 0, and burn-in takes column 2 beside the last.
    row += col == 0 ? 0 : 1;
    col = 0;
    for (const CheckRow& c : kChecks) {
        auto* check = new QCheckBox(T(c.zh, c.en), params);
        check->setObjectName(QString::number(c.id));
        m_controls[c.id] = check;
        grid->addWidget(check, row, col, 1, 2);
        col = col == 0 ? 2 : 0;
        if (col == 0) ++row;
    }
    auto* burnIn = new QCheckBox(T("老练", "Burn-in"), params);
    burnIn->setObjectName(QString::number(ids::kBurnIn));
    m_controls[ids::kBurnIn] = burnIn;
    grid->addWidget(burnIn, row, col, 1, 2);
    top->addWidget(params, 0, 0);

    auto* readings = new QGroupBox(T("测量值", "Readings"), this);
    auto* dl = new QGridLayout(readings);
    QFont labelFont;
    labelFont.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    labelFont.setPixelSize(16);
    labelFont.setWeight(QFont::DemiBold);
    int r = 0;
    for (const DisplayRow& d : kDisplays) {
        auto* label = new QLabel(T(d.zh, d.en), readings);
        label->setObjectName(QString::number(d.labelId));
        label->setFont(labelFont);
        auto* lcd = new CSevenSegment(d.decimals, readings);
        lcd->setObjectName(QString::number(d.id));
        m_displays[d.display] = lcd;
        m_controls[d.id] = lcd;
        dl->addWidget(label, r, 0);
        dl->addWidget(lcd, r, 1);
        ++r;
    }
    top->addWidget(readings, 0, 1);

    auto* buttons = new QHBoxLayout;
    for (const ButtonRow& b : kButtons) {
        auto* button = new CButtonEx(T(b.zh, b.en), this);
        button->setObjectName(QString::number(b.id));
        m_controls[b.id] = button;
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, b.handler);
    }
    top->addLayout(buttons, 1, 0, 1, 2);

    // These start disabled; the controller can switch controls later through EnableControls.
    for (int id : {ids::kExitRemote, ids::kStartOutput, ids::kReset, ids::kSettingsM}) m_controls[id]->setEnabled(false);
    // activated and clicked come from the user, not from setCurrentIndex or setChecked, so
    // Exchange(false) can fill the form without running these handlers.
    connect(m_pSlot, &QComboBox::activated, this, &CRVZConsoleView::OnSlotChange);
    connect(m_pPreset, &QComboBox::activated, this, &CRVZConsoleView::OnPresetSelect);
    connect(m_pRange, &QComboBox::activated, this, &CRVZConsoleView::OnVoltageRangeChange);
    connect(static_cast<QCheckBox*>(m_controls[ids::kOuterISample]), &QCheckBox::clicked, this,
            &CRVZConsoleView::OnExternalCurrent);
    connect(burnIn, &QCheckBox::clicked, this, &CRVZConsoleView::OnBurnIn);
}

// Gives null for an unknown id, which the callers that take ids from the controller rely on.
QWidget* CRVZConsoleView::ControlById(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Copies the form in one direction: false writes m_form to the widgets, true reads the widgets
// into m_form. Reading fails if a number field cannot be taken, and then m_form, the preset name
// and the burn-in flag all keep their old values.
bool CRVZConsoleView::Exchange(bool fromControls) {
    if (!fromControls) {
        for (const EditRow& e : kEdits) m_edits[e.id]->setText(orva::FormatG(m_form.*e.member));
        for (const CheckRow& c : kChecks)
            static_cast<QCheckBox*>(m_controls[c.id])->setChecked(c.flag ? m_form.*c.flag != 0 : m_form.*c.sample);
        static_cast<QCheckBox*>(m_controls[ids::kBurnIn])->setChecked(m_bBurnIn);
        m_pSlot->setCurrentIndex(m_form.m_iSettingsM);
        m_pRange->setCurrentIndex(m_form.m_iRangeU);
        return true;
    }
    // Every number first: a field that holds none leaves the whole form as it was.
    Parameter f = m_form;
    for (const EditRow& e : kEdits)
        if (!orva::TakeFloat(m_edits[e.id], g_bEnglish, &(f.*e.member))) return false;
    for (const CheckRow& c : kChecks) {
        const bool on = static_cast<QCheckBox*>(m_controls[c.id])->isChecked();
        if (c.flag) f.*c.flag = on ? 1 : 0;
        else f.*c.sample = on;
    }
    // An empty selection has index -1; it is taken as 0 so that the form holds a valid entry.
    f.m_iSettingsM = std::max(0, m_pSlot->currentIndex());
    f.m_iRangeU = std::max(0, m_pRange->currentIndex());
    m_form = f;
    m_settings.m_strSettingsName = m_pPreset->currentText().toStdString();
    m_bBurnIn = static_cast<QCheckBox*>(m_controls[ids::kBurnIn])->isChecked();
    return true;
}

// Ids that are missing or belong to another kind of widget are ignored, because the cast gives
// null for both.
void CRVZConsoleView::SetRangeTip(int id, const QString& text) {
    if (auto* e = qobject_cast<CToolTipEdit*>(ControlById(id))) e->SetToolTipText(text);
}

// Fits the form to the model kind, loads the presets, sets up the links and starts the threads. It
// must run after Build, since it uses the controls without null tests, and it ends with the one
// step that lets the controller's threads run.
void CRVZConsoleView::OnInitialUpdate() {
    const int kind = m_control->Kind();
    const DeviceLimits& t = m_ctx.setup.letter;
    auto enable = [this](int id, bool on) { m_controls[id]->setEnabled(on); };
    if (kind == kKindLetterFull) {
        enable(ids::kOuterUSample, false);
        enable(ids::kHamonicEn, false);
        // The factor can be edited only while the current is sampled outside; OnExternalCurrent
        // keeps the same rule after a click.
        enable(ids::kOuterIFactor, m_form.m_bOuterISample);
        // Called directly to give the alarm current its first range tip, because filling the range
        // box from the settings does not fire activated.
        OnVoltageRangeChange();
        SetRangeTip(ids::kAlarmPower, Tip("可设范围：%.0fW - %.0fW", "Range: %.0fW - %.0fW", t.pMin, t.pMax));
        for (int id : {ids::kFrequenceLow, ids::kFrequenceUpper})
            SetRangeTip(id, Tip("可设范围：%.0fHZ - %.0fHZ", "Range: %.0fHZ - %.0fHZ", t.fMin, t.fMax));
        for (int id : {ids::kVoltageLow, ids::kVoltageUpper})
            SetRangeTip(id, Tip("可设范围：%.0fV - %.0fV", "Range: %.0fV - %.0fV", t.uMin, t.uMax));
        SetRangeTip(ids::kOuterIFactor, Tip("可设范围：%.2f - %.2f", "Range: %.2f - %.2f", t.kMin, t.kMax));
    } else if (kind == kKindLetterReduced) {
        for (int id : {ids::kOuterUSample, ids::kHamonicEn, ids::kVoltageEn, ids::kOuterISample, ids::kOuterIFactor})
            enable(id, false);
    } else if (kind == kKindFramed) {
        // This kind has the factor field disabled, so a stored factor is cleared and the form
        // rewritten to show the zero.
        m_form.m_fOuterIFactor = 0;
        Exchange(false);
        for (int id : {ids::kOuterIFactor, ids::kOuterISample, ids::kHamonicEn}) enable(id, false);
    }
    PresetStore& store = g_PresetStore;
    store.LoadSettingsFile(m_ctx.programDir + kSettingsFile);
    FillPresetCombo();
    // Both links speak on the port chosen at login.
    m_ctx.framed->SetPort(m_ctx.port, rvzframe::kBaud);
    if (m_ctx.letter) {
        m_ctx.letter->SetPort(m_ctx.port);
        m_ctx.letter->SetFiveDigits(m_ctx.setup.fiveDigits);
    }

    for (const ButtonRow& b : kButtons) {
        auto* button = static_cast<CButtonEx*>(m_controls[b.id]);
        button->SetIcon(CButtonEx::kNormal, ButtonIcon(b.id, false));
        button->SetIcon(CButtonEx::kDisabled, ButtonIcon(b.id, true));
    }
    static_cast<CButtonEx*>(m_controls[ids::kExitProgram])->SetFrameLook(true);
    // Comes last: ports, digit mode, presets and icons are all in place before a thread can use a
    // link or report to the form.
    m_control->StartThreads();
}

void CRVZConsoleView::FillPresetCombo() {
    m_pPreset->clear();
    for (const std::string& n : g_PresetStore.Names()) m_pPreset->addItem(QString::fromStdString(n));
    // A combo box selects its first item by itself when filled from empty. Resetting the index
    // shows that no preset has been applied.
    m_pPreset->setCurrentIndex(-1);
}

// Does not block on running threads: it asks them to stop and returns false, and a later call
// joins them and returns true once they have finished. The caller therefore has to call again.
bool CRVZConsoleView::RequestClose() {
    if (!m_control->ThreadsRunning()) {
        m_control->JoinThreads();
        return true;
    }
    m_control->RequestStop(true);
    return false;
}

void CRVZConsoleView::SetLook(int look) { ColorForm(this, look); }

// The read is queued on the controller, so the caller returns at once. The result goes through
// RunOnUiThread, so done may touch widgets; the lambda is mutable so that the callback can be
// moved on instead of copied.
void CRVZConsoleView::ReadVersion(std::function<void(bool, std::string)> done) {
    CFramedLink* link = m_ctx.framed;
    m_control->Queue([this, link, done = std::move(done)]() mutable {
        std::string version;
        const bool ok = FramedReadVersion(version, *link) != 0;
        orva::RunOnUiThread(this, [done = std::move(done), ok, version] { done(ok, version); });
    });
}

// ------------------------------------------------------------------ handlers

void CRVZConsoleView::OnEnterRemote() { m_control->EnterRemote(); }
void CRVZConsoleView::OnExitRemote() { m_control->ExitRemote(); }

void CRVZConsoleView::OnSlotChange() {
    // A field without a readable number stops the action here, and the controller hears nothing.
    if (Exchange(true)) m_control->SlotChange(m_form);
}

// Unlike the slot and start handlers, this one tells the controller when the form could not be
// read.
void CRVZConsoleView::OnSetParameters() {
    if (!Exchange(true)) {
        m_control->FormRefused();
        return;
    }
    m_control->SetParameters(m_form);
}

void CRVZConsoleView::OnStartOutput() {
    if (Exchange(true)) m_control->StartOutput(m_form);
}

// Uses the last accepted form without reading the widgets, so a half-typed number cannot keep the
// operator from resetting.
void CRVZConsoleView::OnReset() { m_control->Reset(m_form); }

void CRVZConsoleView::OnExternalCurrent() {
    // The result is not needed: the factor field follows the check box even when some number on
    // the form is unreadable.
    Exchange(true);
    m_controls[ids::kOuterIFactor]->setEnabled(static_cast<QCheckBox*>(m_controls[ids::kOuterISample])->isChecked());
}

// The stop is requested before the signal, so the threads can begin to end while the frame's
// queued close is still waiting.
void CRVZConsoleView::OnExitProgram() {
    m_control->RequestStop(true);
    emit exitRequested();
}

void CRVZConsoleView::OnPresetManager() {
    CSettingsDlg dlg(g_PresetStore, m_ctx.programDir + kSettingsFile, this);
    // Refilling clears the current choice, so it is done only when the preset dialog was accepted.
    if (dlg.exec() == QDialog::Accepted) FillPresetCombo();
}

// Reads the form first, so that edits to fields outside a preset are kept when the form is
// rewritten at the end. A preset replaces nine values; the frequency and voltage bounds, both
// alarms and the slot stay. If a number is unreadable, the preset is not applied at all.
void CRVZConsoleView::OnPresetSelect() {
    if (!Exchange(true)) return;
    const std::string name = m_pPreset->currentText().toStdString();
    if (name.empty()) return;
    Parameter p;
    if (g_PresetStore.Find(name, p)) {
        m_form.m_fOutputFrequence = p.m_fOutputFrequence;
        m_form.m_fOuterIFactor = p.m_fOuterIFactor;
        m_form.m_fOutputVoltage = p.m_fOutputVoltage;
        // The range box has two entries, so any nonzero stored range becomes 1.
        m_form.m_iRangeU = p.m_iRangeU == 0 ? 0 : 1;
        m_form.m_bCurrentEn = p.m_bCurrentEn;
        m_form.m_bHamonicEn = p.m_bHamonicEn;
        m_form.m_bOuterISample = p.m_bOuterISample;
        m_form.m_bOuterUSample = p.m_bOuterUSample;
        m_form.m_bVoltageEn = p.m_bVoltageEn;
    }
    // The factor counts only if external sampling is on and this model lets the operator choose
    // it. With the box checked but disabled, a preset factor of 2 becomes 0 and the field stays
    // disabled.
    const bool factor = m_form.m_bOuterISample && m_controls[ids::kOuterISample]->isEnabled();
    if (!factor) m_form.m_fOuterIFactor = 0;
    m_controls[ids::kOuterIFactor]->setEnabled(factor);
    Exchange(false);
}

void CRVZConsoleView::OnBurnIn() {
    // Reads just this box and not the whole form, so an unreadable number elsewhere does not block
    // burn-in.
    m_bBurnIn = static_cast<QCheckBox*>(m_controls[ids::kBurnIn])->isChecked();
    m_control->SetBurnIn(m_bBurnIn);
}

void CRVZConsoleView::OnVoltageRangeChange() {
    if (m_control->Kind() != kKindLetterFull) return;
    const DeviceLimits& t = m_ctx.setup.letter;
    // Index 1 is the 0-300V entry; index 0, or no selection, takes the limit of the 150 V range.
    const double max = m_pRange->currentIndex() == 1 ? t.iMax300 : t.iMax150;
    SetRangeTip(ids::kAlarmCurrent,
                QString::fromStdString(platform::FormatC(Text("可设范围：0A - %.1fA", "Range: 0A - %.1fA").c_str(), max)));
}

void CRVZConsoleView::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    menu.setObjectName("119");
    // The focused field is noted before the menu opens, so the chosen command acts on the field
    // the operator was in. If the focus is not on a line edit, the entries are greyed and nothing
    // is done afterwards.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QAction* cut = menu.addAction(T("剪切(&T)\tCtrl+X", "Cu&t\tCtrl+X"));
    QAction* copy = menu.addAction(T("复制(&C)\tCtrl+C", "&Copy\tCtrl+C"));
    QAction* paste = menu.addAction(T("粘贴(&P)\tCtrl+V", "&Paste\tCtrl+V"));
    for (QAction* a : {cut, copy, paste}) a->setEnabled(edit != nullptr);
    // Closing the menu without a choice gives null, which matches none of the three actions.
    QAction* chosen = menu.exec(e->globalPos());
    if (!edit) return;
    if (chosen == cut) edit->cut();
    else if (chosen == copy) edit->copy();
    else if (chosen == paste) edit->paste();
}

// ------------------------------------------------------------------ what the threads hand over

void CRVZConsoleView::EnableControls(const std::vector<std::pair<int, bool>>& states) {
    // The list is captured by value, so the job does not depend on the caller's vector. Ids
    // without a widget are skipped.
    orva::RunOnUiThread(this, [this, states] {
        for (auto [id, on] : states)
            if (QWidget* w = ControlById(id)) w->setEnabled(on);
    });
}

void CRVZConsoleView::ShowDisplays(const DisplayValues& values) {
    orva::RunOnUiThread(this, [this, values] {
        for (int i = 0; i < kDisplayCount; ++i) {
            // A reading not marked to show leaves its old number on screen. A negative decimals
            // value keeps the present format; otherwise the format is set before the number is
            // drawn.
            if (!values.show[i]) continue;
            if (values.decimals[i] >= 0) m_displays[i]->SetDecimals(values.decimals[i]);
            m_displays[i]->Display(values.value[i]);
        }
    });
}

void CRVZConsoleView::ShowSlot(const Parameter& p) {
    orva::RunOnUiThread(this, [this, p] {
        // The slot's thirteen values; the external current and the slot index stay.
        Parameter f = p;
        // These three are read on the UI thread when the job runs, so they are the form's values
        // at that moment and not those at the time of the call.
        f.m_iSettingsM = m_form.m_iSettingsM;
        f.m_bOuterISample = m_form.m_bOuterISample;
        f.m_fOuterIFactor = m_form.m_fOuterIFactor;
        f.m_iRangeU = f.m_iRangeU == 0 ? 0 : 1;
        m_form = f;
        Exchange(false);
    });
}

void CRVZConsoleView::Focus(int controlId) {
    orva::RunOnUiThread(this, [this, controlId] {
        QWidget* w = ControlById(controlId);
        if (!w) return;
        w->setFocus();
        // Selecting the text lets the operator type a new value straight over the old one.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    });
}

// Counts nested requests so that overlapping operations share one wait cursor. Two starts followed
// by two ends set it at 0 to 1 and restore it at 1 to 0; an end without a start is ignored, so the
// count never goes below zero.
void CRVZConsoleView::SetBusy(bool busy) {
    orva::RunOnUiThread(this, [this, busy] {
        if (busy) {
            if (m_busy++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
        } else if (m_busy > 0 && --m_busy == 0) {
            QApplication::restoreOverrideCursor();
        }
    });
}

// Takes the same paths as the buttons: output that is on is reset, otherwise it is started. The
// start reads the form, so an unreadable number prevents it.
void CRVZConsoleView::ToggleBurnIn(bool outputOn) {
    orva::RunOnUiThread(this, [this, outputOn] {
        if (outputOn) OnReset();
        else OnStartOutput();
    });
}

void CRVZConsoleView::ThreadsEnded() {
    // Emitted through the UI thread because the frame answers by calling close, which must run
    // there.
    orva::RunOnUiThread(this, [this] { emit threadsEnded(); });
}

}  // namespace rvzconsole
