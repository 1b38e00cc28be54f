/*
 * Edits the settings of the power meter and the lamp supply and sends commands to the supply. The
 * values live in m_v: ShowValues puts them into the controls, ReadControls takes them back, and
 * CheckValues tests them against the chosen model. Code that depends on m_v after an edit must
 * therefore call ReadControls first. Controls are found by their object names, which are numbers
 * in text form. While m_bShowing is set, the model combo does not react to being filled by the
 * program.
 */
#include "setup/Setup1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <climits>
#include <string>

#include "AppGlobals.h"
#include "SupplyLib.h"
#include "platform/message.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

constexpr int kAcGroup = 1;  // 1024 0-150V (0), 1025 0-300V (1)
constexpr int kDcGroup = 2;  // 1026 voltage (0), 1027 current (1)
// The position in this list is the stored souType, so a new model belongs at the end; inserting
// one would shift the meaning of values already set.
const char* const kModels[] = {"HLX-500B", "ZJ5010", "GVK1010B", "KEITHLEY"};

void AddPorts(QComboBox* box) {
    for (int i = 1; i <= 4; ++i) box->addItem(QStringLiteral("COM%1").arg(i));
}

}  // namespace

// The library fills in both the names and their count. The loop also stops at 24, the size of the
// array, should the count be larger. Two fixed entries follow, so the list is never empty.
QStringList CSetup1::MeterTypes() {
    std::string names[24];
    int count = 0;
    SupplyLib_GetPowerList(count, names);
    QStringList types;
    for (int i = 0; i < count && i < 24; ++i) types << QString::fromStdString(names[i]);
    types << QStringLiteral("2420_GPIB_ADDR:24") << QStringLiteral("MeterPanel_GPIB_ADDR:1");
    return types;
}

// Creates the controls and their connections only; InitDialog fills in the values.
CSetup1::CSetup1(QWidget* parent) : CSetupPage(UiText("功率计/电源", "Power Meter/Supply"), parent) {
    setObjectName(QStringLiteral("143"));
    auto* grid = new QGridLayout(this);
    using K = Kind;
    // Each AC control lies on its DC twin; only the pair of the chosen model shows.
    Build(grid, {
        {K::Check, "1073", "使用功率计或ZJ电源获得电参数(&H)", "Electrical values from a power meter or the ZJ supply (&H)",
         0, 0, 4},
        {K::Label, nullptr, "功率计类型:", "Meter type:", 1, 0, 1, "1074"},
        {K::ComboList, "1074", nullptr, nullptr, 1, 1},
        {K::Label, nullptr, "串口:", "Port:", 1, 2, 1, "1075"},
        {K::Combo, "1075", nullptr, nullptr, 1, 3},
        {K::Check, "1148", "手动输入电参数(&M)", "Type the electrical values in (&M)", 2, 0, 4},
        {K::Label, nullptr, "电源型号:", "Supply model:", 3, 0},
        {K::ComboList, "1206", nullptr, nullptr, 3, 1},
        {K::Label, nullptr, "串口:", "Port:", 3, 2},
        {K::Combo, "1078", nullptr, nullptr, 3, 3},
        {K::Check, "1002", "测试前自动点灯控制", "Switch the lamp on before a test", 4, 0, 2},
        {K::Label, nullptr, "开灯预热时间(s):", "Preheat time (s):", 4, 2, 1, "1207"},
        {K::Edit, "1207", nullptr, nullptr, 4, 3},
        {K::Label, "1217", "选择设置类型:", "Setting type:", 5, 0},
        {K::Radio, "1024", "0-150V", "0-150V", 5, 1, 1, nullptr, kAcGroup},
        {K::Radio, "1025", "0-300V", "0-300V", 5, 2, 1, nullptr, kAcGroup},
        {K::Radio, "1026", "稳压", "U", 5, 1, 1, nullptr, kDcGroup},
        {K::Radio, "1027", "稳流", "I", 5, 2, 1, nullptr, kDcGroup},
        {K::Label, nullptr, "电压(V):", "Voltage(V):", 6, 0, 1, "1186"},
        {K::Edit, "1186", nullptr, nullptr, 6, 1},
        {K::Edit, "1187", nullptr, nullptr, 6, 1},
        {K::Label, "1210", "频率(Hz):", "Freq.(Hz):", 7, 0},
        {K::Edit, "1188", nullptr, nullptr, 7, 1},
        {K::Edit, "1189", nullptr, nullptr, 7, 1},
        {K::Button, "1067", "设置", "Set", 8, 1},
        {K::Button, "1068", "开灯", "Lamp on", 8, 2},
        {K::Button, "1208", "关灯", "Lamp off", 8, 3},
    });
    grid->setRowStretch(9, 1);
    W<QComboBox>("1074")->addItems(MeterTypes());
    AddPorts(W<QComboBox>("1075"));
    AddPorts(W<QComboBox>("1078"));
    // Filled before the combo is connected below: the first entry added changes the current index
    // and would otherwise run OnModelChanged before any values are shown.
    for (const char* m : kModels) W<QComboBox>("1206")->addItem(QString::fromLatin1(m));
    Runner().SetControls({W<QWidget>("1067"), W<QWidget>("1068"), W<QWidget>("1208"), W<QWidget>("1206"),
                          W<QWidget>("1078")});

    // clicked() does not fire on setChecked(), so the check boxes need no guard.
    // currentIndexChanged() also fires on changes made by code, hence the test of m_bShowing for
    // the model.
    connect(W<QCheckBox>("1073"), &QCheckBox::clicked, this, &CSetup1::ApplyPowerMeterRule);
    connect(W<QCheckBox>("1002"), &QCheckBox::clicked, this, &CSetup1::ArrangeSupplyControls);
    connect(W<QComboBox>("1206"), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bShowing) OnModelChanged();
    });
    connect(W<QPushButton>("1067"), &QPushButton::clicked, this, &CSetup1::OnSet);
    connect(W<QPushButton>("1068"), &QPushButton::clicked, this, &CSetup1::OnLampOn);
    connect(W<QPushButton>("1208"), &QPushButton::clicked, this, &CSetup1::OnLampOff);
}

