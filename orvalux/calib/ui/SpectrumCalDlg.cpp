/*
 * Runs the spectral calibration against a standard lamp and saves its result. Values pass from the
 * controls through ReadControls into m_s and the other members, and back through ShowMembers;
 * ApplyEnables derives the state of the controls from these members and from Running(). A start
 * saves the settings, widens the shared wavelength window and hands a run to the base class, whose
 * records OnSaveCal later passes on together with the controls' values. The photometric type and
 * the multi-mode switch reach the engine or the globals as soon as they change, not only at a
 * start.
 */
#include "SpectrumCalDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "SpecEngine.h"
#include "ZJPowerDlg.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"

using calib::Ctl;
using calib::Enable;
using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "定标参数", "Calibration settings", 0, 3, 3, 1},
    {Ctl::Label, "", "光度定标类型:", "Photometric type:", 0, 0},
    {Ctl::Combo, "1008", "", "", 0, 1},
    {Ctl::Static, "1072", "标定光通量(lm):", "Flux(lm):", 1, 0},
    {Ctl::Edit, "1065", "", "", 1, 1},
    {Ctl::Label, "", "标准灯类型:", "Standard lamp type:", 2, 0},
    {Ctl::Combo, "1205", "", "", 2, 1},
    {Ctl::Label, "", "选择标准灯:", "Standard lamp:", 3, 0},
    {Ctl::Combo, "1009", "", "", 3, 1},
    {Ctl::Label, "", "标定色温(K):", "Colour temperature(K):", 4, 0},
    {Ctl::Edit, "1066", "", "", 4, 1},
    {Ctl::Static, "1167", "标准灯测试距离(m):", "Lamp distance(m):", 5, 0},
    {Ctl::Edit, "1103", "", "", 5, 1},
    {Ctl::Label, "", "积分时间(ms):", "Integration time(ms):", 6, 0},
    {Ctl::Edit, "1001", "", "", 6, 1},
    {Ctl::Check, "1002", "自动调节", "Automatic", 7, 1},
    {Ctl::Label, "", "平均次数:", "Average:", 8, 0},
    {Ctl::Edit, "1184", "", "", 8, 1},
    {Ctl::Check, "1193", "多模式定标", "All ranges and modes", 9, 0, 1, 2},
    {Ctl::Static, "1244", "定标数据保存:", "Save calibration to:", 10, 0},
    {Ctl::Combo, "1243", "", "", 10, 1},

    {Ctl::Group, "", "标准灯电源", "Lamp supply", 3, 3},
    {Ctl::Check, "1131", "使用ZJ系列电源", "Use the ZJ supply", 0, 0, 1, 2},
    {Ctl::Label, "", "标准灯电流(A):", "Lamp current(A):", 1, 0},
    {Ctl::Edit, "1064", "", "", 1, 1},
    {Ctl::Label, "", "参考电压(V):", "Reference voltage(V):", 2, 0},
    {Ctl::Edit, "1069", "", "", 2, 1},
    {Ctl::Button, "1067", "开灯(&O)", "Lamp &on", 3, 1},
};

// Controls a run leaves alone only while idle, whatever else holds.
const char* const kIdleOnly[] = {"1008", "1001", "1103", "1184", "1068", "3", "2", "1132", "1193", "1002", "1205"};

// Indexed by the photometric type, in the order of the items of combo 1008. Type 0 has no standard
// value and so no label; code that walks the table must skip its null entry.
const char* const kTypeLabels[5][2] = {
    {nullptr, nullptr},
    {"标定光通量(lm):", "Flux(lm):"},
    {"标定照度(lx):", "Lum(lx):"},
    {"标定光强(cd):", "I(cd):"},
    {"光亮度(cd/m2):", "L(cd/m2):"},
};

}  // namespace

