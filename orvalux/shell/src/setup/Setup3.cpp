/*
 * Edits the test settings and keeps choices that exclude each other apart. Tables tie plain
 * numbers, combos and checks to members of m_v, and InitDialog and ReadControls both walk them;
 * mode, typical sample and attenuator are handled by hand. The attenuator and the trigger work in
 * the fast mode only, so switching either on selects that mode and locks the mode combo. Edits
 * reach m_v when ReadControls succeeds, but a change of attenuator moves the filter wheel at once.
 */
#include "setup/Setup3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <climits>

#include "AppGlobals.h"
#include "FrameSettings.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

// The wheel position is this index plus 2: strong is 2 and weak is 3, while 1 stands for no
// attenuator.
constexpr int kAttGroup = 1;   // 1146 strong (0), 1147 weak (1)
constexpr int kTrigGroup = 2;  // 1024 input (0), 1025 output (1)
// Entry 000 and the groups 001 to 100.
constexpr int kListCalEntries = 101;

struct Item {
    const char* zh;
    const char* en;
};
// In this and the next three tables the position is the stored value, and the handlers test for
// fixed positions, such as 3 and 4 here. The order must stay.
const Item kTestTypes[] = {{"无", "None"},
                           {"光通量", "Luminous flux"},
                           {"光照度", "Illuminance"},
                           {"光强", "Luminous intensity"},
                           {"光亮度", "Luminance"}};
// FillModes offers only the first one, two or three entries, so the fast mode has to stay first
// and the typical one last.
const Item kModes[] = {{"快速测试", "speediness"}, {"精确测试", "Precision"}, {"典型测试", "Typical"}};
const Item kLamps[] = {{"电光源", "Electric light source"}, {"荧光粉", "Phosphor"}};
const Item kExciters[] = {{"FX-2 荧光粉激发置", "FX-2 phosphor exciter"},
                          {"FX-5 LED荧光粉激发置", "FX-5 LED phosphor exciter"}};

// The array size is deduced, so a table can grow without a count to keep in step.
template <size_t N>
void AddItems(QComboBox* box, const Item (&items)[N]) {
    for (const Item& i : items) box->addItem(UiText(i.zh, i.en));
}

// The combo's entry when it has one; the value as it was otherwise.
int Index(const QComboBox* box, int value) { return box->currentIndex() >= 0 ? box->currentIndex() : value; }

// The counterpart of Index: a value with no entry clears the selection, and Index then hands the
// stored value back at reading. An unknown setting so passes through the page unchanged.
void Select(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); }

using V = SetupTestValues;

// The edits of a number, in the order they are read: the first one refused
// stops the reading. An int with its range, or a float.
struct NumberField {
    const char* id;
    // Exactly one of the two member pointers is set, and the code tests whole to tell which. The
    // range applies to whole numbers only; the zeros in the float rows are not used.
    int V::*whole;
    float V::*real;
    int min, max;
};
// The integration limit is the only number with a real range: 999 is refused, 1000 and 60000 are
// accepted.
const NumberField kNumbers[] = {
    {"1102", &V::autoLimit, nullptr, 1000, 60000},
    {"1103", nullptr, &V::distance, 0, 0},
    {"1104", nullptr, &V::intK, 0, 0},
    {"1199", &V::pulseNum, nullptr, INT_MIN, INT_MAX},
    {"1196", nullptr, &V::pulseTime, 0, 0},
    {"1202", nullptr, &V::wl1, 0, 0},
    {"1163", nullptr, &V::wl2, 0, 0},
};

// The combos and checks that show a value as it stands (the mode, the
// typical sample and the attenuator have their own rules).
struct Field {
    const char* id;
    int V::*value;
};
const Field kCombos[] = {{"1008", &V::testType}, {"1130", &V::bin},       {"1009", &V::lamp},
                         {"1234", &V::bPE},      {"1187", &V::angleSele}, {"1243", &V::listCalSele}};
