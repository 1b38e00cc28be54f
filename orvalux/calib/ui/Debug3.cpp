#include "Debug3.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "AppGlobals.h"
#include "PageForm.h"
#include "SpecEngine.h"
#include "calib/HeadService.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;
using calib::Text;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "仪器编号", "Instrument number", 0, 0},
    {Ctl::Label, "", "仪器编号:", "Number:", 0, 0},
    {Ctl::Edit, "1052", "", "", 0, 1},
    {Ctl::Button, "1051", "改写", "Write", 0, 2},
    {Ctl::Label, "", "波特率选择:", "Baud rate:", 1, 0},
    {Ctl::Combo, "1161", "", "", 1, 1},
    {Ctl::Button, "1053", "读取", "Read", 1, 2},
    {Ctl::Combo, "1160", "", "", 2, 1},
    {Ctl::Group, "", "波长校正:", "Wavelength correction:", 1, 0},
    {Ctl::ReadOnly, "1054", "", "", 0, 0},
    {Ctl::ReadOnly, "1055", "", "", 0, 1},
    {Ctl::ReadOnly, "1056", "", "", 0, 2},
    {Ctl::ReadOnly, "1057", "", "", 0, 3},
    {Ctl::Button, "1058", "改写", "Write", 1, 2},
    {Ctl::Button, "1059", "读取", "Read", 1, 3},
    {Ctl::Group, "", "制冷控制:", "Cooler:", 2, 0},
    {Ctl::Button, "1060", "开", "On", 0, 0},
    {Ctl::Button, "1061", "关", "Off", 0, 1},
    {Ctl::Group, "", "定标数据信息编辑", "Calibration file information", 0, 1, 3, 1},
    {Ctl::Label, "", "仪器编号:", "Number:", 0, 0},
    {Ctl::Edit, "1062", "", "", 0, 1},
    {Ctl::Label, "", "软件版本:", "Software version:", 1, 0},
    {Ctl::Edit, "1063", "", "", 1, 1},
    {Ctl::Label, "", "EPROM:", "EPROM:", 2, 0},
    {Ctl::Edit, "1064", "", "", 2, 1},
    {Ctl::Label, "", "Driver:", "Driver:", 3, 0},
    {Ctl::Edit, "1065", "", "", 3, 1},
    {Ctl::Button, "1213", "修改", "Apply", 4, 1},
};

// The page's own messages exist in Chinese only.
void Tell(const char* text) { platform::ShowMessage(text, platform::MsgButtons::Ok, platform::MsgIcon::Info); }

std::string FieldOf(const QWidget* page, const char* id) { return Find<QLineEdit>(page, id)->text().toStdString(); }

}  // namespace

CDebug3::CDebug3(CSpecEngine& engine, QWidget* parent)
    : CPropertyPage(Text("调试<三>", "Debug<3>"), parent), m_engine(engine) {
    setObjectName(QStringLiteral("CDebug3"));
    m_s.Load(OpenAppProfile());
    Build();
    SetField(this, "1052", QStringLiteral("0910001"));
    SetField(this, "1062", m_engine.m_strSN);
    Find<QComboBox>(this, "1161")->setCurrentIndex(5);
    std::copy(m_engine.m_dWLCoef, m_engine.m_dWLCoef + 4, m_dWLCoef);
    ShowMembers();
}

void CDebug3::Build() {
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    Find<QComboBox>(this, "1161")->addItems({"2400", "4800", "9600", "19200", "38400", "115200"});
    connect(Find<QPushButton>(this, "1051"), &QPushButton::clicked, this, &CDebug3::OnWriteNumber);
    connect(Find<QPushButton>(this, "1053"), &QPushButton::clicked, this, &CDebug3::OnReadNumber);
    connect(Find<QPushButton>(this, "1060"), &QPushButton::clicked, this, [this] { OnCooler(1); });
    connect(Find<QPushButton>(this, "1061"), &QPushButton::clicked, this, [this] { OnCooler(0); });
    connect(Find<QPushButton>(this, "1213"), &QPushButton::clicked, this, &CDebug3::OnApplyInfo);
    // Writing or reading the coefficients in the head is no command of the head: 1058 and 1059 do nothing.

    // Fields wide enough for what they show: a coefficient in full ("%.15g")
    // and the calibration file's version texts.
    auto widen = [this](const char* id, const QString& sample) {
        QLineEdit* e = Find<QLineEdit>(this, id);
        e->setMinimumWidth(std::max(e->minimumWidth(), e->fontMetrics().horizontalAdvance(sample) + 12));
    };
    for (const char* id : {"1054", "1055", "1056", "1057"}) widen(id, QStringLiteral("-0.000123456789012345"));
    for (const char* id : {"1062", "1063", "1064", "1065"}) widen(id, QStringLiteral("ORVA2000_vis USB DRIVER V3.00"));
}

void CDebug3::ShowMembers() {
    const char* const ids[4] = {"1054", "1055", "1056", "1057"};
    for (int i = 0; i < 4; ++i) SetField(this, ids[i], platform::FormatC("%.15g", m_dWLCoef[i]));
    SetField(this, "1063", m_s.m_strInfoVer);
    SetField(this, "1064", m_s.m_strInfoEprom);
    SetField(this, "1065", m_s.m_strInfoDriver);
}

void CDebug3::OnSetActive() {
    std::copy(m_engine.m_dWLCoef, m_engine.m_dWLCoef + 4, m_dWLCoef);
    ShowMembers();
}

void CDebug3::OnWriteNumber() {
    const std::string text = FieldOf(this, "1052");
    const int rate = calib::BaudRateOfIndex(Find<QComboBox>(this, "1161")->currentIndex());
    // The head keeps exactly seven characters before its baud code.
    if (!calib::IsInstrumentNumber(text)) {
        platform::ShowMessage2(g_bEnglish, "仪器编号须为7个字符(字母、数字或符号)!",
                               "The instrument number must be 7 characters (letters, digits or signs)!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return;
    }
    const int ok = m_engine.Head().WriteSN(text, rate);
    platform::ShowMessage(text);
    if (ok) {
        m_engine.m_iBaudRate = rate;
        Tell("序列号修改成功!  ");
    } else {
        Tell("序列号修改失败!  ");
    }
}

void CDebug3::OnReadNumber() {
    char record[8] = {};
    const int ok = m_engine.Head().ReadSNRecord(record);
    const std::string text = ok ? calib::InstrumentNumberOf(record) : std::string();
    SetField(this, "1052", text);
    platform::ShowMessage(text);
    if (ok) {
        Find<QComboBox>(this, "1160")->insertItem(0, QString::fromStdString(text));
        Tell("序列号读取成功!  ");
    } else {
        Tell("序列号读取失败!  ");
    }
    ShowMembers();
}

void CDebug3::OnCooler(int on) {
    const int ok = m_engine.Head().SetCool(on);
    if (on)
        Tell(ok ? "制冷已打开!  " : "制冷开失败!  ");
    else
        Tell(ok ? "制冷已关闭!  " : "制冷关失败!  ");
}

void CDebug3::OnApplyInfo() {
    m_s.m_strInfoVer = FieldOf(this, "1063");
    m_s.m_strInfoEprom = FieldOf(this, "1064");
    m_s.m_strInfoDriver = FieldOf(this, "1065");
    m_engine.m_strSN = FieldOf(this, "1062");
    m_engine.m_strVer = m_s.m_strInfoVer;
    m_engine.m_strEprom = m_s.m_strInfoEprom;
    m_engine.m_strDriver = m_s.m_strInfoDriver;
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
}
