/*
 * Edits the settings of a thermostatic fixture and sends it commands: control on, control off and
 * read temperature. Each command first takes the controls into m_v through ReadControls, then
 * hands copies of the values to RunCommand, which does the device work on a worker and reports
 * back on the user-interface thread. The command buttons are usable only while the fixture is
 * marked as fitted.
 */
#include "setup/Setup5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "AppGlobals.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
const char* const kButtons[] = {"1019", "1020", "1268"};
}

CSetup5::CSetup5(QWidget* parent) : CSetupPage(UiText("温控夹具", "Fixture"), parent) {
    setObjectName(QStringLiteral("235"));
    auto* grid = new QGridLayout(this);
    using K = Kind;
    Build(grid, {
        {K::Check, "1267", "配有LED恒温夹具(&T)", "LED &thermostatic fixture fitted", 0, 0, 4},
        {K::Label, nullptr, "设定温度(℃):", "Set point (°C):", 1, 0},
        {K::Edit, "1269", nullptr, nullptr, 1, 1, 3},
        {K::Label, nullptr, "串口:", "Port:", 2, 0},
        {K::Combo, "1277", nullptr, nullptr, 2, 1, 3},
        {K::Label, nullptr, "类型:", "Type:", 3, 0},
        {K::ComboList, "1008", nullptr, nullptr, 3, 1, 3},
        {K::Label, nullptr, "当前温度(℃):", "Temperature (°C):", 4, 0},
        {K::ReadOnly, "1163", nullptr, nullptr, 4, 1, 3},
        {K::Button, "1019", "开温控", "Control on", 5, 1},
        {K::Button, "1020", "关温控", "Control off", 5, 2},
        {K::Button, "1268", "读取温度", "Read temperature", 5, 3},
    });
    grid->setRowStretch(6, 1);
    for (int c = 1; c <= 3; ++c) grid->setColumnStretch(c, 1);
    for (int i = 1; i <= 8; ++i) W<QComboBox>("1277")->addItem(QStringLiteral("COM%1").arg(i));
    // The position in this list is the stored type: 0 for the standard model, 1 for the high-power
    // one. Reordering the entries would change the meaning of saved settings.
    W<QComboBox>("1008")->addItem(UiText("MX-100 常规", "MX-100 standard"));
    W<QComboBox>("1008")->addItem(UiText("MX-100 大功率型", "MX-100 high power"));
    QList<QWidget*> locked;
    for (const char* id : kButtons) locked << W<QWidget>(id);
    locked << W<QWidget>("1267") << W<QWidget>("1277") << W<QWidget>("1008");
    Runner().SetControls(locked);

    connect(W<QCheckBox>("1267"), &QCheckBox::clicked, this, &CSetup5::OnFitted);
    connect(W<QPushButton>("1019"), &QPushButton::clicked, this, &CSetup5::OnControlOn);
    connect(W<QPushButton>("1020"), &QPushButton::clicked, this, &CSetup5::OnControlOff);
    connect(W<QPushButton>("1268"), &QPushButton::clicked, this, &CSetup5::OnReadTemp);
}

void CSetup5::InitDialog() {
    W<QCheckBox>("1267")->setChecked(m_v.have != 0);
    W<QLineEdit>("1269")->setText(orva::FormatG(m_v.setTemp));
    W<QComboBox>("1277")->setCurrentText(QString::fromStdString(m_v.com));
    auto* type = W<QComboBox>("1008");
    // A stored type outside the list selects nothing: with two entries, 2 or -1 gives index -1.
    // ReadControls then keeps the stored number until the user picks an entry.
    type->setCurrentIndex(m_v.type >= 0 && m_v.type < type->count() ? m_v.type : -1);
    // setChecked does not emit clicked, so the buttons have to be brought in line by hand here.
    OnFitted();
}

bool CSetup5::ReadControls() {
    // Everything is gathered in a copy and assigned at the end, so a set point that cannot be
    // parsed leaves m_v unchanged. The callers stop on false, before a command starts.
    SetupFixtureValues v = m_v;
    v.have = W<QCheckBox>("1267")->isChecked() ? 1 : 0;
    if (!orva::TakeFloat(W<QLineEdit>("1269"), g_bEnglish, &v.setTemp)) return false;
    v.com = W<QComboBox>("1277")->currentText().trimmed().toStdString();
    if (W<QComboBox>("1008")->currentIndex() >= 0) v.type = W<QComboBox>("1008")->currentIndex();
    m_v = v;
    return true;
}

void CSetup5::OnFitted() {
    const bool on = W<QCheckBox>("1267")->isChecked();
    for (const char* id : kButtons) Enable(id, on);
}

void CSetup5::OnControlOn() {
    if (!ReadControls()) return;
    // The worker gets its own copies of the settings and of the language flag, so it reads neither
    // m_v nor the global while the user interface goes on running.
    const SetupFixtureValues v = m_v;
    const int english = g_bEnglish;
    RunCommand([v, english] { return FixtureControlOn(v.type, v.com, v.setTemp, english); });
}

void CSetup5::OnControlOff() {
    if (!ReadControls()) return;
    const SetupFixtureValues v = m_v;
    const int english = g_bEnglish;
    RunCommand([v, english] { return FixtureControlOff(v.type, v.com, english); });
}

void CSetup5::OnReadTemp() {
    if (!ReadControls()) return;
    const SetupFixtureValues v = m_v;
    const int english = g_bEnglish;
    // The worker writes the reading; the page shows it once the worker is done.
    auto temperature = std::make_shared<float>(0.0f);
    RunCommand([v, english, temperature] { return FixtureReadTemp(v.type, v.com, temperature.get(), english); },
               [this, temperature](const SetupReply& r) {
                   // The follow-up runs after a failure too; the test keeps the earlier reading on
                   // display instead of the initial 0.00.
                   if (!r.failed)
                       W<QLineEdit>("1163")->setText(QString::fromStdString(platform::FormatC("%.2f", *temperature)));
               });
}
