/*
 * Drives the raw-count page: a single sample on the user-interface thread, or a series or sweep on
 * m_worker. Either way the result ends in TakeSample, which replaces the page's copies (m_fData,
 * m_pixelWL, m_Spec), reruns the line and stray-light checks and redraws. Handlers that need
 * settings call ReadControls first and then work from m_s and the members beside it. SetRun
 * changes m_iRun and the buttons together, and the last call a run posts joins the worker and
 * returns the page to kIdle. The cursor lives in m_View; Redraw copies it back into m_iPix.
 */
#include "Debug1.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <memory>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "PageForm.h"
#include "SpecEngine.h"
#include "calib/NonLinearSweep.h"
#include "calib/RawFiles.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/ColorLabel.h"
#include "ui/DialogSupport.h"
#include "ui/UiThread.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace {

// A group's own position is its cell in the page grid; the controls after it, up to the next
// group, count rows and columns from 0 again inside that group. The last two numbers, where given,
// are row and column spans: the chart takes column 0 over rows 0 and 1, beside the groups at 0,1
// and 1,1. Handlers look controls up by these ids, so an id changed here has to change there too.
const calib::CtlSpec kControls[] = {
    {Ctl::Chart, "1089", "", "", 0, 0, 2, 1},
    {Ctl::Group, "", "采样", "Sampling", 0, 1},
    {Ctl::Label, "", "积分时间(ms):", "Integration time(ms):", 0, 0},
    {Ctl::Edit, "1001", "", "", 0, 1},
    {Ctl::Label, "", "平均次数:", "Average:", 1, 0},
    {Ctl::Edit, "1003", "", "", 1, 1},
    {Ctl::Check, "1024", "网格线(&L)", "Grid &lines", 2, 0},
    {Ctl::Check, "1211", "校正", "Correct", 2, 1},
    {Ctl::Check, "1235", "取暗电流时，不动色盘", "Dark without moving the wheel", 3, 0, 1, 2},
    {Ctl::Button, "1206", "校零(&Z)", "&Zero", 4, 0},
    {Ctl::Button, "1018", "测试(&T)", "&Test", 4, 1},
    {Ctl::Button, "1019", "开始(&C)", "Start(&C)", 5, 0},
    {Ctl::Button, "1020", "停止(&S)", "&Stop", 5, 1},
    {Ctl::Button, "1098", "保存数据(&S)", "Save data", 6, 0},
    {Ctl::Button, "1112", "读取数据", "Read data", 6, 1},
    {Ctl::Color, "1132", "设置...", "Setup...", 7, 0},
    {Ctl::Button, "1021", "退出(&E)", "E&xit", 7, 1},
    {Ctl::Group, "", "自动非线性", "Auto non-linearity", 1, 1},
    {Ctl::Label, "", "像素:", "Pixels:", 0, 0},
    {Ctl::Edit, "1260", "", "", 0, 1},
    {Ctl::Edit, "1282", "", "", 0, 2},
    {Ctl::Label, "", "积分时间(ms):", "Times(ms):", 1, 0},
    {Ctl::Edit, "1261", "", "", 1, 1},
    {Ctl::Edit, "1262", "", "", 1, 2},
    {Ctl::Label, "", "间隔:", "Interval:", 2, 0},
    {Ctl::Edit, "1263", "", "", 2, 1},
    {Ctl::Combo, "1283", "", "", 2, 2},
    {Ctl::Button, "1258", "开始", "Start", 3, 1},
    {Ctl::Button, "1259", "停止", "Stop", 3, 2},
    {Ctl::Group, "", "游标", "Cursor", 2, 0},
    {Ctl::Label, "", "像素点:", "Pixel:", 0, 0},
    {Ctl::Edit, "1025", "", "", 0, 1},
    {Ctl::Spin, "1029", "", "", 0, 2},
    {Ctl::Label, "", "波长(nm):", "Wavelength(nm):", 0, 3},
    {Ctl::ReadOnly, "1027", "", "", 0, 4},
    {Ctl::Label, "", "AD值:", "AD:", 0, 5},
    {Ctl::ReadOnly, "1028", "", "", 0, 6},
    {Ctl::Check, "1030", "放大", "Zoom", 1, 0},
    {Ctl::Label, "", "像素范围:", "Pixel range:", 1, 1},
    {Ctl::Edit, "1031", "", "", 1, 2, 1, 2},
    {Ctl::Edit, "1032", "", "", 1, 4},
    {Ctl::Button, "1033", "确定(&O)", "&OK", 1, 5},
    {Ctl::Group, "", "谱线检查", "Line checks", 3, 0},
    {Ctl::Label, "", "谱线位置(nm):", "Line position(nm):", 0, 0},
    {Ctl::Edit, "1163", "", "", 0, 1},
    {Ctl::Button, "1035", "确定(&O)", "OK", 0, 2},
    {Ctl::Static, "1227", "", "", 0, 3},
    {Ctl::Check, "1216", "显示半宽度", "Show half widths", 1, 0},
    {Ctl::Static, "1226", "", "", 1, 1, 1, 3},
    {Ctl::Radio, "1113", "百分法", "Percent", 2, 0},
    {Ctl::Edit, "1238", "", "", 2, 1},
    {Ctl::Radio, "1114", "面积法", "Area", 2, 2},
    {Ctl::Edit, "1239", "", "", 2, 3},
    {Ctl::Group, "", "杂散光", "Stray light", 2, 1, 2, 1},
    {Ctl::Radio, "1116", "A光源", "A source", 0, 0},
    {Ctl::Radio, "1117", "LED", "LED", 0, 1},
    {Ctl::Color, "1225", "", "", 1, 0, 1, 2},
};