// The old flag is saved and put back, so a call made while the page is already being filled does
// not end that state early.
void CSetup1::ShowValues() {
    const bool showing = m_bShowing;
    m_bShowing = true;
    W<QCheckBox>("1073")->setChecked(m_v.havePower != 0);
    auto* type = W<QComboBox>("1074");
    // A type missing from the list gives -1 and an empty selection; ReadControls then keeps the
    // stored text.
    type->setCurrentIndex(type->findText(QString::fromStdString(m_v.powType)));
    W<QComboBox>("1075")->setCurrentText(QString::fromStdString(m_v.powCom));
    W<QCheckBox>("1148")->setChecked(m_v.manualPower != 0);
    auto* model = W<QComboBox>("1206");
    // An index outside the list shows no model instead of a wrong one, and also survives the
    // reading.
    model->setCurrentIndex(m_v.souType >= 0 && m_v.souType < model->count() ? m_v.souType : -1);
    W<QComboBox>("1078")->setCurrentText(QString::fromStdString(m_v.souComm));
    W<QCheckBox>("1002")->setChecked(m_v.autoLamp != 0);
    W<QLineEdit>("1207")->setText(QString::number(m_v.perTime));
    Check(kAcGroup, m_v.setType);
    W<QLineEdit>("1186")->setText(orva::FormatG(m_v.setVol));
    // What the second number means follows the model, whatever the name of its field: label 1210
    // calls it a frequency in Hz, a current in A or a current in mA.
    W<QLineEdit>("1188")->setText(orva::FormatG(m_v.setCurr));
    Check(kDcGroup, m_v.setType2);
    W<QLineEdit>("1187")->setText(orva::FormatG(m_v.setVol2));
    W<QLineEdit>("1189")->setText(orva::FormatG(m_v.setCurr2));
    m_bShowing = showing;
}

// Works on a copy: the first number that is refused ends the reading with false and leaves m_v as
// it was, so callers must stop there. Hidden and disabled controls are read as well, which keeps
// the AC and the DC numbers side by side when the model changes.
bool CSetup1::ReadControls() {
    SetupPowerValues v = m_v;
    v.havePower = W<QCheckBox>("1073")->isChecked() ? 1 : 0;
    // A type the list does not hold stays as it was.
    if (W<QComboBox>("1074")->currentIndex() >= 0) v.powType = W<QComboBox>("1074")->currentText().toStdString();
    v.powCom = W<QComboBox>("1075")->currentText().trimmed().toStdString();
    v.manualPower = W<QCheckBox>("1148")->isChecked() ? 1 : 0;
    if (W<QComboBox>("1206")->currentIndex() >= 0) v.souType = W<QComboBox>("1206")->currentIndex();
    v.souComm = W<QComboBox>("1078")->currentText().trimmed().toStdString();
    v.autoLamp = W<QCheckBox>("1002")->isChecked() ? 1 : 0;
    if (!orva::TakeInt(W<QLineEdit>("1207"), INT_MIN, INT_MAX, g_bEnglish, &v.perTime)) return false;
    // A group with no button chosen gives a negative number, and the stored choice stays.
    if (Checked(kAcGroup) >= 0) v.setType = Checked(kAcGroup);
    if (!orva::TakeFloat(W<QLineEdit>("1186"), g_bEnglish, &v.setVol)) return false;
    if (!orva::TakeFloat(W<QLineEdit>("1188"), g_bEnglish, &v.setCurr)) return false;
    if (Checked(kDcGroup) >= 0) v.setType2 = Checked(kDcGroup);
    if (!orva::TakeFloat(W<QLineEdit>("1187"), g_bEnglish, &v.setVol2)) return false;
    if (!orva::TakeFloat(W<QLineEdit>("1189"), g_bEnglish, &v.setCurr2)) return false;
    // Reached only when every number was accepted, so m_v never holds half an edit.
    m_v = v;
    return true;
}

