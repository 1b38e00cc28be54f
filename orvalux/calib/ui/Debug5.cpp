/*
 * Turns readings taken at known input levels into the ratios between neighbouring photometer
 * ranges and stores them. Zero and Sample each work on the range chosen in the list and fill one
 * slot of the per-range arrays; Calculate combines neighbouring slots and writes the results into
 * the ratio fields as text. Save parses those same fields, so a ratio typed by hand is stored just
 * like a calculated one. The four button handlers begin with ReadControls and stop there when a
 * field can't be parsed. Everything runs on the page's own thread, so a reading holds up the
 * window until it returns.
 */
#include "Debug5.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "AppGlobals.h"
#include "PageForm.h"
#include "SpecEngine.h"
#include "calib/HeadService.h"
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

// Row and column numbers start again at 0, 0 after each Group row. The number strings are the
// object names by which Find and SetField reach a control later; rows with an empty name are not
// looked up. A name changed here must be changed in the arrays below and in the handlers too.
const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "档位", "Ranges", 0, 0},
    {Ctl::Label, "", "请选择档位:", "Range:", 0, 0},
    {Ctl::Combo, "1226", "", "", 0, 1},
    {Ctl::Label, "", "零位:", "Zero:", 1, 0},
    {Ctl::ReadOnly, "1207", "", "", 1, 1},
    {Ctl::Button, "1206", "校零", "Zero", 1, 2},
    {Ctl::Label, "", "AD:", "AD:", 2, 0},
    {Ctl::ReadOnly, "1205", "", "", 2, 1},
    {Ctl::Button, "1229", "采样", "Sample", 2, 2},
    {Ctl::Check, "1260", "连续采样", "Continuous", 3, 1},
    {Ctl::Label, "", "仪器编号:", "Instrument number:", 4, 0},
    {Ctl::Edit, "1074", "", "", 4, 1, 1, 2},
    {Ctl::Group, "", "定标", "Calibration", 0, 1},
    {Ctl::Label, "", "Zero1:", "Zero1:", 0, 0},
    {Ctl::ReadOnly, "1230", "", "", 0, 1},
    {Ctl::Label, "", "I1:", "I1:", 0, 2},
    {Ctl::Edit, "1307", "", "", 0, 3},
    {Ctl::Label, "", "AD1:", "AD1:", 0, 4},
    {Ctl::ReadOnly, "1308", "", "", 0, 5},
    {Ctl::Label, "", "Zero2:", "Zero2:", 1, 0},
    {Ctl::ReadOnly, "1231", "", "", 1, 1},
    {Ctl::Label, "", "I2:", "I2:", 1, 2},
    {Ctl::Edit, "1187", "", "", 1, 3},
    {Ctl::Label, "", "AD2:", "AD2:", 1, 4},
    {Ctl::ReadOnly, "1086", "", "", 1, 5},
    {Ctl::Label, "", "Zero3:", "Zero3:", 2, 0},
    {Ctl::ReadOnly, "1232", "", "", 2, 1},
    {Ctl::Label, "", "I3:", "I3:", 2, 2},
    {Ctl::Edit, "1188", "", "", 2, 3},
    {Ctl::Label, "", "AD3:", "AD3:", 2, 4},
    {Ctl::ReadOnly, "1087", "", "", 2, 5},
    {Ctl::Label, "", "Zero4:", "Zero4:", 3, 0},
    {Ctl::ReadOnly, "1233", "", "", 3, 1},
    {Ctl::Label, "", "I4:", "I4:", 3, 2},
    {Ctl::Edit, "1306", "", "", 3, 3},
    {Ctl::Label, "", "AD4:", "AD4:", 3, 4},
    {Ctl::ReadOnly, "1091", "", "", 3, 5},
    {Ctl::Label, "", "K12:", "K12:", 4, 0},
    {Ctl::Edit, "1222", "", "", 4, 1},
    {Ctl::Label, "", "K23:", "K23:", 4, 2},
    {Ctl::Edit, "1223", "", "", 4, 3},
    {Ctl::Label, "", "K34:", "K34:", 4, 4},
    {Ctl::Edit, "1224", "", "", 4, 5},
    {Ctl::Button, "1047", "计算", "Calculate", 5, 1},
    {Ctl::Button, "1098", "保存数据", "Save data", 5, 3},
    {Ctl::Group, "", "", "", 1, 0, 1, 2},
    {Ctl::Button, "1007", "读取系数", "Read ratios", 0, 0},
    {Ctl::Button, "1184", "发送", "Send", 0, 1},
    {Ctl::Button, "2", "退出(&E)", "E&xit", 0, 2},
};

// Index 0 to 3 is the range, in the order of m_fInput. The names are not in numeric order, so the
// position in the array is what ties a field to its range.
const char* const kInputs[4] = {"1307", "1187", "1188", "1306"};
const char* const kReadings[4] = {"1308", "1086", "1087", "1091"};
const char* const kZeros[4] = {"1230", "1231", "1232", "1233"};
// Entry i belongs to the pair of ranges i and i + 1: index 0 is K12, between ranges 1 and 2.
const char* const kRatios[3] = {"1222", "1223", "1224"};

void CommunicationFail() { platform::ShowMessage2(g_bEnglish, "通讯失败!", "Communication Fail!"); }

}  // namespace

CDebug5::CDebug5(CSpecEngine& engine, QWidget* parent)
    : CPropertyPage(Text("调试<五>", "Debug<5>"), parent), m_engine(engine) {
    setObjectName(QStringLiteral("CDebug5"));
    Build();
    // The page opens with the engine's present ratios, shown to three decimals. Saving without
    // calculating passes on the text that stands here, not the engine's own float.
    SetField(this, "1222", FormatC("%.3f", m_engine.m_fK12));
    SetField(this, "1223", FormatC("%.3f", m_engine.m_fK23));
    SetField(this, "1224", FormatC("%.3f", m_engine.m_fK34));
    for (const char* id : kInputs) SetField(this, id, QStringLiteral("0"));
    ShowMembers();
}