const Field kChecks[] = {{"1158", &V::bTrig}, {"1245", &V::useListCal}};

}  // namespace

// Only the lists that are the same for every instrument are filled here, before the connections,
// so that no handler runs on a half-built page. Lists that depend on the context wait for
// InitDialog.
CSetup3::CSetup3(QWidget* parent) : CSetupPage(UiText("测试设置", "Test Settings"), parent) {
    setObjectName(QStringLiteral("217"));
    auto* grid = new QGridLayout(this);
    using K = Kind;
    Build(grid, {
        {K::Label, nullptr, "光度测量类型:", "Photometric quantity:", 0, 0, 1, "1008"},
        {K::ComboList, "1008", nullptr, nullptr, 0, 1},
        {K::Label, nullptr, "自动积分上限(ms):", "Auto-integration limit (ms):", 0, 2, 1, "1102"},
        {K::Edit, "1102", nullptr, nullptr, 0, 3},
        {K::Label, nullptr, "灵敏度档位:", "Sensitivity range:", 1, 0, 1, "1130"},
        {K::ComboList, "1130", nullptr, nullptr, 1, 1},
        {K::Label, nullptr, "颜色测量模式:", "Colour mode:", 1, 2, 1, "1133"},
        {K::ComboList, "1133", nullptr, nullptr, 1, 3},
        {K::Label, nullptr, "典型样品:", "Typical sample:", 2, 0, 1, "1134"},
        {K::ComboList, "1134", nullptr, nullptr, 2, 1},
        {K::Note, "1088", "注意：典型测试只有在单次和连续测试时可用，其他如光谱定标等均不可用。",
         "Note: the typical test serves single and continuous tests only, not the spectral calibration and the "
         "other calibrations.",
         3, 0, 4},
        {K::Check, "1140", "使用衰减片", "Use attenuator", 4, 0},
        {K::Label, nullptr, "衰减片:", "Attenuator:", 4, 1, 1, "1147"},
        {K::Radio, "1146", "衰减片2(强)", "Attenuator 2 (strong)", 4, 2, 1, nullptr, kAttGroup},
        {K::Radio, "1147", "衰减片1(弱)", "Attenuator 1 (weak)", 4, 3, 1, nullptr, kAttGroup},
        {K::Label, nullptr, "光源类型:", "Light source:", 5, 0, 1, "1009"},
        {K::ComboList, "1009", nullptr, nullptr, 5, 1},
        {K::Label, nullptr, "荧光粉激发装置:", "Phosphor exciter:", 5, 2, 1, "1234"},
        {K::ComboList, "1234", nullptr, nullptr, 5, 3},
        {K::Check, "1158", "使用触发模式", "Use trigger mode", 6, 0},
        {K::Label, nullptr, "触发方向:", "Trigger direction:", 6, 1, 1, "1024"},
        {K::Radio, "1024", "输入", "Input", 6, 2, 1, nullptr, kTrigGroup},
        {K::Radio, "1025", "输出", "Output", 6, 3, 1, nullptr, kTrigGroup},
        {K::Label, nullptr, "积分时间内脉冲数:", "Pulses per integration:", 7, 0, 1, "1199"},
        {K::Edit, "1199", nullptr, nullptr, 7, 1},
        {K::Label, nullptr, "脉冲宽度(ms):", "Pulse width (ms):", 7, 2, 1, "1196"},
        {K::Edit, "1196", nullptr, nullptr, 7, 3},
        {K::Label, nullptr, "测试距离(m):", "Distance (m):", 8, 0, 1, "1103"},
        {K::Edit, "1103", nullptr, nullptr, 8, 1},
        {K::Label, nullptr, "光强修正系数:", "Intensity factor:", 8, 2, 1, "1104"},
        {K::Edit, "1104", nullptr, nullptr, 8, 3},
        {K::Label, nullptr, "视场角:", "Viewing angle:", 9, 0, 1, "1187"},
        {K::ComboList, "1187", nullptr, nullptr, 9, 1},
        {K::Label, nullptr, "记录波长起点(nm):", "Recorded from (nm):", 10, 0},
        {K::Edit, "1202", nullptr, nullptr, 10, 1},
        {K::Label, nullptr, "记录波长终点(nm):", "Recorded to (nm):", 10, 2},
        {K::Edit, "1163", nullptr, nullptr, 10, 3},
        {K::Check, "1245", "使用多组光谱定标数据", "Use list calibrations", 11, 0, 2},
        {K::Label, "1244", "光谱定标组:", "Calibration group:", 11, 2, 1, "1243"},
        {K::ComboList, "1243", nullptr, nullptr, 11, 3},
    });
    grid->setRowStretch(12, 1);
    AddItems(W<QComboBox>("1008"), kTestTypes);
    AddItems(W<QComboBox>("1009"), kLamps);
    AddItems(W<QComboBox>("1234"), kExciters);
    Runner().SetControls({W<QWidget>("1140"), W<QWidget>("1146"), W<QWidget>("1147")});

    connect(W<QComboBox>("1008"), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bShowing) OnTestTypeChanged();
    });
    connect(W<QComboBox>("1133"), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bShowing) OnModeChanged();
    });
    connect(W<QCheckBox>("1140"), &QCheckBox::clicked, this, &CSetup3::OnAttenuatorCheck);
    connect(W<QRadioButton>("1146"), &QRadioButton::clicked, this, &CSetup3::OnAttenuatorRadio);
    connect(W<QRadioButton>("1147"), &QRadioButton::clicked, this, &CSetup3::OnAttenuatorRadio);
    connect(W<QComboBox>("1009"), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bShowing) OnLampChanged();
    });
    connect(W<QCheckBox>("1158"), &QCheckBox::clicked, this, &CSetup3::OnTrigger);
    connect(W<QCheckBox>("1245"), &QCheckBox::clicked, this, &CSetup3::OnListCalCheck);
}

