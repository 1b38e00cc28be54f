/*
 * Lets the user set up the ballast and light, stop or reset the lamp. The fields are the working
 * copy: TakeValues moves them into m_settings, m_fVoltage and m_bTriggerOn, and the spins, the
 * lamp-on and the exit call it first. Lighting is a chain of steps, each started when the one
 * before it ends: CheckFrequency sends the trigger setting, a pause follows, and LightLamp checks
 * the limits and opens the warm-up dialog. The outcome is left in g_bBallastLampOn.
 */
#include "CBallastDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CBallastWarmupDlg.h"
#include "TalvexUi.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "talvex/Clock.h"
#include "ui/DialogSupport.h"

namespace talvex {
namespace {

QString Number(const char* fmt, double v) { return QString::fromStdString(platform::FormatC(fmt, v)); }

// One step of a spin: a negative change raises the value, a positive one
// lowers it; the value stays within [lo, hi].
float Step(float v, int delta, float lo, float hi) {
    v -= float(delta);
    // A typed value outside the range is pulled back on the first press: with bounds 200 and 600,
    // 700 and a change of -1 give 701, then 600.
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

}  // namespace

CBallastDlg::CBallastDlg(CLampSupply& supply, platform::Profile* profile, QWidget* parent)
    : CommandDialog(parent), m_supply(supply), m_pProfile(profile) {
    setObjectName("CBallastDlg");
    setWindowTitle(T("BT2401点灯控制", "BT2401 lamp control"));
    // Without a profile the settings keep their initial values.
    if (m_pProfile) m_settings.Load(*m_pProfile);

    m_pLamp = new QComboBox(this);
    m_pLamp->setObjectName("1065");
    m_pPower = new QComboBox(this);
    m_pPower->setObjectName("1060");
    m_pRated = NumberEdit(this, "1062");
    // The rated current comes from the lamp table, so it is shown but not edited.
    m_pRated->setReadOnly(true);
    m_pCurrent = NumberEdit(this, "1000");
    m_pVoltage = NumberEdit(this, "1001");
    m_pFrequency = NumberEdit(this, "1003");
    // Rows: label, field, spin id and handler, unit.
    const struct {
        const char *zh, *en;
        QWidget* field;
        const char* spin;
        void (CBallastDlg::*onSpin)(int);
        const char* unit;
    } rows[] = {
        {"灯管类型:", "Lamp type:", m_pLamp, nullptr, nullptr, ""},
        {"额定功率:", "Rated power:", m_pPower, nullptr, nullptr, "W"},
        {"额定电流:", "Rated current:", m_pRated, nullptr, nullptr, "A"},
        {"灯管电流:", "Lamp current:", m_pCurrent, "1189", &CBallastDlg::OnSpinCurrent, "mA"},
        {"开路电压:", "Open-circuit voltage:", m_pVoltage, "1091", &CBallastDlg::OnSpinVoltage, "V"},
        {"频率:", "Frequency:", m_pFrequency, "1011", &CBallastDlg::OnSpinFrequency, "kHz"},
    };
    auto* grid = new QGridLayout;
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(T(row.zh, row.en), this), r, 0);
        grid->addWidget(row.field, r, 1);
        if (row.spin) {
            // The member pointer is copied because the lambda outlives the local rows array.
            auto handler = row.onSpin;
            grid->addWidget(SpinButtons(this, row.spin, [this, handler](int d) { (this->*handler)(d); }), r, 2);
        }
        grid->addWidget(new QLabel(row.unit, this), r, 3);
        ++r;
    }
    auto* trigger = new QGroupBox(T("辅助触发", "Auxiliary trigger"), this);
    auto* tl = new QHBoxLayout(trigger);
    m_pTriggerOn = new QRadioButton("ON", trigger);
    m_pTriggerOff = new QRadioButton("OFF", trigger);
    m_pTriggerOn->setObjectName("1027");
    m_pTriggerOff->setObjectName("1028");
    tl->addWidget(m_pTriggerOn);
    tl->addWidget(m_pTriggerOff);
    // After the loop r is the first free row; the group spans all four columns.
    grid->addWidget(trigger, r, 0, 1, 4);

    static const Button<CBallastDlg> kButtons[] = {
        {"1013", "点灯", "Lamp on", &CBallastDlg::OnLampOn}, {"1016", "停止", "Stop", &CBallastDlg::OnStop},
        {"1020", "复位", "Reset", &CBallastDlg::OnReset},    {"1", "确定", "OK", &CBallastDlg::accept},
        {"2", "退出", "Exit", &CBallastDlg::reject},
    };
    auto* row = new QGridLayout;
    const QList<QWidget*> buttons = AddButtons(this, row, kButtons, 5);
    // Nothing that reaches the ballast or closes the dialog while a command runs.
    m_runner.SetControls(buttons + QList<QWidget*>{m_pLamp, m_pPower, m_pCurrent, m_pVoltage, m_pFrequency,
                                                   m_pTriggerOn, m_pTriggerOff});
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(row);