// The order matters. The controls are built and the lamp list filled before the first ShowMembers,
// the scale is kept before a run can change it, and the second ShowMembers shows what was taken
// from the engine in between.
CSpectrumCalDlg::CSpectrumCalDlg(CSpecEngine& engine, QWidget* parent) : CSpectralRunDialog(engine, parent) {
    setObjectName(QStringLiteral("CSpectrumCalDlg"));
    m_s.Load(OpenAppProfile());
    Build();

    // Opening.
    const bool slotChoice = g_bOpenMultiCalSpectrum == 1;
    Find<QWidget>(this, "1244")->setVisible(slotChoice);
    Find<QWidget>(this, "1243")->setVisible(slotChoice);
    m_arLampName = calib::LoadLampList(AppFile("Lamp\\"));
    auto* lamps = Find<QComboBox>(this, "1009");
    for (const std::string& name : m_arLampName) lamps->addItem(QString::fromStdString(name));
    m_iLampSel = std::clamp(m_iLampSel, 0, int(m_arLampName.size()));
    ShowMembers();
    OnLampSelChange();
    m_iLampType = 0;
    setWindowTitle(Text("光谱定标", "Spectrum Calibration"));
    MakeLink("1132", [this] { RunSystemSetup(); });
    OnUseSupply();

    KeepScale();
    ShowEmptyRecord();

    // The engine's current type replaces the one loaded from the profile. OnPhTypeChange below
    // then brings the label, the visible fields and the engine in line with it.
    m_s.m_iPhType = m_engine.m_iTestType;
    m_bUseListCal = m_engine.m_bUseListCal;
    auto* slotCombo = Find<QComboBox>(this, "1243");
    slotCombo->addItem(QStringLiteral("000: Def"));
    // The first item is slot 0, so an item's index equals its number: index 7 is "007", and the
    // last is 100.
    for (int i = 1; i <= 100; ++i) slotCombo->addItem(QString::fromStdString(FormatC("%03d", i)));
    ShowMembers();
    OnPhTypeChange();
    ApplyEnables();
}

void CSpectrumCalDlg::Build() {
    BuildSpectrumForm(kControls, 4, 1);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("1210"));
    m_pProgress->setTextVisible(false);
    m_pProgress->hide();
    Grid()->addWidget(m_pProgress, 5, 0, 1, 3);
    // The standard value's label changes with the photometric type: room for the longest.
    auto* valueLabel = Find<QLabel>(this, "1072");
    // Measured in the language in use, so the column does not shift when OnPhTypeChange swaps the
    // text.
    int widest = 0;
    for (const auto& texts : kTypeLabels)
        if (texts[0]) widest = std::max(widest, valueLabel->fontMetrics().horizontalAdvance(Text(texts[0], texts[1])));
    valueLabel->setMinimumWidth(widest + 4);
    Find<QWidget>(this, "1002")->hide();  // automatic time is always on

    auto* type = Find<QComboBox>(this, "1008");
    type->addItems({Text("无", "None"), Text("光通量", "Flux"), Text("光照度", "Illuminance"), Text("光强", "Intensity"),
                    Text("光亮度", "Luminance")});
    Find<QComboBox>(this, "1205")->addItems({Text("A光源", "A source"), Text("标准灯数据", "Lamp data")});

    // The m_bShowing test keeps ShowMembers from setting off the handlers. The buttons below need
    // no such test, since clicked is not emitted when a check is set from code.
    auto combo = [this](const char* id, void (CSpectrumCalDlg::*slot)()) {
        connect(Find<QComboBox>(this, id), &QComboBox::currentIndexChanged, this, [this, slot] {
            if (!m_bShowing) (this->*slot)();
        });
    };
    combo("1008", &CSpectrumCalDlg::OnPhTypeChange);
    combo("1205", &CSpectrumCalDlg::OnLampTypeChange);
    combo("1009", &CSpectrumCalDlg::OnLampSelChange);
    const std::pair<const char*, void (CSpectrumCalDlg::*)()> buttons[] = {
        {"3", &CSpectrumCalDlg::OnStartCal}, {"1098", &CSpectrumCalDlg::OnSaveCal},
        {"1067", &CSpectrumCalDlg::OnLampOn}, {"1068", &CSpectrumCalDlg::OnZero},
        {"1131", &CSpectrumCalDlg::OnUseSupply}, {"1193", &CSpectrumCalDlg::OnMultiMode},
    };
    for (const auto& [id, slot] : buttons) connect(Find<QAbstractButton>(this, id), &QAbstractButton::clicked, this, slot);
    connect(Find<QPushButton>(this, "1020"), &QPushButton::clicked, this, [this] { StopRun(); });
}