// Lists are filled before values are selected, because Select clears the choice when the index is
// not yet in the list. The handlers are then called directly to bring the enabled states in line
// with the values.
void CSetup3::InitDialog() {
    const SetupContext& c = Context();
    // Hidden controls still take part in ReadControls, so the stored calibration group is kept.
    for (const char* id : {"1243", "1244", "1245"}) Show(id, c.multiCalOption == 1);

    auto* listCal = W<QComboBox>("1243");
    listCal->addItem(QStringLiteral("000: Def"));
    for (int i = 1; i < kListCalEntries; ++i) listCal->addItem(QString::fromStdString(platform::FormatC("%03d", i)));
    Enable("1243", m_v.useListCal != 0);

    auto* angles = W<QComboBox>("1187");
    for (const std::string& a : c.angleNames)
        angles->addItem(UiText("%1 度", "%1 Deg").arg(QString::fromStdString(a)));

    // May change m_v.mode, so it has to run before anything depends on the mode.
    FillModes();
    for (const std::string& name : SensitivityRangeNames(c.binMode, g_bEnglish))
        W<QComboBox>("1130")->addItem(QString::fromStdString(name));
    for (const std::string& name : c.typicalNames) W<QComboBox>("1134")->addItem(QString::fromStdString(name));

    for (const NumberField& n : kNumbers)
        W<QLineEdit>(n.id)->setText(n.whole ? QString::number(m_v.*n.whole) : orva::FormatG(m_v.*n.real));
    for (const Field& f : kCombos) Select(W<QComboBox>(f.id), m_v.*f.value);
    for (const Field& f : kChecks) W<QCheckBox>(f.id)->setChecked(m_v.*f.value != 0);
    Check(kTrigGroup, m_v.trigMode);

    OnTestTypeChanged();
    OnModeChanged();

    // The attenuator as the engine has it, in the fast mode only.
    auto* att = W<QCheckBox>("1140");
    if (Mode() == 0) {
        att->setChecked(m_v.bAtt != 0);
        // A head that reaches above 780 gets the weak attenuator whatever was stored.
        Check(kAttGroup, c.EndsAbove780() ? 1 : m_v.iAtt);
    } else {
        att->setChecked(false);
    }
    // This also sends the wheel to the position shown, so opening the page can already start a
    // move.
    OnAttenuatorCheck();
    OnLampChanged();
    // Comes after the attenuator has been set, because the lock on the mode combo depends on both
    // checks.
    OnTrigger();
}

