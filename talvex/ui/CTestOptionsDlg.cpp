/*
 * Edits a set of test options in one form and keeps the result only when it passes the checks.
 * Build creates the widgets, Show fills them from the options, and the change handlers enable,
 * hide or preset widgets to suit the chosen head, meter and method. On OK, Take reads the form
 * into a copy, CheckOnAccept may correct or refuse it, and only an accepted copy replaces
 * m_options and goes to the profile. Show and Take mirror each other, so a new option needs a line
 * in both.
 */
#include "CTestOptionsDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CBallastDlg.h"
#include "TalvexUi.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "talvex/LampSupply.h"
#include "talvex/PowerMeter.h"
#include "ui/DialogSupport.h"

namespace talvex {
namespace {

QString Number(const char* fmt, double v) { return QString::fromStdString(platform::FormatC(fmt, v)); }

// A pair of radio buttons that exclude each other (and only each other).
void RadioPair(QWidget* parent, QLayout* into, QRadioButton** a, const char* idA, const QString& textA,
               QRadioButton** b, const char* idB, const QString& textB) {
    // Qt lets all radio buttons of one parent exclude each other by default, and the ORVA box
    // holds three pairs; a group for each pair keeps them independent.
    auto* group = new QButtonGroup(parent);
    *a = new QRadioButton(textA, parent);
    *b = new QRadioButton(textB, parent);
    (*a)->setObjectName(idA);
    (*b)->setObjectName(idB);
    group->addButton(*a);
    group->addButton(*b);
    into->addWidget(*a);
    into->addWidget(*b);
}

QComboBox* Combo(QWidget* parent, const char* id, const QStringList& items, bool editable = false) {
    auto* c = new QComboBox(parent);
    c->setObjectName(id);
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

// Selects the entry of the text, adding it when the list lacks it.
void Select(QComboBox* c, const std::string& text) {
    // A stored port such as COM7 is not in the list of four, so it is appended at index 4 and
    // selected. Without this the stored choice would be lost at the next OK.
    const QString t = QString::fromStdString(text);
    int i = c->findText(t);
    if (i < 0) {
        c->addItem(t);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// The ports on offer, not a limit: Select adds a stored one that is missing.
const QStringList kPorts = {"COM1", "COM2", "COM3", "COM4"};

}  // namespace

CTestOptionsDlg::CTestOptionsDlg(const TestOptions& options, platform::Profile* profile, CLampSupply& supply,
                                 QWidget* parent)
    : QDialog(parent), m_options(options), m_pProfile(profile), m_supply(supply), m_zj(Serial::TalvexForm()) {
    setObjectName("CTestOptionsDlg");
    setWindowTitle(T("测试选项", "Test options"));
    // Set before OnMeterChange below can call ReadRange on this object.
    m_zj.m_strAppDir = g_strAppPath;
    Build();
    // Needs the widgets from Build. Show mutes the change handlers, which is why their rules are
    // then applied by direct calls.
    Show(m_options);
    // The rules of the handlers for the values shown.
    OnHeadTypeChange();
    OnMeterChange();
    // Comes after the head type rule, which may have switched to the spectral method.
    OnMethodChange();
}

// Creates each widget under a numeric object name, sorts them into six boxes and connects the
// handlers last. No values are set here; that is left to Show.
void CTestOptionsDlg::Build() {
    QStringList heads;
    for (const char* h : kHeadTypes) heads << h;
    QStringList meters;
    for (const std::string& m : MeterTypeNames()) meters << QString::fromStdString(m);

    // Test time.
    auto* time = new QGroupBox(T("测试时间", "Test time"), this);
    auto* tg = new QGridLayout(time);
    m_pInterval = NumberEdit(this, "1007");
    m_pTotal = NumberEdit(this, "1008");
    tg->addWidget(new QLabel(T("采样间隔:", "Interval:"), this), 0, 0);
    tg->addWidget(m_pInterval, 0, 1);
    auto* unitI = new QHBoxLayout;
    RadioPair(this, unitI, &m_pSeconds, "1027", T("秒", "s"), &m_pMinutes, "1028", T("分", "min"));
    tg->addLayout(unitI, 0, 2);
    tg->addWidget(new QLabel(T("测试总时间:", "Total time:"), this), 1, 0);
    tg->addWidget(m_pTotal, 1, 1);
    auto* unitT = new QHBoxLayout;
    RadioPair(this, unitT, &m_pTotalMin, "1030", T("分钟", "min"), &m_pTotalHours, "1031", T("小时", "h"));
    tg->addLayout(unitT, 1, 2);

    // Photometer.
    auto* head = new QGroupBox(T("光度计", "Photometer"), this);
    auto* hg = new QGridLayout(head);
    m_pReadHead = new QCheckBox(T("读取光度计", "Read the photometer"), this);
    m_pReadHead->setObjectName("1038");
    m_pHeadType = Combo(this, "1005", heads);
    m_pHeadPort = Combo(this, "1006", kPorts);
    m_pOldZel50 = new QCheckBox(T("ZEL-50旧温度定标", "Old ZEL-50 temperature calibration"), this);
    m_pOldZel50->setObjectName("1025");
    m_pLinkLabel = new QLabel(T("通讯方式:", "Link:"), this);
    auto* link = new QHBoxLayout;
    RadioPair(this, link, &m_pRs232, "1029", "RS232", &m_pUsb, "1041", "USB");
    // Belongs to the photometer but is laid out below all the boxes, where a long text has the
    // full width to wrap in. OnHeadTypeChange fills and clears it.
    m_pNote = new QLabel(this);
    m_pNote->setObjectName("1061");
    m_pNote->setWordWrap(true);
    hg->addWidget(m_pReadHead, 0, 0, 1, 2);
    hg->addWidget(new QLabel(T("类型:", "Type:"), this), 1, 0);
    hg->addWidget(m_pHeadType, 1, 1);
    hg->addWidget(new QLabel(T("串口:", "Port:"), this), 2, 0);
    hg->addWidget(m_pHeadPort, 2, 1);
    hg->addWidget(m_pOldZel50, 3, 0, 1, 2);
    hg->addWidget(m_pLinkLabel, 4, 0);
    hg->addLayout(link, 4, 1);

    // The ORVA heads.
    auto* orva = new QGroupBox("ORVA", this);
    auto* og = new QGridLayout(orva);
    auto* method = new QHBoxLayout;
    RadioPair(this, method, &m_pIntegrating, "1047", T("积分法", "Integrating"), &m_pSpectral, "1048",
              T("分光法", "Spectral"));
    auto* integ = new QHBoxLayout;
    RadioPair(this, integ, &m_pAuto, "1049", T("自动积分", "Automatic"), &m_pFixed, "1050", T("固定积分", "Fixed"));
    auto* sens = new QHBoxLayout;
    RadioPair(this, sens, &m_pHigh, "1055", T("高灵敏度", "High sensitivity"), &m_pLow, "1056",
              T("低灵敏度", "Low sensitivity"));
    m_pFixedTime = NumberEdit(this, "1051");
    // The position in this list is the stored value, 0 for Auto and 1 to 4 for the ranges, so the
    // order must not change.
    m_pPhRange = Combo(this, "1059", {"Auto", "01", "02", "03", "04"});
    m_pAverage = NumberEdit(this, "1062");
    m_pLmK = NumberEdit(this, "1052");
    og->addLayout(method, 0, 0, 1, 2);
    og->addWidget(new QLabel(T("量程:", "Range:"), this), 1, 0);
    og->addWidget(m_pPhRange, 1, 1);
    og->addLayout(integ, 2, 0, 1, 2);
    og->addWidget(new QLabel(T("积分时间(ms):", "Integration time (ms):"), this), 3, 0);
    og->addWidget(m_pFixedTime, 3, 1);
    og->addLayout(sens, 4, 0, 1, 2);
    og->addWidget(new QLabel(T("平均次数:", "Average count:"), this), 5, 0);
    og->addWidget(m_pAverage, 5, 1);
    og->addWidget(new QLabel(T("自吸收/修正系数:", "Self-absorption / correction factor:"), this), 6, 0);
    og->addWidget(m_pLmK, 6, 1);

    // Power meter.
    auto* meter = new QGroupBox(T("功率计", "Power meter"), this);
    auto* mg = new QGridLayout(meter);
    m_pReadMeter = new QCheckBox(T("读取功率计", "Read the power meter"), this);
    m_pReadMeter->setObjectName("1043");
    m_pMeterType = Combo(this, "1035", meters);
    m_pMeterPort = Combo(this, "1036", kPorts);
    // Editable, so the one entry is only a suggestion and another address can be typed.
    m_pAddress = Combo(this, "1011", {"09"}, true);
    m_pLampOn = new QPushButton(T("点灯", "Lamp on"), this);
    m_pLampOn->setObjectName("1039");
    mg->addWidget(m_pReadMeter, 0, 0, 1, 2);
    mg->addWidget(new QLabel(T("类型:", "Type:"), this), 1, 0);
    mg->addWidget(m_pMeterType, 1, 1);
    mg->addWidget(new QLabel(T("串口:", "Port:"), this), 2, 0);
    mg->addWidget(m_pMeterPort, 2, 1);
    mg->addWidget(new QLabel(T("地址:", "Address:"), this), 3, 0);
    mg->addWidget(m_pAddress, 3, 1);
    mg->addWidget(m_pLampOn, 4, 1);
    mg->setRowStretch(5, 1);

    // ZJ supply.
    auto* zj = new QGroupBox(T("ZJ电源", "ZJ supply"), this);
    auto* zg = new QGridLayout(zj);
    m_pZjCheck = new QCheckBox(T("ZJ电源点灯", "The ZJ supply switches the lamp on"), this);
    m_pZjCheck->setObjectName("1032");
    auto* reg = new QHBoxLayout;
    RadioPair(this, reg, &m_pConstU, "1034", T("稳压", "Constant voltage"), &m_pConstI, "1037",
              T("稳流", "Constant current"));
    m_pVoltage = NumberEdit(this, "1000");
    m_pCurrent = NumberEdit(this, "1001");
    zg->addWidget(m_pZjCheck, 0, 0, 1, 3);
    zg->addLayout(reg, 1, 0, 1, 3);
    zg->addWidget(new QLabel(T("电压(V):", "Voltage (V):"), this), 2, 0);
    zg->addWidget(m_pVoltage, 2, 1);
    // The buttons pass their step to the handler, which works on the text in the field beside
    // them.
    zg->addWidget(SpinButtons(this, "1091", [this](int d) { OnSpinVoltage(d); }), 2, 2);
    zg->addWidget(new QLabel(T("电流(A):", "Current (A):"), this), 3, 0);
    zg->addWidget(m_pCurrent, 3, 1);
    zg->addWidget(SpinButtons(this, "1189", [this](int d) { OnSpinCurrent(d); }), 3, 2);

    // Lamp-on check.
    auto* on = new QGroupBox(T("点灯检测", "Lamp-on check"), this);
    auto* ng = new QGridLayout(on);
    // The index is what Take stores: 0 judges by power, 1 by flux.
    m_pOnType = Combo(this, "1054", {T("功率法", "By power"), T("光通法", "By flux")});
    m_pPowerOver = NumberEdit(this, "1016");
    m_pFluxOver = NumberEdit(this, "1053");
    ng->addWidget(new QLabel(T("判定方法:", "Judged:"), this), 0, 0);
    ng->addWidget(m_pOnType, 0, 1);
    ng->addWidget(new QLabel(T("功率阈值(W):", "Power threshold (W):"), this), 1, 0);
    ng->addWidget(m_pPowerOver, 1, 1);
    ng->addWidget(new QLabel(T("光通阈值(lm):", "Flux threshold (lm):"), this), 2, 0);
    ng->addWidget(m_pFluxOver, 2, 1);

    auto* grid = new QGridLayout;
    grid->addWidget(time, 0, 0);
    grid->addWidget(head, 1, 0);
    // Spans two rows, level with the ZJ and lamp-on boxes in the right column; the power meter box
    // likewise spans the time and photometer rows.
    grid->addWidget(orva, 2, 0, 2, 1);
    grid->addWidget(meter, 0, 1, 2, 1);
    grid->addWidget(zj, 2, 1);
    grid->addWidget(on, 3, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(m_pNote);
    box->addWidget(OkCancelButtons(this));

    // Wraps a handler so that it does nothing while Show is filling the form. Otherwise selecting
    // the head type would run its rule on a half-filled form, and values set by the rule would mix
    // with those still to come.
    const auto changed = [this](auto handler) {
        return [this, handler] {
            if (!m_bShowing) (this->*handler)();
        };
    };
    // This signal also comes when code changes the selection, so the wrapper is needed here;
    // clicked, used for the check box and radio buttons, comes from the user's clicks and not from
    // setChecked.
    connect(m_pHeadType, &QComboBox::currentIndexChanged, this, changed(&CTestOptionsDlg::OnHeadTypeChange));
    connect(m_pMeterType, &QComboBox::currentIndexChanged, this, changed(&CTestOptionsDlg::OnMeterChange));
    connect(m_pReadMeter, &QCheckBox::clicked, this, changed(&CTestOptionsDlg::OnMeterChange));
    // All four buttons matter: the first pair decides which group of fields is usable, the second
    // whether the fixed time is.
    for (QRadioButton* r : {m_pIntegrating, m_pSpectral, m_pAuto, m_pFixed})
        connect(r, &QRadioButton::clicked, this, changed(&CTestOptionsDlg::OnMethodChange));
    connect(m_pLampOn, &QPushButton::clicked, this, &CTestOptionsDlg::OnLampOn);
}

// Also called from accept to show corrected values, so it must set each widget whatever its
// earlier state. Flags count as set when they are not zero.
void CTestOptionsDlg::Show(const TestOptions& o) {
    // Mutes the handlers until the last field is filled.
    m_bShowing = true;
    m_pInterval->setText(QString::number(o.m_nInterval));
    (o.m_nTypeInterval ? m_pMinutes : m_pSeconds)->setChecked(true);
    m_pTotal->setText(QString::number(o.m_nTotal));
    (o.m_nTypeTotal ? m_pTotalHours : m_pTotalMin)->setChecked(true);
    Select(m_pHeadType, o.m_strLmType);
    Select(m_pHeadPort, o.m_strLmCom);
    m_pReadHead->setChecked(o.m_bFluxCheck != 0);
    m_pOldZel50->setChecked(o.m_bOldZel50 != 0);
    (o.m_nCommType ? m_pUsb : m_pRs232)->setChecked(true);
    m_pReadMeter->setChecked(o.m_bPowerCheck != 0);
    Select(m_pMeterType, o.m_strPowerType);
    Select(m_pMeterPort, o.m_strPowerCom);
    // Puts the address in the edit line without adding it to the list.
    m_pAddress->setEditText(QString::fromStdString(o.m_strPowerAd));
    m_pZjCheck->setChecked(o.m_bZjCheck != 0);
    (o.m_nSeleUI ? m_pConstI : m_pConstU)->setChecked(true);
    // The field holds three decimals and Take reads the field, so a finer stored value is rounded
    // once the user presses OK: 1.23456 becomes 1.235.
    m_pVoltage->setText(Number("%.3f", o.m_fSetVol));
    m_pCurrent->setText(Number("%.3f", o.m_fSetCurr));
    m_pPowerOver->setText(Number("%.1f", o.m_fPowerOver));
    m_pFluxOver->setText(orva::FormatG(o.m_fFluxOver));
    // A stored value other than 1 shows as the power method.
    m_pOnType->setCurrentIndex(o.m_nOnType == 1 ? 1 : 0);
    (o.m_nOrvaMethod ? m_pSpectral : m_pIntegrating)->setChecked(true);
    (o.m_nIntType ? m_pFixed : m_pAuto)->setChecked(true);
    m_pFixedTime->setText(orva::FormatG(o.m_fIntTime));
    (o.m_nBinType ? m_pLow : m_pHigh)->setChecked(true);
    // A stored range outside 0 to 4 falls back to Auto; passed on as it is, it could leave the
    // list with nothing selected.
    m_pPhRange->setCurrentIndex(o.m_nPhRange >= 0 && o.m_nPhRange <= 4 ? o.m_nPhRange : 0);
    m_pLmK->setText(orva::FormatG(o.m_fLmK));
    m_pAverage->setText(QString::number(o.m_nAvgNum));
    m_bShowing = false;
}

// Shows the link choice only for the two head types that have one, and presets the form for the
// ORVA-1200.
void CTestOptionsDlg::OnHeadTypeChange() {
    const QString type = m_pHeadType->currentText();
    const bool link = type == "LUMO-2000F" || type == "ORVA-2000";
    for (QWidget* w : {static_cast<QWidget*>(m_pLinkLabel), static_cast<QWidget*>(m_pRs232),
                       static_cast<QWidget*>(m_pUsb)})
        w->setVisible(link);
    if (type == "ORVA-1200") {
        m_pSpectral->setChecked(true);
        // Index 0 is Auto. The range list is about to be disabled, so it is left on a neutral
        // entry.
        m_pPhRange->setCurrentIndex(0);
        // The note exists in the Chinese interface only.
        m_pNote->setText(g_bEnglish ? QString()
                                    : QString::fromUtf8("注意: 对于ORVA-1200只能选择分光法及高灵敏度测试,"
                                                        "必须确保Orvalux软件运行着!"));
        // setChecked does not raise clicked, so the method rule has to be called by hand to update
        // the enabled fields.
        OnMethodChange();
    } else {
        // Only the note is undone: the spectral method chosen for an ORVA-1200 stays selected when
        // the user moves to another type.
        m_pNote->clear();
    }
}

// Derives everything from the check box and the meter type, so it can run at any time and in any
// earlier state. With the meter switched off, neither the ZJ fields nor the lamp button are
// available, whatever type is selected.
void CTestOptionsDlg::OnMeterChange() {
    const bool read = m_pReadMeter->isChecked();
    const std::string type = m_pMeterType->currentText().toStdString();
    const bool zj = read && IsZjType(type);
    for (QWidget* w : {static_cast<QWidget*>(m_pMeterType), static_cast<QWidget*>(m_pMeterPort),
                       static_cast<QWidget*>(m_pAddress)})
        w->setEnabled(read);
    // Read again each time a ZJ type is in force, including when the dialog opens.
    if (zj) m_zj.ReadRange();
    // Unticked and not just disabled, because Take reads the tick of a disabled box too. Going
    // back to a ZJ type does not tick it again.
    if (!zj) m_pZjCheck->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(m_pZjCheck), static_cast<QWidget*>(m_pConstU),
                       static_cast<QWidget*>(m_pConstI), static_cast<QWidget*>(m_pVoltage),
                       static_cast<QWidget*>(m_pCurrent)})
        w->setEnabled(zj);
    const bool ballast = read && type == kBallastType;
    m_pLampOn->setVisible(ballast);
    // The supply's settings are read as soon as the ballast type is in force; OnLampOn reads them
    // again before it opens its own dialog.
    if (ballast) {
        m_supply.ReadLimitSet(g_strAppPath);
        m_supply.ReadBTsta();
        m_supply.ReadGBsta();
    }
}

// The range list serves the integrating method; sensitivity, averaging and the integration time
// serve the spectral one. Fields are disabled but keep their values, so switching back and forth
// loses nothing.
void CTestOptionsDlg::OnMethodChange() {
    const bool spectral = m_pSpectral->isChecked();
    m_pPhRange->setEnabled(!spectral);
    for (QWidget* w : {static_cast<QWidget*>(m_pAuto), static_cast<QWidget*>(m_pFixed),
                       static_cast<QWidget*>(m_pHigh), static_cast<QWidget*>(m_pLow),
                       static_cast<QWidget*>(m_pAverage)})
        w->setEnabled(spectral);
    // Needs both choices: with automatic integration the time stays disabled even under the
    // spectral method.
    m_pFixedTime->setEnabled(spectral && m_pFixed->isChecked());
}

void CTestOptionsDlg::OnSpinVoltage(int delta) {
    float v = 0;
    // A text that does not read as a number ends the step here, with the field and m_zj left
    // alone.
    if (!orva::TakeFloat(m_pVoltage, g_bEnglish, &v)) return;
    // The typed value goes in first, so the step starts from what the user sees and not from the
    // last spin. SpinVoltage changes it in place, and the result goes back to the field.
    m_zj.m_fVoltage = v;
    m_zj.SpinVoltage(delta);
    m_pVoltage->setText(Number("%.3f", m_zj.m_fVoltage));
}

void CTestOptionsDlg::OnSpinCurrent(int delta) {
    float v = 0;
    if (!orva::TakeFloat(m_pCurrent, g_bEnglish, &v)) return;
    // The same round trip as for the voltage, through the current's own member and step.
    m_zj.m_fCurrent = v;
    m_zj.SpinCurrent(delta);
    m_pCurrent->setText(Number("%.3f", m_zj.m_fCurrent));
}

void CTestOptionsDlg::OnLampOn() {
    m_supply.ReadLimitSet(g_strAppPath);
    m_supply.ReadBTsta();
    m_supply.ReadGBsta();
    // Uses the port now selected in the form, even if the user has not pressed OK yet.
    m_supply.m_strPort = m_pMeterPort->currentText().toStdString();
    CBallastDlg dlg(m_supply, m_pProfile, this);
    // Modal: the options form waits until the ballast dialog is closed.
    dlg.exec();
}

// Reads the numbers first and stops at the first bad one, with o then partly filled; callers must
// therefore pass a copy they can throw away. The choices after the numbers cannot fail.
bool CTestOptionsDlg::Take(TestOptions& o) {
    // In the order of the form: the first bad field is the one shown.
    if (!TakeInt(m_pInterval, 1, 60, &o.m_nInterval)) return false;
    // The limits apply to the bare number in whichever unit is chosen, so 1000 may stand for
    // minutes or hours.
    if (!TakeInt(m_pTotal, 1, 1000, &o.m_nTotal)) return false;
    // No limits are given for voltage and current here; the later check receives the ZJ object
    // together with the edited options.
    if (!orva::TakeFloat(m_pVoltage, g_bEnglish, &o.m_fSetVol)) return false;
    if (!orva::TakeFloat(m_pCurrent, g_bEnglish, &o.m_fSetCurr)) return false;
    if (!orva::TakeFloat(m_pPowerOver, 0.0, 1000000.0, g_bEnglish, &o.m_fPowerOver)) return false;
    if (!orva::TakeFloat(m_pFluxOver, 0.0, 1000.0, g_bEnglish, &o.m_fFluxOver)) return false;
    if (!orva::TakeFloat(m_pFixedTime, 0.1, 60000.0, g_bEnglish, &o.m_fIntTime)) return false;
    // The lower limit is above zero, so a factor of 0 is refused.
    if (!orva::TakeFloat(m_pLmK, 0.0001, 10000.0, g_bEnglish, &o.m_fLmK)) return false;
    if (!TakeInt(m_pAverage, 1, 20, &o.m_nAvgNum)) return false;
    // Each pair becomes 0 or 1 by its second button, the reverse of the choice in Show; swapping
    // one side alone would flip the setting at every OK.
    o.m_nTypeInterval = m_pMinutes->isChecked() ? 1 : 0;
    o.m_nTypeTotal = m_pTotalHours->isChecked() ? 1 : 0;
    o.m_strLmType = m_pHeadType->currentText().toStdString();
    o.m_strLmCom = m_pHeadPort->currentText().toStdString();
    o.m_bFluxCheck = m_pReadHead->isChecked() ? 1 : 0;
    o.m_bOldZel50 = m_pOldZel50->isChecked() ? 1 : 0;
    o.m_nCommType = m_pUsb->isChecked() ? 1 : 0;
    o.m_bPowerCheck = m_pReadMeter->isChecked() ? 1 : 0;
    o.m_strPowerType = m_pMeterType->currentText().toStdString();
    o.m_strPowerCom = m_pMeterPort->currentText().toStdString();
    // For an editable list this is the text in the edit line, typed or picked.
    o.m_strPowerAd = m_pAddress->currentText().toStdString();
    o.m_bZjCheck = m_pZjCheck->isChecked() ? 1 : 0;
    o.m_nSeleUI = m_pConstI->isChecked() ? 1 : 0;
    o.m_nOnType = m_pOnType->currentIndex();
    o.m_nOrvaMethod = m_pSpectral->isChecked() ? 1 : 0;
    o.m_nIntType = m_pFixed->isChecked() ? 1 : 0;
    o.m_nBinType = m_pLow->isChecked() ? 1 : 0;
    o.m_nPhRange = m_pPhRange->currentIndex();
    return true;
}

// Reaches the base class only when all checks pass; each earlier return leaves the dialog open for
// the user to go on.
void CTestOptionsDlg::accept() {
    // Starts from the current options, so members the form does not show keep their values.
    TestOptions edited = m_options;
    if (!Take(edited)) return;
    // Follows the form as soon as it reads correctly, whatever the check below decides.
    m_supply.m_strPort = edited.m_strPowerCom;
    // May change edited as well as judge it, which is why the form is filled again before the
    // result is looked at.
    const int ok = CheckOnAccept(edited, m_zj);
    // What the checks corrected shows in the fields.
    Show(edited);
    // After a refusal the form shows the corrected values while m_options still holds the old
    // ones.
    if (!ok) return;
    m_options = edited;
    // Without a profile the accepted options live on only in m_options.
    if (m_pProfile) m_options.Save(*m_pProfile);
    QDialog::accept();
}

}  // namespace talvex