// Fields are read into a copy, and the chain stops at the first one refused. On false neither m_s
// nor the other members have changed, so callers can return and keep the last accepted settings.
bool CSpectrumCalDlg::ReadControls() {
    calib::SpectrumCalSettings s = m_s;
    s.m_iPhType = Find<QComboBox>(this, "1008")->currentIndex();
    if (!TakeFloatField("1065", &s.m_fStaPh) || !TakeFloatField("1064", &s.m_fStaCurr) ||
        !TakeFloatField("1069", &s.m_fStaVol) || !TakeFloatField("1066", 100, 10000, &s.m_fStaTc) ||
        !TakeFloatField("1001", 0.01, 60000, &s.m_fIntTime) || !TakeFloatField("1103", &s.m_fDistance) ||
        !TakeIntField("1184", 1, 50, &s.m_nAveN))
        return false;
    s.m_bMultiMode = calib::Checked(this, "1193");
    m_s = s;
    m_iLampType = Find<QComboBox>(this, "1205")->currentIndex();
    m_iLampSel = Find<QComboBox>(this, "1009")->currentIndex();
    m_bUseSupply = calib::Checked(this, "1131");
    m_bAutoTime = calib::Checked(this, "1002");
    // An empty combo has index -1, as during the constructor before the slots are added; that
    // reads as slot 0.
    m_iCalSlot = std::max(0, Find<QComboBox>(this, "1243")->currentIndex());
    return true;
}

void CSpectrumCalDlg::ShowMembers() {
    // Without this flag, setting the first combo would run OnPhTypeChange, whose ReadControls
    // would overwrite the members with the old text of fields not yet filled.
    m_bShowing = true;
    Find<QComboBox>(this, "1008")->setCurrentIndex(std::clamp(m_s.m_iPhType, 0, 4));
    SetField(this, "1065", FormatC("%g", m_s.m_fStaPh));
    SetField(this, "1064", FormatC("%g", m_s.m_fStaCurr));
    SetField(this, "1069", FormatC("%g", m_s.m_fStaVol));
    SetField(this, "1066", FormatC("%g", m_s.m_fStaTc));
    SetField(this, "1001", FormatC("%g", m_s.m_fIntTime));
    SetField(this, "1103", FormatC("%g", m_s.m_fDistance));
    SetField(this, "1184", QString::number(m_s.m_nAveN));
    calib::SetChecked(this, "1193", m_s.m_bMultiMode);
    Find<QComboBox>(this, "1205")->setCurrentIndex(m_iLampType);
    // The index is held to the last lamp: with 3 lamps a selection of 3 shows item 2. An empty
    // list shows no selection.
    Find<QComboBox>(this, "1009")->setCurrentIndex(m_arLampName.empty() ? -1 : std::min(m_iLampSel, int(m_arLampName.size()) - 1));
    calib::SetChecked(this, "1131", m_bUseSupply);
    calib::SetChecked(this, "1002", m_bAutoTime);
    Find<QComboBox>(this, "1243")->setCurrentIndex(m_iCalSlot);
    m_bShowing = false;
}

void CSpectrumCalDlg::SaveSettings() {
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
}

// Safe to call after any change of state, as it keeps nothing itself. Call it whenever Running(),
// m_bCanSave, m_bSupplyLocked, m_bUseSupply, the lamp type or the photometric type has changed, or
// the controls stay as they were.
void CSpectrumCalDlg::ApplyEnables() {
    const bool idle = !Running();
    for (const char* id : kIdleOnly) Enable(this, id, idle);
    // The value and the colour temperature belong to the blackbody standard, the lamp list to the
    // data file, so 1066 and 1009 are not enabled together. The value also needs a photometric
    // type other than None.
    const bool standardValue = idle && m_s.m_iPhType != 0 && m_iLampType == 0;
    Enable(this, "1072", standardValue);
    Enable(this, "1065", standardValue);
    Enable(this, "1066", idle && m_iLampType == 0);
    Enable(this, "1009", idle && m_iLampType != 0);
    // Whether the supply is used stays fixed from a start until OnSaveCal, even while idle in
    // between.
    Enable(this, "1131", idle && !m_bSupplyLocked);
    for (const char* id : {"1064", "1069", "1067"}) Enable(this, id, idle && m_bUseSupply);
    Enable(this, "1244", idle && m_bUseListCal);
    Enable(this, "1243", idle && m_bUseListCal);
    Enable(this, "1098", idle && m_bCanSave);
    // The stop button answers only to a calibration; other work on the worker disables the rest
    // but leaves this off.
    Enable(this, "1020", !idle && Calibrating());
}