// Commands that reach the engine: none runs beside the worker.
const char* const kEngineCommands[] = {"1018", "1019", "1206", "1112", "1132", "1258", "1021", "1001", "1003"};

}  // namespace

// Build has to come before ShowMembers, SetRun and Redraw, which look controls up by id. m_iPix is
// still 0 when ShowMembers fills the pixel field; the closing Redraw takes the saved pixel from
// m_View.m_iCursor and writes the field again.
CDebug1::CDebug1(CSpecEngine& engine, SystemSetupRunner systemSetup, QWidget* parent)
    : CPropertyPage(Text("调试<一>", "Debug<1>"), parent), m_engine(engine), m_systemSetup(std::move(systemSetup)) {
    setObjectName(QStringLiteral("CDebug1"));
    m_s.Load(OpenAppProfile());
    Build();

    // The page's copy of the counts, all 0 until the first sample.
    m_fData.assign(size_t(std::clamp(m_engine.m_nPixNum, 0, kMaxPix)), 0.0f);
    // The scale gets its length from m_fData, so it follows the assign above.
    RefreshScale();
    m_View.m_iCursor = m_s.m_iPix;
    m_View.m_bClick = 0;
    m_View.m_bZoom = m_s.m_bSetZ;
    m_View.m_iZoomFrom = m_s.m_iX1;
    m_View.m_iZoomTo = m_s.m_iX2;
    ShowMembers();
    // m_iRun is kIdle already, so no BusyChanged goes out; the call sets the buttons, leaving both
    // stop buttons disabled.
    SetRun(kIdle);
    Redraw();
}

CDebug1::~CDebug1() {
    // The sheet does not close while the worker runs; this only guards a
    // page destroyed some other way.
    m_worker.RequestStop();
    // The save below waits for the join. m_iPix is copied into m_s because a click or a spin step
    // moves the cursor without touching m_s.m_iPix.
    m_worker.Join();
    m_s.m_iPix = m_iPix;
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
}

