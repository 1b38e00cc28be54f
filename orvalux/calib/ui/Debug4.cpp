#include "Debug4.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <climits>

#include "AppGlobals.h"
#include "PageForm.h"
#include "SpecEngine.h"
#include "calib/RangeRatios.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "光度计", "Photometer", 0, 0, 2, 1},
    {Ctl::Label, "", "请选择档位:", "Range:", 0, 0},
    {Ctl::Combo, "1226", "", "", 0, 1},
    {Ctl::Label, "", "零位:", "Zero:", 1, 0},
    {Ctl::ReadOnly, "1207", "", "", 1, 1},
    {Ctl::Button, "1206", "校零", "Zero", 1, 2},
    {Ctl::Label, "", "AD:", "AD:", 2, 0},
    {Ctl::ReadOnly, "1205", "", "", 2, 1},
    {Ctl::Button, "1229", "采样", "Sample", 2, 2},
    {Ctl::Label, "", "Zero1:", "Zero1:", 3, 0},
    {Ctl::ReadOnly, "1230", "", "", 3, 1},
    {Ctl::Label, "", "Zero2:", "Zero2:", 4, 0},
    {Ctl::ReadOnly, "1231", "", "", 4, 1},
    {Ctl::Label, "", "Zero3:", "Zero3:", 5, 0},
    {Ctl::ReadOnly, "1232", "", "", 5, 1},
    {Ctl::Label, "", "Zero4:", "Zero4:", 6, 0},
    {Ctl::ReadOnly, "1233", "", "", 6, 1},
    {Ctl::Label, "", "K12:", "K12:", 7, 0},
    {Ctl::Edit, "1222", "", "", 7, 1},
    {Ctl::Label, "", "K23:", "K23:", 8, 0},
    {Ctl::Edit, "1223", "", "", 8, 1},
    {Ctl::Label, "", "K34:", "K34:", 9, 0},
    {Ctl::Edit, "1224", "", "", 9, 1},
    {Ctl::Button, "1098", "保存数据", "Save data", 7, 2},
    {Ctl::Button, "1007", "读取系数", "Read ratios", 8, 2},
    {Ctl::Button, "1184", "发送", "Send", 9, 2},
    {Ctl::Group, "", "温度", "Temperature", 0, 1},
    {Ctl::Radio, "1024", "CCD内部温度", "CCD inside", 0, 0},
    {Ctl::Radio, "1025", "CCD外部温度", "CCD outside", 0, 1},
    {Ctl::Radio, "1026", "环境温度", "Ambient", 0, 2},
    {Ctl::Radio, "1027", "散热器温度", "Heat sink", 0, 3},
    {Ctl::Label, "", "电阻1：", "Resistance 1:", 1, 0},
    {Ctl::Edit, "1123", "", "", 1, 1},
    {Ctl::Label, "", "AD1:", "AD1:", 1, 2},
    {Ctl::Edit, "1125", "", "", 1, 3},
    {Ctl::Button, "1112", "测量1", "Measure 1", 1, 4},
    {Ctl::Label, "", "电阻2：", "Resistance 2:", 2, 0},
    {Ctl::Edit, "1124", "", "", 2, 1},
    {Ctl::Label, "", "AD2:", "AD2:", 2, 2},
    {Ctl::Edit, "1126", "", "", 2, 3},
    {Ctl::Button, "1113", "测量2", "Measure 2", 2, 4},
    {Ctl::Label, "", "电阻3：", "Resistance 3:", 3, 0},
    {Ctl::Edit, "1130", "", "", 3, 1},
    {Ctl::Label, "", "AD2:", "AD2:", 3, 2},
    {Ctl::Edit, "1131", "", "", 3, 3},
    {Ctl::Button, "1114", "测量3", "Measure 3", 3, 4},
    {Ctl::Label, "", "温度:", "Temperature:", 4, 0},
    {Ctl::ReadOnly, "1129", "", "", 4, 1},
    {Ctl::Button, "1127", "采样", "Sample", 4, 3},
    {Ctl::Button, "1128", "保存", "Save", 4, 4},
    {Ctl::Group, "", "计算温度 调试 PX-4100", "Temperature calculator PX-4100", 1, 1},
    {Ctl::Label, "", "电阻:", "Resistance:", 0, 0},
    {Ctl::Edit, "1234", "", "", 0, 1},
    {Ctl::Button, "1047", "计算", "Calculate", 0, 2},
    {Ctl::Label, "", "温度:", "Temperature:", 1, 0},
    {Ctl::ReadOnly, "1163", "", "", 1, 1},
    {Ctl::Button, "1115", "读取数据", "Read data", 1, 2},
    {Ctl::Group, "", "色盘", "Filter wheel", 2, 0, 1, 2},
    {Ctl::Button, "1116", "色盘关", "Closed", 0, 0},
    {Ctl::Button, "1117", "色盘开", "Open", 0, 1},
    {Ctl::Button, "1143", "深滤色片", "Dark filter", 0, 2},
    {Ctl::Button, "1144", "浅滤色片", "Light filter", 0, 3},
    {Ctl::Button, "1111", "复位", "Home", 0, 4},
    {Ctl::Button, "1120", "蓝色片", "Blue", 1, 0},
    {Ctl::Button, "1121", "绿色片", "Green", 1, 1},
    {Ctl::Button, "1122", "橙色片", "Orange", 1, 2},
    {Ctl::Button, "1132", "红色片", "Red", 1, 3},
    {Ctl::Button, "2", "退出(&E)", "E&xit", 1, 4},
};