    // Opening: the remembered type and power held within the tables, the
    // entry's current, 600 V and the trigger off.
    m_bFilling = true;
    for (const LampType& t : m_supply.m_types) m_pLamp->addItem(QString::fromStdString(t.name));
    m_pLamp->setCurrentIndex(m_pLamp->count() ? HoldIndex(m_settings.m_iLamp, m_pLamp->count()) : -1);
    // This reads the current lamp type, so it must follow the choice of type above and precede the
    // choice of power below.
    FillPowers();
    if (m_pPower->count()) m_pPower->setCurrentIndex(HoldIndex(m_settings.m_iPower, m_pPower->count()));
    m_bFilling = false;
    // Called by hand because no signal is connected yet. When an entry is found, its current
    // replaces the remembered one.
    ShowEntry();
    m_fVoltage = kOpenVoltage;
    m_pVoltage->setText(orva::FormatG(m_fVoltage));
    m_pFrequency->setText(orva::FormatG(m_settings.m_fFreq));
    m_pTriggerOff->setChecked(true);
    // Connected only after the first fill. The flag is still needed for later refills, which
    // change the power list while its signal is live.
    connect(m_pLamp, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling) OnLampTypeChange();
    });
    connect(m_pPower, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling) OnPowerChange();
    });
}

void CBallastDlg::FillPowers() {
    m_pPower->clear();
    const int t = m_pLamp->currentIndex();
    if (t < 0 || t >= int(m_supply.m_types.size())) return;
    // Items are added in table order, so the index in the box is also the index of the entry.
    for (const LampEntry& e : m_supply.m_types[size_t(t)].entries) m_pPower->addItem(Number("%.0f", e.power));
}

// The chosen entry's rated current and, from it, the lamp current.
void CBallastDlg::ShowEntry() {
    // An empty box reports -1; it is stored as 0 so that the settings never hold a negative index.
    m_settings.m_iLamp = m_pLamp->currentIndex() < 0 ? 0 : m_pLamp->currentIndex();
    m_settings.m_iPower = m_pPower->currentIndex() < 0 ? 0 : m_pPower->currentIndex();
    const LampEntry* e = ChosenEntry(m_supply, m_settings);
    // Without an entry the rated current is blank and the lamp current keeps its last value.
    if (!e) {
        m_pRated->clear();
        m_pCurrent->setText(orva::FormatG(m_settings.m_fCurr));
        return;
    }
    m_pRated->setText(Number("%.3f", e->current));
    // The table holds amperes and the lamp current is in milliamperes: 0.265 becomes 265.
    m_settings.m_fCurr = e->current * 1000.0f;
    m_pCurrent->setText(orva::FormatG(m_settings.m_fCurr));
}

void CBallastDlg::OnLampTypeChange() {
    // Clearing and refilling the list changes its index several times. The flag mutes those
    // signals, so ShowEntry runs once, on the finished list.
    m_bFilling = true;
    FillPowers();
    if (m_pPower->count()) m_pPower->setCurrentIndex(0);
    m_bFilling = false;
    ShowEntry();
}

void CBallastDlg::OnPowerChange() { ShowEntry(); }

bool CBallastDlg::TakeValues() {
    // All three numbers are read into locals first, so a field that fails leaves the settings,
    // voltage and trigger as they were.
    float c = 0, v = 0, f = 0;
    if (!orva::TakeFloat(m_pCurrent, g_bEnglish, &c) || !orva::TakeFloat(m_pVoltage, g_bEnglish, &v) ||
        !orva::TakeFloat(m_pFrequency, g_bEnglish, &f))
        return false;
    m_settings.m_fCurr = c;
    m_fVoltage = v;
    m_settings.m_fFreq = f;
    m_settings.m_iLamp = m_pLamp->currentIndex() < 0 ? 0 : m_pLamp->currentIndex();
    m_settings.m_iPower = m_pPower->currentIndex() < 0 ? 0 : m_pPower->currentIndex();
    m_bTriggerOn = m_pTriggerOn->isChecked() ? 1 : 0;
    return true;
}

void CBallastDlg::OnSpinCurrent(int delta) {
    // Taking the fields first makes the step start from what the user has typed, not from the last
    // stored value. If a field cannot be read, nothing moves.
    if (!TakeValues()) return;
    const LampEntry* e = ChosenEntry(m_supply, m_settings);
    // The chosen lamp's own limits apply; the supply's general ones stand in when there is no
    // entry.
    const float lo = e ? e->currentMin : m_supply.m_fCurrMin, hi = e ? e->currentMax : m_supply.m_fCurrMax;
    m_settings.m_fCurr = Step(m_settings.m_fCurr, delta, lo, hi);
    m_pCurrent->setText(orva::FormatG(m_settings.m_fCurr));
}