void CDebug1::Build() {
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    m_pChart = Find<CChartStatic>(this, "1089");
    m_pChart->setFixedSize(620, 330);
    // The axis looks a wavelength up when the chart asks for it, so a new m_pixelWL takes effect
    // at the next redraw without setting the axis again.
    m_pChart->SetRawAxis({[this](int i) { return WLAt(i); }, [](float v) { return RoundAxisStep(v); }});
    connect(m_pChart, &CChartStatic::Clicked, this, &CDebug1::OnChartClick);

    auto* combo = Find<QComboBox>(this, "1283");
    combo->addItems({Text("等间隔", "Equal steps"), Text("不等隔", "Geometric steps")});

    auto* link = Find<CColorLabel>(this, "1132");
    link->SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true).SetLinkCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);

    const std::pair<const char*, void (CDebug1::*)()> buttons[] = {
        {"1018", &CDebug1::OnTest},       {"1019", &CDebug1::OnStart},      {"1020", &CDebug1::OnStop},
        {"1206", &CDebug1::OnZero},       {"1098", &CDebug1::OnSaveData},   {"1112", &CDebug1::OnReadData},
        {"1021", &CDebug1::OnExit},       {"1033", &CDebug1::OnRangeOk},    {"1258", &CDebug1::OnSweepStart},
        {"1259", &CDebug1::OnSweepStop},
    };
    for (const auto& [id, slot] : buttons) connect(Find<QPushButton>(this, id), &QPushButton::clicked, this, slot);
    // The checks redraw or recompute from the page's copies.
    connect(Find<QAbstractButton>(this, "1024"), &QAbstractButton::clicked, this, [this] {
        if (ReadControls()) Redraw();
    });
    connect(Find<QAbstractButton>(this, "1030"), &QAbstractButton::clicked, this, [this] {
        if (ReadControls()) OnRangeOk();
    });
    connect(Find<QPushButton>(this, "1035"), &QPushButton::clicked, this, [this] {
        if (ReadControls()) CheckLineWidth();
    });
    connect(Find<QAbstractButton>(this, "1216"), &QAbstractButton::clicked, this, [this] {
        if (ReadControls()) ShowMercuryLines();
    });
    for (const char* id : {"1116", "1117"})
        connect(Find<QAbstractButton>(this, id), &QAbstractButton::clicked, this, [this] {
            if (ReadControls()) CheckStrayLight();
        });
    // textEdited comes from typing, not from text set by the program, so the range's OK button
    // wakes when the operator changes a limit.
    for (const char* id : {"1031", "1032"})
        connect(Find<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this] { calib::Enable(this, "1033", true); });
    calib::ConnectSpin(Find<QSpinBox>(this, "1029"), [this](int delta) { OnSpin(delta); });
}

// Takes all the fields or none: values go into the local s and lineWL, and the first field that is
// refused returns false before a member has changed. With "1003" at 0, for example, the
// integration time read just before it is dropped as well. Callers give up on false.
bool CDebug1::ReadControls() {
    const int en = g_bEnglish;
    auto edit = [this](const char* id) { return Find<QLineEdit>(this, id); };
    calib::Debug1Settings s = m_s;
    float lineWL = m_fLineWL;
    if (!orva::TakeFloat(edit("1001"), 1, 60000, en, &s.m_fIntTime)) return false;
    if (!orva::TakeInt(edit("1003"), 1, 100, en, &s.m_iAvgN)) return false;
    if (!orva::TakeInt(edit("1025"), 0, 5000, en, &s.m_iPix)) return false;
    if (!orva::TakeInt(edit("1031"), 0, 10000, en, &s.m_iX1)) return false;
    if (!orva::TakeInt(edit("1032"), 0, 10000, en, &s.m_iX2)) return false;
    if (!orva::TakeFloat(edit("1163"), en, &lineWL)) return false;
    if (!orva::TakeInt(edit("1238"), 10, 90, en, &s.m_iPer)) return false;
    if (!orva::TakeInt(edit("1239"), 5, 90, en, &s.m_iPer2)) return false;
    if (!orva::TakeInt(edit("1260"), 0, 2047, en, &s.m_iPixSele)) return false;
    if (!orva::TakeInt(edit("1282"), 0, 2047, en, &s.m_iPixSele2)) return false;
    // The first time field belongs to m_fIntTime2 and the second to m_fIntTime1. ShowMembers
    // crosses them the same way, so change both places together or the two times swap on display.
    if (!orva::TakeFloat(edit("1261"), 1, 10000, en, &s.m_fIntTime2)) return false;
    if (!orva::TakeFloat(edit("1262"), 1, 10000, en, &s.m_fIntTime1)) return false;
    if (!orva::TakeFloat(edit("1263"), 1, 1000, en, &s.m_fIntervalTime)) return false;
    s.m_bLine = calib::Checked(this, "1024");
    s.m_bSetZ = calib::Checked(this, "1030");
    s.m_iPerType = calib::Checked(this, "1114") ? 1 : 0;
    m_s = s;
    m_fLineWL = lineWL;
    m_iPix = s.m_iPix;
    m_bCorrect = calib::Checked(this, "1211");
    m_bDarkNoWheel = calib::Checked(this, "1235");
    m_iStrayType = calib::Checked(this, "1117") ? 1 : 0;
    // The step mode is kept outside m_s; OnSweepStart adds it to the sweep's settings.
    m_iStepMode = Find<QComboBox>(this, "1283")->currentIndex();
    return true;
}