// The wheel's buttons, positions 0 to 7 in order.
const char* const kWheel[8] = {"1116", "1117", "1143", "1144", "1120", "1121", "1122", "1132"};

void CommunicationFail() { platform::ShowMessage2(g_bEnglish, "通讯失败!", "Communication fail!"); }

}  // namespace

CDebug4::CDebug4(CSpecEngine& engine, QWidget* parent)
    : CPropertyPage(Text("调试<四>", "Debug<4>"), parent), m_engine(engine) {
    setObjectName(QStringLiteral("CDebug4"));
    Build();
    SetField(this, "1222", FormatC("%.3f", m_engine.m_fK12));
    SetField(this, "1223", FormatC("%.3f", m_engine.m_fK23));
    SetField(this, "1224", FormatC("%.3f", m_engine.m_fK34));
    const char* const rIds[3] = {"1123", "1124", "1130"};
    const char* const adIds[3] = {"1125", "1126", "1131"};
    for (int i = 0; i < 3; ++i) {
        SetField(this, rIds[i], FormatC("%g", m_fRefR[i]));
        SetField(this, adIds[i], QString::number(m_iRefAD[i]));
    }
    SetField(this, "1234", FormatC("%g", m_fNtcR));
    calib::SetChecked(this, "1024", true);
    ShowZeros();
}