// Each button name is paired with a member function and connected in one loop, so a new command
// needs one more row. Exit asks for the window's close through the event queue, which lets the
// click handler return before the window goes away.
void CDebug5::Build() {
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    // The order matters: the list's index 0 to 3 is used directly as the range index.
    Find<QComboBox>(this, "1226")->addItems({"01", "02", "03", "04"});
    const std::pair<const char*, void (CDebug5::*)()> buttons[] = {
        {"1206", &CDebug5::OnZero},
        {"1229", &CDebug5::OnSample},
        {"1047", &CDebug5::OnCalculate},
        {"1098", &CDebug5::OnSaveData},
    };
    for (const auto& [id, slot] : buttons) connect(Find<QPushButton>(this, id), &QPushButton::clicked, this, slot);
    // "读取系数" and "发送" have no command of the head behind them; exit closes the sheet.
    connect(Find<QPushButton>(this, "2"), &QPushButton::clicked, this,
            [this] { QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection); });
}

// Takes over the four input levels and the chosen range, all or nothing. The levels are parsed
// into a local array first, so one unreadable field leaves m_fInput and m_iRange as they were.
// False tells the caller to stop.
bool CDebug5::ReadControls() {
    float input[4];
    for (int i = 0; i < 4; ++i)
        if (!orva::TakeFloat(Find<QLineEdit>(this, kInputs[i]), g_bEnglish, &input[i])) return false;
    std::copy(input, input + 4, m_fInput);
    // Qt gives -1 when nothing is selected; that counts as the first range, so the value can index
    // the arrays.
    m_iRange = std::max(Find<QComboBox>(this, "1226")->currentIndex(), 0);
    return true;
}

// Writes the stored zeros and readings to their fields. The ratio fields are left out on purpose:
// their text is the working copy that Calculate and Save use, and a refresh after a sample must
// not wipe it.
void CDebug5::ShowMembers() {
    SetField(this, "1207", FormatC("%g", m_fZeroAD));
    for (int i = 0; i < 4; ++i) {
        SetField(this, kZeros[i], FormatC("%g", m_fRangeZero[i]));
        SetField(this, kReadings[i], FormatC("%g", m_fRangeAD[i]));
    }
}

void CDebug5::OnZero() {
    if (!ReadControls()) return;
    float mean = 0;
    // One reading is thrown away and 10 ms pass before the zero is taken. The mean goes to a
    // local, so a failed reading leaves the earlier zero of this range in place.
    if (!calib::ReadRange(m_engine, m_iRange, 1, 10, &mean)) {
        CommunicationFail();
        return;
    }
    m_fZeroAD = mean;
    m_fRangeZero[m_iRange] = mean;
    ShowMembers();
}

// Reads the chosen range with no pause and keeps the raw value. The zero is not subtracted here,
// because Calculate passes reading and zero separately; a range can therefore be zeroed again
// without repeating its sample.
void CDebug5::OnSample() {
    if (!ReadControls()) return;
    float mean = 0;
    if (!calib::ReadRange(m_engine, m_iRange, 1, 0, &mean)) {
        CommunicationFail();
        return;
    }
    SetField(this, "1205", FormatC("%.2f", mean));
    m_fRangeAD[m_iRange] = mean;
    ShowMembers();
}

// Works through pairs 1-2, 2-3 and 3-4. Example: AD1 1010, Zero1 10 and I1 10 give 100 per unit;
// AD2 210, Zero2 10 and I2 20 give 10 per unit; K12 is then 100 / 10 = 10. The input levels need
// not be equal, since each reading is divided by its own.
void CDebug5::OnCalculate() {
    if (!ReadControls()) return;
    std::string refused;
    for (int i = 0; i < 3; ++i) {
        const calib::Ratio r = calib::InputRatio(m_fRangeAD[i], m_fRangeZero[i], m_fInput[i], m_fRangeAD[i + 1],
                                                 m_fRangeZero[i + 1], m_fInput[i + 1]);
        // A refused pair leaves its ratio field untouched and adds a line to the message; the
        // other pairs are still calculated.
        if (r.check == calib::RatioCheck::Ok)
            SetField(this, kRatios[i], FormatC("%.6f", r.k));
        else
            refused += calib::RatioMessage(i, r.check, g_bEnglish) + "\n";
    }
    if (!refused.empty()) platform::ShowMessage(refused, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

// Parses the three ratios before anything is changed, so an unreadable one leaves both engine and
// file alone. A range that was not zeroed since the page opened goes along with a zero of 0.
void CDebug5::OnSaveData() {
    if (!ReadControls()) return;
    float k[3];
    for (int i = 0; i < 3; ++i)
        if (!orva::TakeFloat(Find<QLineEdit>(this, kRatios[i]), g_bEnglish, &k[i])) return;
    // The gains must be in the engine first, because SaveGainCal is given nothing but the
    // instrument number. When they are refused, no file is written.
    if (!calib::ApplyGains(m_engine, m_fRangeZero, k, g_bEnglish)) return;
    // The number typed here goes into the file; without one, the engine's.
    std::string sn = Find<QLineEdit>(this, "1074")->text().toStdString();
    if (sn.empty()) sn = m_engine.m_strSN;
    if (m_engine.SaveGainCal(sn))
        platform::ShowMessage2(g_bEnglish, "保存成功!", "Save succeed!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
    else
        platform::ShowMessage2(g_bEnglish, "保存失败!", "Can't save the file!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
}