void CDebug1::ShowMembers() {
    SetField(this, "1001", FormatC("%g", m_s.m_fIntTime));
    SetField(this, "1003", QString::number(m_s.m_iAvgN));
    SetField(this, "1025", QString::number(m_iPix));
    SetField(this, "1031", QString::number(m_s.m_iX1));
    SetField(this, "1032", QString::number(m_s.m_iX2));
    SetField(this, "1163", FormatC("%g", m_fLineWL));
    SetField(this, "1238", QString::number(m_s.m_iPer));
    SetField(this, "1239", QString::number(m_s.m_iPer2));
    SetField(this, "1260", QString::number(m_s.m_iPixSele));
    SetField(this, "1282", QString::number(m_s.m_iPixSele2));
    SetField(this, "1261", FormatC("%g", m_s.m_fIntTime2));
    SetField(this, "1262", FormatC("%g", m_s.m_fIntTime1));
    SetField(this, "1263", FormatC("%g", m_s.m_fIntervalTime));
    calib::SetChecked(this, "1024", m_s.m_bLine);
    calib::SetChecked(this, "1030", m_s.m_bSetZ);
    calib::SetChecked(this, m_s.m_iPerType ? "1114" : "1113", true);
    calib::SetChecked(this, "1211", m_bCorrect);
    calib::SetChecked(this, "1235", m_bDarkNoWheel);
    calib::SetChecked(this, m_iStrayType ? "1117" : "1116", true);
    Find<QComboBox>(this, "1283")->setCurrentIndex(m_iStepMode);
    // Comes last: the range fields now show m_s again, so there is nothing to confirm.
    calib::Enable(this, "1033", false);
}

// Sets the check along with the member, because the next ReadControls takes m_bCorrect from the
// check and would undo a change to the member alone. Any non-zero value becomes 1.
void CDebug1::SetCorrect(int on) {
    m_bCorrect = on ? 1 : 0;
    calib::SetChecked(this, "1211", m_bCorrect);
}

// Gives 0.0 for a pixel outside the scale, so the chart's axis and the cursor read-out may ask for
// any index, even with no data.
double CDebug1::WLAt(int pixel) const {
    return pixel >= 0 && size_t(pixel) < m_pixelWL.size() ? m_pixelWL[size_t(pixel)] : 0.0;
}

void CDebug1::RefreshScale() { m_pixelWL = calib::PixelWavelengths(m_engine, int(m_fData.size())); }

// Draws first and reads the cursor afterwards, since a click is stored in m_View as a chart x and
// this page does not turn it into a pixel itself. The read-out fields then follow m_iPix.
void CDebug1::Redraw() {
    const int n = int(m_fData.size());
    m_pChart->DrawRawData(m_fData.data(), n, m_s.m_bLine, &m_View, 0);
    // Holds the pixel inside the data: with 1024 counts, a cursor of 2000 reads pixel 1023. Empty
    // data skips the clamp, whose upper limit would be -1, below its lower one.
    if (n > 0) m_iPix = std::clamp(m_View.m_iCursor, 0, n - 1);
    m_fPixWL = float(WLAt(m_iPix));
    SetField(this, "1028", FormatC("%.1f", m_iPix < n ? m_fData[size_t(m_iPix)] : 0.0f));
    SetField(this, "1025", QString::number(m_iPix));
    SetField(this, "1027", FormatC("%.2f", m_fPixWL));
}

// Runs on the user-interface thread for a single sample and for the worker's samples alike. The
// three copies are replaced together before the checks, so that counts, wavelengths and spectrum
// belong to the same sample.
void CDebug1::TakeSample(const calib::RawSample& sample) {
    m_fData = sample.counts;
    m_pixelWL = sample.pixelWL;
    m_Spec = sample.spec;
    ShowMercuryLines();
    CheckLineWidth();
    CheckStrayLight();
    Redraw();
}

void CDebug1::ShowMercuryLines() { SetField(this, "1226", calib::MercuryLinesText(m_Spec)); }

void CDebug1::CheckLineWidth() { SetField(this, "1227", calib::LineWidthText(m_Spec, m_fLineWL)); }