void CDebug4::Build() {
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    Find<QComboBox>(this, "1226")->addItems({"01", "02", "03", "04"});
    const std::pair<const char*, void (CDebug4::*)()> buttons[] = {
        {"1206", &CDebug4::OnZero},           {"1229", &CDebug4::OnSamplePhotometer},
        {"1098", &CDebug4::OnSaveData},       {"1184", &CDebug4::OnSend},
        {"1127", &CDebug4::OnSampleTemperature}, {"1128", &CDebug4::OnSaveTemperature},
        {"1047", &CDebug4::OnCalculate},      {"1115", &CDebug4::OnReadData},
    };
    for (const auto& [id, slot] : buttons) connect(Find<QPushButton>(this, id), &QPushButton::clicked, this, slot);
    // No command of the head reads or sends the ratios: 1007 does nothing.
    const char* const measure[3] = {"1112", "1113", "1114"};
    for (int i = 0; i < 3; ++i)
        connect(Find<QPushButton>(this, measure[i]), &QPushButton::clicked, this, [this, i] { OnMeasure(i); });
    for (int pos = 0; pos < 8; ++pos)
        connect(Find<QPushButton>(this, kWheel[pos]), &QPushButton::clicked, this, [this, pos] {
            calib::WaitCursor wait;
            m_engine.Head().SeleColor(pos, 0);
        });
    connect(Find<QPushButton>(this, "1111"), &QPushButton::clicked, this, [this] {
        calib::WaitCursor wait;
        m_engine.Head().SeleColor(0, 1);
    });
    connect(Find<QPushButton>(this, "2"), &QPushButton::clicked, this,
            [this] { QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection); });
    for (QTimer* t : {&m_timerAd, &m_timerTmp}) {
        t->setSingleShot(true);
        t->setInterval(10);
        connect(t, &QTimer::timeout, this, &CDebug4::OnTimer);
    }
}