// The UV head has the fast mode only, a page opened from service has two modes, and otherwise
// there are three. A stored mode 2 opened from service is not below the count of 2 and so becomes
// 0.
void CSetup3::FillModes() {
    const SetupContext& c = Context();
    auto* modes = W<QComboBox>("1133");
    modes->clear();
    const int count = c.UvHead() ? 1 : c.fromService ? 2 : 3;
    for (int i = 0; i < count; ++i) modes->addItem(UiText(kModes[i].zh, kModes[i].en));
    if (c.UvHead()) modes->setEnabled(false);
    // A mode the list does not offer becomes the fast one.
    if (m_v.mode < 0 || m_v.mode >= count) m_v.mode = 0;
    SelectMode(m_v.mode);
}

// Changes the combo without running its handler. Callers that need the dependent controls updated
// call OnModeChanged themselves.
void CSetup3::SelectMode(int mode) {
    const bool showing = m_bShowing;
    m_bShowing = true;
    Select(W<QComboBox>("1133"), mode);
    m_bShowing = showing;
}

int CSetup3::Mode() const { return W<QComboBox>("1133")->currentIndex(); }

// With the attenuator or the trigger on, the mode must stay fast, so both have to be off before
// another can be chosen.
bool CSetup3::ModeComboEnabled() const {
    return !Context().UvHead() && !W<QCheckBox>("1140")->isChecked() && !W<QCheckBox>("1158")->isChecked();
}

// Distance and intensity factor serve luminous intensity (3) only, the viewing angle luminance (4)
// only.
void CSetup3::OnTestTypeChanged() {
    const int type = W<QComboBox>("1008")->currentIndex();
    Enable("1103", type == 3);
    Enable("1104", type == 3);
    Enable("1187", type == 4);
}