// The argument is ignored: the state comes from Running(), so calls made outside a run's start or
// end give the same result.
void CSpectrumCalDlg::EnableControls(bool) { ApplyEnables(); }

// Changes the engine's type at once, without waiting for a start. A refused field leaves the
// engine, the labels and the visible fields as they were.
void CSpectrumCalDlg::OnPhTypeChange() {
    if (!ReadControls()) return;
    m_engine.m_iTestType = m_s.m_iPhType;
    // For flux with the lamp self-calibration switched on, the standard value is not asked for, so
    // its label and field are hidden.
    const bool selfCal = g_bUseFluxLampSelfCal == 1 && m_s.m_iPhType == 1;
    Find<QWidget>(this, "1072")->setVisible(!selfCal);
    Find<QWidget>(this, "1065")->setVisible(!selfCal);
    // The lamp distance is shown for intensity only, the type for which OnStartCal insists on it.
    Find<QWidget>(this, "1167")->setVisible(m_s.m_iPhType == 3);
    Find<QWidget>(this, "1103")->setVisible(m_s.m_iPhType == 3);
    if (m_s.m_iPhType >= 1 && m_s.m_iPhType <= 4)
        SetField(this, "1072", Text(kTypeLabels[m_s.m_iPhType][0], kTypeLabels[m_s.m_iPhType][1]));
    ApplyEnables();
    // The lamp file is read again because the unit passed to ReadStdLampData depends on the
    // photometric type.
    OnLampSelChange();
}

void CSpectrumCalDlg::OnLampTypeChange() {
    if (!ReadControls()) return;
    ApplyEnables();
    // Only the data file needs loading. Going back to the blackbody leaves the lamp's current and
    // voltage in their fields.
    if (m_iLampType == 1) OnLampSelChange();
}

// Does nothing for the blackbody. For a data file it loads the lamp into the engine and puts its
// supply values in the edits only; m_s takes them at the next ReadControls.
void CSpectrumCalDlg::OnLampSelChange() {
    if (!ReadControls() || m_iLampType != 1) return;
    const QString name = Find<QComboBox>(this, "1009")->currentText();
    // Illuminance standards come in uW/cm2/nm, the others in W/nm.
    m_engine.ReadStdLampData(g_strAppPath + "Lamp\\" + name.toStdString() + ".lamp", m_s.m_iPhType == 2 ? 0 : 1);
    // What is read back later is the rounded text: a current of 5.1234 shows as "5.123" and is
    // then used as 5.123.
    SetField(this, "1069", FormatC("%.2f", m_engine.m_fLampVoltage));
    SetField(this, "1064", FormatC("%.3f", m_engine.m_fLampCurrent));
}

void CSpectrumCalDlg::OnUseSupply() {
    m_bUseSupply = calib::Checked(this, "1131");
    ApplyEnables();
}

// Takes the check alone rather than through ReadControls, so a field that would be refused cannot
// hold the global switch back.
void CSpectrumCalDlg::OnMultiMode() {
    m_s.m_bMultiMode = calib::Checked(this, "1193");
    g_bMultiModeCal = m_s.m_bMultiMode;
}