bool CDebug4::ReadControls() {
    const int en = g_bEnglish;
    auto edit = [this](const char* id) { return Find<QLineEdit>(this, id); };
    float r[3];
    int ad[3];
    float ntc = m_fNtcR;
    const char* const rIds[3] = {"1123", "1124", "1130"};
    const char* const adIds[3] = {"1125", "1126", "1131"};
    for (int i = 0; i < 3; ++i)
        if (!orva::TakeFloat(edit(rIds[i]), en, &r[i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!orva::TakeInt(edit(adIds[i]), INT_MIN, INT_MAX, en, &ad[i])) return false;
    if (!orva::TakeFloat(edit("1234"), en, &ntc)) return false;
    std::copy(r, r + 3, m_fRefR);
    std::copy(ad, ad + 3, m_iRefAD);
    m_fNtcR = ntc;
    m_iRange = std::max(Find<QComboBox>(this, "1226")->currentIndex(), 0);
    m_iTmpType = 0;
    const char* const types[4] = {"1024", "1025", "1026", "1027"};
    for (int i = 0; i < 4; ++i)
        if (calib::Checked(this, types[i])) m_iTmpType = i;
    return true;
}

void CDebug4::ShowZeros() {
    SetField(this, "1207", FormatC("%g", m_fZeroAD));
    const char* const ids[4] = {"1230", "1231", "1232", "1233"};
    for (int i = 0; i < 4; ++i) SetField(this, ids[i], FormatC("%g", m_fRangeZero[i]));
}

bool CDebug4::OnKillActive() {
    StopPhotometer();
    StopTemperature();
    return true;
}

void CDebug4::StopPhotometer() {
    m_bAdSampling = false;
    m_timerAd.stop();
    SetField(this, "1229", Text("采样", "Sample"));
}

void CDebug4::StopTemperature() {
    m_bTmpSampling = false;
    m_timerTmp.stop();
    SetField(this, "1127", Text("采样", "Sample"));
}

void CDebug4::ShowTemperature(float t) { SetField(this, "1129", FormatC(m_iTmpType == 2 ? "%.2f" : "%.4f", t)); }

void CDebug4::OnZero() {
    if (!ReadControls()) return;
    float mean = 0;
    int ok;
    {
        calib::WaitCursor wait;
        ok = calib::ReadRange(m_engine, m_iRange, 1, 10, &mean);
    }
    if (!ok) {
        CommunicationFail();
        return;
    }
    m_fZeroAD = mean;
    m_fRangeZero[m_iRange] = mean;
    ShowZeros();
}

void CDebug4::OnSamplePhotometer() {
    if (!ReadControls()) return;
    if (m_bAdSampling) {
        StopPhotometer();
        return;
    }
    float mean = 0;
    if (!calib::ReadRange(m_engine, m_iRange, 1, 0, &mean)) {
        CommunicationFail();
        return;
    }
    m_bAdSampling = true;
    SetField(this, "1205", FormatC("%.2f", mean));
    SetField(this, "1229", Text("停止", "Stop"));
    m_timerAd.start();
}

void CDebug4::OnSaveData() {
    if (!ReadControls()) return;
    float k[3];
    const char* const ids[3] = {"1222", "1223", "1224"};
    for (int i = 0; i < 3; ++i)
        if (!orva::TakeFloat(Find<QLineEdit>(this, ids[i]), g_bEnglish, &k[i])) return;
    if (!calib::ApplyGains(m_engine, m_fRangeZero, k, g_bEnglish)) return;
    m_engine.WriteGainCal();
}

void CDebug4::OnSend() {
    calib::WaitCursor wait;
    platform::ShowMessage2(g_bEnglish, "通讯成功!", "OK!");
}

void CDebug4::OnMeasure(int point) {
    if (!ReadControls()) return;
    float t = 0;
    int ad = 0;
    m_engine.TestTemperature(m_iTmpType, 5, &t, &ad);
    const char* const adIds[3] = {"1125", "1126", "1131"};
    SetField(this, adIds[point], QString::number(ad));
}

void CDebug4::OnSampleTemperature() {
    if (!ReadControls()) return;
    if (m_bTmpSampling) {
        StopTemperature();
        return;
    }
    float t = 0;
    int ad = 0;
    if (!m_engine.TestTemperature(m_iTmpType, m_iTmpType == 3 ? 1 : 10, &t, &ad)) {
        platform::ShowMessage2(g_bEnglish, "采样温度失败!", "Fail");
        return;
    }
    m_bTmpSampling = true;
    ShowTemperature(t);
    SetField(this, "1127", Text("停止", "Stop"));
    m_timerTmp.start();
}

void CDebug4::OnTimer() {
    if (m_bTmpSampling && !m_timerTmp.isActive()) {
        float t = 0;
        int ad = 0;
        int ok;
        {
            calib::WaitCursor wait;
            ok = m_engine.TestTemperature(m_iTmpType, 10, &t, &ad);
        }
        if (!ok) {
            StopTemperature();
            platform::ShowMessage2(g_bEnglish, "采样温度失败!", "Fail!");
            return;
        }
        ShowTemperature(t);
        m_timerTmp.start();
    }
    if (m_bAdSampling && !m_timerAd.isActive()) {
        float mean = 0;
        int ok;
        {
            calib::WaitCursor wait;
            ok = calib::ReadRange(m_engine, m_iRange, 1, 0, &mean);
        }
        if (!ok) {
            StopPhotometer();
            CommunicationFail();
            return;
        }
        SetField(this, "1205", FormatC("%.2f", mean));
        m_timerAd.start();
    }
}

void CDebug4::OnSaveTemperature() {
    if (!ReadControls()) return;
    if (!calib::WriteTmpCal(AppFile("CAL\\TMP.dat"), m_fRefR, m_iRefAD)) {
        platform::ShowMessage2(g_bEnglish, "保存失败!", "Fail!", platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return;
    }
    std::copy(m_fRefR, m_fRefR + 3, m_engine.m_fTmpR);
    std::copy(m_iRefAD, m_iRefAD + 3, m_engine.m_iTmpAD);
    platform::ShowMessage2(g_bEnglish, "保存成功!", "OK!");
}

void CDebug4::OnCalculate() {
    if (!ReadControls()) return;
    SetField(this, "1163", FormatC("%.2f", m_table.Temperature(m_fNtcR)));
    m_table.Write(AppFile("CalcTMP.dat"));
}

void CDebug4::OnReadData() {
    const QString path = calib::ChooseFile(this, {false, QString(), QStringLiteral("TXT Files(*.txt)"), ".txt"});
    if (path.isEmpty()) return;
    const std::string log = path.toStdString();
    m_table.ConvertLog(log, log + "_2.txt");
}