void CDebug1::CheckStrayLight() {
    // Read from the radio here as well, because TakeSample calls this without ReadControls and a
    // sample from a running series should use the choice now on screen.
    m_iStrayType = calib::Checked(this, "1117") ? 1 : 0;
    auto* label = Find<CColorLabel>(this, "1225");
    label->setText(QString::fromStdString(calib::StrayLightText(m_fData, m_pixelWL, m_iStrayType)));
    label->SetFontSize(25);
}

// The one place m_iRun changes. The commands in kEngineCommands are enabled in kIdle alone, and
// each stop button only during its own run.
void CDebug1::SetRun(Run run) {
    const bool wasBusy = Busy();
    m_iRun = run;
    for (const char* id : kEngineCommands) calib::Enable(this, id, run == kIdle);
    calib::Enable(this, "1020", run == kSeries);
    calib::Enable(this, "1259", run == kSweep);
    // Signals a change between idle and busy, not a call that leaves the page as busy as before.
    if (wasBusy != Busy()) emit BusyChanged(Busy());
}

std::function<void(calib::RawSample)> CDebug1::SampleSink() {
    return [this](calib::RawSample sample) {
        // The posted callback holds a shared pointer, so copying the callback does not copy the
        // sample's vectors, and the sample lives until TakeSample is done with it.
        auto copy = std::make_shared<calib::RawSample>(std::move(sample));
        orva::RunOnUiThread(this, [this, copy] { TakeSample(*copy); });
    };
}

// SetRun goes first: the page is busy and its commands are disabled before the worker can post
// anything back.
void CDebug1::StartWorker(Run run, calib::CCalibWorker::Body body) {
    SetRun(run);
    m_worker.Start([this, body = std::move(body)](const std::atomic<bool>& stop) {
        body(stop);
        // The worker's last act: the page joins it and returns to idle.
        orva::RunOnUiThread(this, [this] {
            // Joined here and not in the worker's body, since a thread that joins itself would
            // never finish. The call is posted after the body has returned, so after the samples
            // it handed over; until it runs, Busy() stays true.
            m_worker.Join();
            SetRun(kIdle);
        });
    });
}

void CDebug1::OnTest() {
    if (Busy() || !ReadControls()) return;
    calib::RawSample sample;
    int ok;
    {
        // The block ends the wait cursor before the sample is checked and drawn. On failure the
        // old data stay on the page.
        calib::WaitCursor wait;
        ok = calib::SampleAndCompute(m_engine, m_s.m_fIntTime, m_s.m_iAvgN, m_bCorrect, &sample);
    }
    if (ok) TakeSample(sample);
}

void CDebug1::OnStart() {
    if (Busy() || !ReadControls()) return;
    // The worker gets copies. The check boxes and radios stay usable during a series and call
    // ReadControls, which rewrites m_s and m_bCorrect on this thread.
    const float time = m_s.m_fIntTime;
    const int average = m_s.m_iAvgN, correct = m_bCorrect;
    StartWorker(kSeries, [this, time, average, correct, sink = SampleSink()](const std::atomic<bool>& stop) {
        calib::RunSamplingSeries(m_engine, time, average, correct, stop, sink);
    });
}

// Asks and does not wait: the page stays busy until the worker's last call arrives. The button is
// disabled so that one click is enough, and the next series enables it again.
void CDebug1::OnStop() {
    m_worker.RequestStop();
    calib::Enable(this, "1020", false);
}

void CDebug1::OnZero() {
    if (Busy() || !ReadControls()) return;
    // The engine's flag is set for this one dark reading and put back to 0 below whether the
    // reading worked or not, so later readings do not inherit it.
    m_engine.m_bDarkNoFilter = m_bDarkNoWheel;
    int ok;
    {
        calib::WaitCursor wait;
        ok = m_engine.SampleDark(m_s.m_fIntTime, m_s.m_iAvgN);
    }
    m_engine.m_bDarkNoFilter = 0;
    if (!ok) platform::ShowMessage2(g_bEnglish, "关灯校零失败!", "Communication fail!");
}

// Writes the page's own copies and does not touch the engine, which is why it has no Busy() check
// and its button stays enabled during a run. The chosen path is kept in m_s and offered next time.
void CDebug1::OnSaveData() {
    const QString path = calib::ChooseFile(
        this, {true, QString::fromStdString(m_s.m_strPathName), QStringLiteral("Excel Files(*.xls)"), ".xls"});
    if (path.isEmpty()) return;
    m_s.m_strPathName = path.toStdString();
    calib::WriteRawXls(m_s.m_strPathName, m_fData, m_pixelWL);
}