// Sets everything that depends on the mode. The typical mode needs at least one calibrated sample;
// without one the operator is told and the page falls back to the fast mode.
void CSetup3::OnModeChanged() {
    const int mode = Mode();
    const bool typical = mode == 2;
    Enable("1140", mode == 0);
    Enable("1134", typical);
    Show("1088", typical);
    const int samples = int(Context().typicalNames.size());
    // Returns to the stored sample at each change of mode. A negative number becomes the first
    // sample, and an empty list leaves nothing selected.
    Select(W<QComboBox>("1134"), samples == 0 ? 0 : (m_v.par < 0 ? 0 : m_v.par));
    if (typical && samples == 0) {
        platform::ShowMessage2(g_bEnglish, "您还没有典型样品定标数据，不能开始典型测试!",
                               "Can't test before you have a typical calibration!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Warning);
        SelectMode(0);
        // SelectMode is silent, so the controls are arranged by a second call. It goes no deeper,
        // since mode 0 is not the typical one.
        OnModeChanged();
    }
}

// The check stays usable while it is on, whatever the mode, so that it can be taken off again. The
// strong attenuator is closed to heads that reach above 780.
void CSetup3::UpdateAttenuatorControls() {
    const bool on = W<QCheckBox>("1140")->isChecked();
    Enable("1140", Mode() == 0 || on);
    Enable("1147", on);
    Enable("1146", on && !Context().EndsAbove780());
}

// Checked, it forces the fast mode and takes the wheel position from the radio buttons: weak has
// index 1 and gives 3. Unchecked, it sends the wheel to 1.
void CSetup3::OnAttenuatorCheck() {
    const bool on = W<QCheckBox>("1140")->isChecked();
    int position = 1;
    if (on) {
        SelectMode(0);
        OnModeChanged();
        if (Context().EndsAbove780()) Check(kAttGroup, 1);
        position = Checked(kAttGroup) + 2;
    }
    // Follows the change of mode, because OnModeChanged enables check 1140 by the mode alone and
    // UpdateAttenuatorControls has the last word.
    Enable("1133", ModeComboEnabled());
    UpdateAttenuatorControls();
    MoveWheel(position);
}

// Needs no change of mode: the radio buttons are usable only while the attenuator is on, and that
// has already selected the fast one.
void CSetup3::OnAttenuatorRadio() {
    const int index = Checked(kAttGroup);
    if (index >= 0) MoveWheel(index + 2);
}

void CSetup3::MoveWheel(int position) {
    // The wheel is physical: its move stays done whether the sheet ends with
    // OK or Cancel. With no attenuator chosen yet there is nothing to move to.
    if (position < 1 || !Context().moveWheel) return;
    // The command holds its own copy of the function and so does not reach back into the page's
    // context while it runs.
    auto move = Context().moveWheel;
    // A move that fails gives a reply without text and with its second member set. The callback
    // arranges the attenuator controls again from the state of the page at that moment.
    RunCommand([move, position] { return move(position) ? SetupReply{} : SetupReply{{}, true}; },
               [this](const SetupReply&) { UpdateAttenuatorControls(); });
}

// Phosphor measurement closes the photometric quantity and opens the exciter; an electric source
// does the opposite. The closed combo keeps its choice.
void CSetup3::OnLampChanged() {
    const bool phosphor = W<QComboBox>("1009")->currentIndex() == 1;
    Enable("1008", !phosphor);
    Enable("1234", phosphor);
}

// Switching the trigger off does not by itself free the mode combo: ModeComboEnabled keeps it
// locked while the attenuator is still on.
void CSetup3::OnTrigger() {
    const bool on = W<QCheckBox>("1158")->isChecked();
    if (on) {
        SelectMode(0);
        OnModeChanged();
    }
    Enable("1133", ModeComboEnabled());
    Enable("1024", on);
    // The output direction needs an edition above 2; edition 2 offers the input only.
    Enable("1025", on && Context().edition > 2);
    Enable("1196", on);
    Enable("1199", on);
}

void CSetup3::OnListCalCheck() {
    const bool on = W<QCheckBox>("1245")->isChecked();
    Enable("1243", on);
    // Back to entry 000, so ReadControls stores group 0 when list calibrations are not used.
    if (!on) Select(W<QComboBox>("1243"), 0);
}

// Fills a copy, so a refused number leaves m_v untouched. The numbers come first because only they
// can fail; everything after the loop always succeeds.
bool CSetup3::ReadControls() {
    SetupTestValues v = m_v;
    for (const NumberField& n : kNumbers) {
        const bool ok = n.whole ? orva::TakeInt(W<QLineEdit>(n.id), n.min, n.max, g_bEnglish, &(v.*n.whole))
                                : orva::TakeFloat(W<QLineEdit>(n.id), g_bEnglish, &(v.*n.real));
        if (!ok) return false;
    }
    for (const Field& f : kCombos) v.*f.value = Index(W<QComboBox>(f.id), v.*f.value);
    for (const Field& f : kChecks) v.*f.value = W<QCheckBox>(f.id)->isChecked() ? 1 : 0;
    // A cleared selection keeps the stored mode, and the typical sample below follows the same
    // rule.
    v.mode = Index(W<QComboBox>("1133"), v.mode);
    v.par = Index(W<QComboBox>("1134"), v.par);
    v.bAtt = W<QCheckBox>("1140")->isChecked() ? 1 : 0;
    // Outside the fast mode InitDialog sets no attenuator button, so the stored one remains unless
    // the operator picks another.
    if (Checked(kAttGroup) >= 0) v.iAtt = Checked(kAttGroup);
    if (Checked(kTrigGroup) >= 0) v.trigMode = Checked(kTrigGroup);
    m_v = v;
    return true;
}