// The order matters. The controls are filled before they are read back, and the supply controls
// are arranged before CheckValues may open a message over the page. The second ShowValues brings
// the controls in line with m_v after the check.
void CSetup1::InitDialog() {
    ShowValues();
    ApplyPowerMeterRule();
    ReadControls();
    ArrangeSupplyControls();
    CheckValues();
    ShowValues();
    ShowModelPair();
}

// Only the use of these controls is blocked; their contents remain and are still stored by
// ReadControls.
void CSetup1::ApplyPowerMeterRule() {
    const bool on = W<QCheckBox>("1073")->isChecked();
    for (const char* id : {"1074", "1075", "1148"}) Enable(id, on);
}

// Goes by the model in m_v, not by the combo, so a new choice must have been read first. The two
// edits of a pair share one grid cell; showing both would put one on top of the other.
void CSetup1::ShowModelPair() {
    const bool dc = IsDcSupply(m_v.souType);
    for (const char* id : {"1186", "1188"}) W<QWidget>(id)->setVisible(!dc);
    for (const char* id : {"1187", "1189"}) W<QWidget>(id)->setVisible(dc);
}

// Goes by the combo, so a click on the lamp check needs no reading first; with nothing selected
// the stored model is used. The radio pairs share cells too, and exactly one of them is shown.
void CSetup1::ArrangeSupplyControls() {
    const bool autoLamp = W<QCheckBox>("1002")->isChecked();
    const int model = W<QComboBox>("1206")->currentIndex() >= 0 ? W<QComboBox>("1206")->currentIndex() : m_v.souType;
    const bool dc = IsDcSupply(model);
    for (const char* id : {"1207", "1186", "1188"}) Enable(id, autoLamp);
    Show("1217", true);
    Enable("1217", autoLamp);
    for (const char* id : {"1024", "1025"}) {
        Show(id, !dc);
        Enable(id, autoLamp);
    }
    for (const char* id : {"1026", "1027"}) {
        Show(id, dc);
        Enable(id, autoLamp);
    }
    // The texts are set again here because the branch below replaces them when the other model is
    // chosen. The last branch leaves them alone and changes only the label.
    if (model == kSupplyZj) {
        W<QRadioButton>("1026")->setText(UiText("稳压", "U"));
        W<QRadioButton>("1027")->setText(UiText("稳流", "I"));
        SetLabelText("1210", "电流(A):", "Current(A):");
    } else if (model == kSupplyKeithley) {
        W<QRadioButton>("1026")->setText(QStringLiteral("U"));
        W<QRadioButton>("1027")->setText(QStringLiteral("I"));
        SetLabelText("1210", "电流(mA):", "Current(mA):");
    } else {
        SetLabelText("1210", "频率(Hz):", "Freq.(Hz):");
    }
}

// An empty message means that the values are accepted. Otherwise the fields are filled from m_v
// before the message opens, so the operator sees the values in question behind it.
bool CSetup1::CheckValues() {
    ShowModelPair();
    const std::string message = CheckSupplyValues(m_v, g_bEnglish);
    if (message.empty()) return true;
    ShowValues();
    platform::ShowMessage(message, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
}

// Reading comes first because CheckValues chooses the visible edits from m_v.souType. A refused
// number ends the change here.
void CSetup1::OnModelChanged() {
    if (!ReadControls()) return;
    ArrangeSupplyControls();
    CheckValues();
    ShowValues();
}

// Set is sent only with readable numbers that also pass the supply check. The command gets its own
// copies of the values and the language, so later edits on the page cannot alter it.
void CSetup1::OnSet() {
    if (!ReadControls() || !CheckValues()) return;
    const SetupPowerValues v = m_v;
    const int english = g_bEnglish;
    RunCommand([v, english] { return SupplySet(v, english); });
}

void CSetup1::OnLampOn() {
    if (!ReadControls()) return;
    const SetupPowerValues v = m_v;
    const int english = g_bEnglish;
    RunCommand([v, english] { return SupplyLampOn(v, english); });
}

// The whole set of values goes along, since it carries the model and the port of the supply.
void CSetup1::OnLampOff() {
    if (!ReadControls()) return;
    const SetupPowerValues v = m_v;
    const int english = g_bEnglish;
    RunCommand([v, english] { return SupplyLampOff(v, english); });
}