void CSpectrumCalDlg::OnStartCal() {
    if (Running() || !ReadControls()) return;
    // Intensity is the one type that depends on the distance, so zero is refused here, before the
    // settings are saved or the supply is locked.
    if (m_s.m_iPhType == 3 && m_s.m_fDistance == 0) {
        platform::ShowMessage2(g_bEnglish, "请输入正确的测量距离！", "Please input the right distance!");
        return;
    }
    SaveSettings();
    m_bSupplyLocked = true;
    // The calibration always covers the instrument's whole range.
    g_fWL1 = m_engine.m_fWL1;
    g_fWL2 = m_engine.m_fWL2;

    calib::CalRunSettings run;
    run.time = m_s.m_fIntTime;
    run.average = m_s.m_nAveN;
    run.autoTime = m_bAutoTime != 0;
    run.highLowGain = true;
    // Without multi-mode the steps stay empty and the progress bar stays hidden.
    if (m_s.m_bMultiMode) {
        // The second argument asks for the precise mode as well as the fast one; the ultraviolet
        // dialog passes false.
        run.steps = calib::RangeSteps(m_engine.m_iBinMode, true);
        run.pauseAfterAutoTime = 1000;
        run.progress = true;
        // Captures nothing from this function, because it is called after OnStartCal has returned.
        // Mode and range count from 0 and are shown from 1, so range 0 reads as 1.
        run.stepStatus = [](const calib::CalStep& step) {
            return g_bEnglish ? FormatC("Mode %d:Auto Time...", step.mode + 1)
                              : FormatC(step.mode == 0 ? "快速模式 %d：自动积分..." : "精确模式 %d：自动积分...",
                                        step.bin + 1);
        };
        // Four positions for each step: 6 steps give a range of 0 to 24.
        m_pProgress->setRange(0, 4 * int(run.steps.size()));
        m_pProgress->setValue(0);
        m_pProgress->show();
    }
    StartCalibration(run);
}

void CSpectrumCalDlg::TakeProgress(int position) { m_pProgress->setValue(position); }

// The bar is put away first, so it is already gone when the base class shows the completion
// notice.
void CSpectrumCalDlg::RunEnded(int outcome) {
    m_pProgress->setValue(0);
    m_pProgress->hide();
    CSpectralRunDialog::RunEnded(outcome);
}

void CSpectrumCalDlg::OnSaveCal() {
    if (Running()) return;
    calib::ClearStatus();
    // The controls are read after the confirmation, so the save uses their values at that moment.
    // Declining, or a refused field, leaves the supply locked and the records in place for another
    // try.
    if (!calib::ConfirmSave() || !ReadControls()) return;
    calib::SpectrumSave save;
    save.lampType = m_iLampType;
    save.phType = m_s.m_iPhType;
    save.staPh = m_s.m_fStaPh;
    save.staTc = m_s.m_fStaTc;
    save.distance = m_s.m_fDistance;
    save.intTime = m_s.m_fIntTime;
    save.multi = m_s.m_bMultiMode != 0;
    save.slot = m_iCalSlot;
    save.name = calib::CalNameNow();
    const calib::SaveReport report =
        calib::SaveSpectrumCal(m_engine, m_Data, save, std::span<const float>(g_ColorStandard.m_fYbar1, 401));
    // Unlocked whatever the report says; ApplyEnables must follow for the check to respond again.
    m_bSupplyLocked = false;
    ShowMembers();
    ApplyEnables();
    calib::ShowSaveReport(report);
}

void CSpectrumCalDlg::OnLampOn() {
    // m_bUseSupply is tested before the fields are read, so it relies on OnUseSupply having kept
    // it up to date.
    if (Running() || !m_bUseSupply || !ReadControls()) return;
    calib::WaitCursor wait;
    // The supply panel starts from the lamp's current and voltage.
    CZJPowerDlg supply(OpenAppProfile().Path(), g_strAppPath, this);
    supply.Panel().m_fCurrent = m_s.m_fStaCurr;
    supply.Panel().m_fVoltage = m_s.m_fStaVol;
    supply.CurrentEdit()->setText(QString::fromStdString(FormatC("%.3f", m_s.m_fStaCurr)));
    supply.VoltageEdit()->setText(QString::fromStdString(FormatC("%.3f", m_s.m_fStaVol)));
    // Values changed in the panel are not copied back into m_s here.
    supply.exec();
}

void CSpectrumCalDlg::OnExit() {
    // The result is ignored on purpose of closing: if a field is refused, the last accepted
    // settings are the ones saved.
    ReadControls();
    g_bMultiModeCal = m_s.m_bMultiMode;
    SaveSettings();
    // After multi-mode the window, range and mode stay as the run left them; otherwise those kept
    // at the opening return.
    if (!m_s.m_bMultiMode) RestoreScale();
}