void CBallastDlg::OnSpinVoltage(int delta) {
    if (!TakeValues()) return;
    m_fVoltage = Step(m_fVoltage, delta, m_supply.m_fVolMin, m_supply.m_fVolMax);
    m_pVoltage->setText(orva::FormatG(m_fVoltage));
}

void CBallastDlg::OnSpinFrequency(int delta) {
    if (!TakeValues()) return;
    m_settings.m_fFreq = Step(m_settings.m_fFreq, delta, m_supply.m_fFreqMin, m_supply.m_fFreqMax);
    m_pFrequency->setText(orva::FormatG(m_settings.m_fFreq));
}

void CBallastDlg::CheckFrequency(std::function<void()> onPass) {
    CLampSupply& s = m_supply;
    // Exactly 30 kHz still passes. On refusal onPass is dropped, so a lamp-on ends here.
    if (m_settings.m_fFreq > 30.0f) {
        m_pTriggerOff->setChecked(true);
        // Setting the radio button does not change the member, so both are switched.
        m_bTriggerOn = 0;
        platform::ShowMessage2(g_bEnglish, "启动时频率不能大于30kHz!", "Please check the setup frequency!");
        m_runner.Run([&s] { return s.AuxTriggerOffRetry(1); });
        return;
    }
    // Copied here so that the command, which runs off the user-interface thread, does not read a
    // member of the dialog.
    const int on = m_bTriggerOn;
    m_runner.Run([&s, on] { return on ? s.AuxTriggerOnRetry(1) : s.AuxTriggerOffRetry(1); },
                 [onPass = std::move(onPass)](int ok) {
                     // A trigger command that fails stops the chain; the callback may also be
                     // empty, as it is by default.
                     if (ok && onPass) onPass();
                 });
}

void CBallastDlg::OnLampOn() {
    // Busy is asked first, so a second press during a command neither reads the fields nor starts
    // another chain.
    if (Busy() || !TakeValues()) return;
    CheckFrequency([this] {
        // A short pause for the ballast after the trigger, then the lamp.
        m_runner.Run(
            [] {
                Pause(100);
                return 1;
            },
            [this](int) { LightLamp(); });
    });
}

void CBallastDlg::LightLamp() {
    // Looked up again here rather than passed along the chain. Each way out of this method sets
    // g_bBallastLampOn, to 1 only after a successful warm-up.
    const LampEntry* e = ChosenEntry(m_supply, m_settings);
    if (!e) {
        platform::ShowMessage2(g_bEnglish, "未找到btsta.dat文件", "Can't find the btsta.dat file",
                               platform::MsgButtons::Ok, platform::MsgIcon::Info);
        g_bBallastLampOn = 0;
        return;
    }
    // Both the lamp's rated figures and the user's frequency, voltage and current are handed over,
    // and nothing is sent to light the lamp before they pass.
    if (!m_supply.CheckLimits(e->power, e->current, m_settings.m_fFreq, m_fVoltage, m_settings.m_fCurr)) {
        g_bBallastLampOn = 0;
        return;
    }
    CBallastWarmupDlg warmup(m_supply, this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Blocks here, still handling events, until the worker has reported. The dialog closes as
    // accepted even after a failure, so Result has to be asked instead of the return value.
    warmup.exec();
    // Override cursors are stacked, so each set needs exactly one restore.
    QApplication::restoreOverrideCursor();
    if (warmup.Result() != 0) {
        g_bBallastLampOn = 0;
        // The same Chinese text in either language.
        platform::ShowMessage("通讯失败，请检查!");
    } else {
        g_bBallastLampOn = 1;
    }
}

void CBallastDlg::OnStop() {
    CLampSupply& s = m_supply;
    // Only the supply is captured, not the dialog; it has to outlive the command.
    m_runner.Run([&s] { return s.StopRetry(); });
}

void CBallastDlg::OnReset() {
    CLampSupply& s = m_supply;
    m_runner.Run([&s] { return s.ResetRetry(); },
                 [](int ok) {
                     if (ok)
                         platform::ShowMessage2(g_bEnglish, "复位成功!", "OK!");
                     else
                         platform::ShowMessage2(g_bEnglish, "复位失败!", "Fail reset!");
                 });
}

void CBallastDlg::reject() {
    // An unreadable field keeps the dialog open. Reading comes before saving, so the profile
    // receives what is on screen.
    if (Busy() || !TakeValues()) return;
    if (m_pProfile) m_settings.Save(*m_pProfile);
    QDialog::reject();
}

void CBallastDlg::accept() {
    // The fields are not read here, so a half-typed number does not prevent closing and m_settings
    // keeps the values last taken.
    if (Busy()) return;
    QDialog::accept();
}

}  // namespace talvex