void CDebug1::OnReadData() {
    if (Busy()) return;
    const QString chosen = calib::ChooseFile(this, {false, QString(), QStringLiteral("Excel Files(*.xls)"), ".xls"});
    if (chosen.isEmpty()) return;
    const std::string path = chosen.toStdString();
    // At most kMaxPix pixels are asked for, the same limit the page's data have.
    const int n = std::clamp(m_engine.m_nPixNum, 0, kMaxPix);
    std::vector<float> counts, wl;
    const calib::RawRead read = calib::ReadRawXls(path, n, &counts, &wl);
    if (read == calib::RawRead::NotOpened) return;
    // A short file brings a warning with the rows read and expected, but its counts are still
    // used.
    if (read == calib::RawRead::Short)
        platform::ShowMessage(calib::ShortFileMessage(g_bEnglish, int(wl.size()), n), platform::MsgButtons::Ok,
                              platform::MsgIcon::Warning);
    m_fData = counts;
    std::copy(counts.begin(), counts.end(), m_engine.m_fAD);
    // The page's scale comes from the engine, sized to the new counts; the wavelengths in the file
    // go to the check file below. That file's name is added to the whole path: "a.xls" gives
    // "a.xls_1.xls".
    RefreshScale();
    Redraw();
    calib::WritePlanckCheck(path + "_1.xls", wl, counts);
}

void CDebug1::OnExit() {
    if (Busy() || !ReadControls()) return;
    // Queued, so the button's click handler has returned before the sheet starts to close.
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

// Also serves the zoom check "1030". The zoom limits take effect here, when they are copied from
// m_s into m_View; typing them changes nothing on the chart.
void CDebug1::OnRangeOk() {
    if (!ReadControls()) return;
    m_View.m_bZoom = m_s.m_bSetZ;
    m_View.m_iZoomFrom = m_s.m_iX1;
    m_View.m_iZoomTo = m_s.m_iX2;
    Redraw();
    calib::Enable(this, "1033", false);
}

void CDebug1::OnSpin(int delta) {
    // A negative delta moves the cursor up: from pixel 100, -1 gives 101. Redraw then brings
    // m_iPix back inside the data if the step left it.
    m_iPix += delta < 0 ? 1 : -1;
    SetField(this, "1025", QString::number(m_iPix));
    m_View.m_iCursor = m_iPix;
    Redraw();
}

void CDebug1::OnChartClick(QPoint pos) {
    m_View.m_bClick = 1;
    m_View.m_iClickX = pos.x();
    Redraw();
}

// Makes the label act as a link: a left-button release on it opens the setup and is consumed,
// while other events go on to the base class.
bool CDebug1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Find<QObject>(this, "1132") && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        OnSetup();
        return true;
    }
    return CPropertyPage::eventFilter(watched, e);
}

void CDebug1::OnSetup() {
    // An empty runner is refused here, since calling an empty std::function throws.
    if (Busy() || !m_systemSetup) return;
    {
        calib::WaitCursor wait;
        m_systemSetup(this);
    }
    // The sheet may have changed the range and mode, and with them the scale.
    RefreshScale();
    Redraw();
}

void CDebug1::OnSweepStart() {
    if (Busy() || !ReadControls()) return;
    const std::string refusal = calib::CheckSweepBand(m_s, m_engine.m_nPixNum, g_bEnglish);
    // An empty text means the band is accepted; otherwise the reason is shown and no run starts.
    if (!refusal.empty()) {
        platform::ShowMessage(refusal);
        return;
    }
    // A copy taken before the worker starts, so ReadControls can change m_s during the sweep
    // without changing the sweep.
    calib::SweepSettings sweep = m_s;
    sweep.m_iStepMode = m_iStepMode;
    const int average = m_s.m_iAvgN, correct = m_bCorrect;
    StartWorker(kSweep, [this, sweep, average, correct, sink = SampleSink()](const std::atomic<bool>& stop) {
        calib::RunNonLinearitySweep(m_engine, sweep, average, correct, stop, sink);
    });
}

void CDebug1::OnSweepStop() { m_worker.RequestStop(); }
