/*
 * Runs a lamp test from the window and shows, prints and exports its points. A start applies the
 * options, lights the lamp, lets a worker check that it is lit and then starts the photometer's
 * thread, which pushes entries into a queue that a timer drains. OnTestProgress stores each point
 * in the global series arrays and raises the counts; the hidden chart judges the series, and
 * ShowResults passes it to the visible plot. g_bTestRun is the shared run flag: clearing it asks
 * for the end, and EndRun also waits for it and keeps the queued points.
 */
#include "CLMView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QUrl>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <array>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "CChartStatic.h"
#include "CJudgeBasisDlg.h"
#include "CPlotDisplay.h"
#include "CTestInfoDlg.h"
#include "CTestOptionsDlg.h"
#include "SupplyAdjust.h"
#include "TalvexUi.h"
#include "TestReport.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/CommandRunner.h"
#include "talvex/ColorTables.h"
#include "talvex/DataExport.h"
#include "talvex/Judgement.h"
#include "talvex/LMDoc.h"
#include "talvex/LampOnCheck.h"
#include "talvex/LampSupply.h"
#include "talvex/Photometer.h"
#include "talvex/NumberFormat.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {


// Channels and axes of the plot: title, colour and value axis of each.
struct ChannelLook {
    const char* zh;
    const char* en;
    QColor color;
    int axis;
};
// Indexed by channel: the order has to match the series ys[0] to ys[5] and the visibility list in
// ShowResults. Voltage and current share axis 4 because both are plotted as percentages of their
// own maximum.
const ChannelLook kChannelLooks[CPlotDisplay::kChannels] = {
    {"光通量(lm)", "Flux (lm)", QColor(0, 0, 255), 0},
    {"功率(W)", "Power (W)", QColor(255, 0, 0), 1},
    {"电压(%)", "Voltage (%)", QColor(255, 0, 255), 4},
    {"电流(%)", "Current (%)", QColor(0, 128, 128), 4},
    {"光效(lm/W)", "Efficacy (lm/W)", QColor(0, 0, 0), 3},
    {"温度(℃)", "Temperature (℃)", QColor(0, 160, 0), 2},
};
// Indexed by value axis, the number that a channel's axis member refers to.
const ChannelLook kAxisLooks[CPlotDisplay::kYAxes] = {
    {"光通量(lm)", "Flux (lm)", QColor(0, 0, 255), 0},
    {"功率(W)", "Power (W)", QColor(255, 0, 0), 1},
    {"温度(℃)", "Temperature (℃)", QColor(0, 160, 0), 2},
    {"光效(lm/W)", "Efficacy (lm/W)", QColor(0, 0, 0), 3},
    {"电压/电流(%)", "Voltage/current (%)", QColor(128, 0, 128), 4},
};

}  // namespace

CLMView::CLMView(CLMDoc& doc, platform::Profile* profile, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_pProfile(profile) {
    setObjectName("CLMView");
    setAutoFillBackground(true);
    m_pChart = new CChartStatic(this);
    m_pChart->hide();  // its picture goes to its off-screen image only
    m_pPlot = new CPlotDisplay(this);
    m_pPlot->setObjectName("1045");
    for (int c = 0; c < CPlotDisplay::kChannels; ++c) {
        auto& ch = m_pPlot->ChannelAt(c);
        ch.title = T(kChannelLooks[c].zh, kChannelLooks[c].en);
        ch.color = kChannelLooks[c].color;
        ch.axis = kChannelLooks[c].axis;
    }
    for (int a = 0; a < CPlotDisplay::kYAxes; ++a) {
        m_pPlot->YAxis(a).title = T(kAxisLooks[a].zh, kAxisLooks[a].en);
        m_pPlot->YAxis(a).color = kAxisLooks[a].color;
    }
    m_pPlot->SetXTitle(T("时间", "Time"));

    m_pBand = new QWidget(this);
    auto* view = new QGroupBox(T("查看", "View"), m_pBand);
    m_pViewGroup = view;
    auto* vl = new QHBoxLayout(view);
    const FormControl<QCheckBox> boxes[] = {
        {"1038", "光通量", "Flux", &m_pFluxBox},      {"1026", "功率", "Power", &m_pPowerBox},
        {"1027", "电压", "Voltage", &m_pVoltageBox},  {"1028", "电流", "Current", &m_pCurrentBox},
        {"1029", "光效", "Efficacy", &m_pEfficacyBox},
    };
    for (const auto& b : boxes) {
        *b.widget = new QCheckBox(T(b.zh, b.en), view);
        (*b.widget)->setObjectName(b.id);
        vl->addWidget(*b.widget);
        // setChecked does not raise clicked, so SwitchesToForm can set the boxes without coming
        // back here.
        connect(*b.widget, &QCheckBox::clicked, this, &CLMView::OnCurveSwitch);
    }
    auto* live = new QGroupBox(T("实时数据", "Live data"), m_pBand);
    m_pLiveGroup = live;
    auto* ll = new QHBoxLayout(live);
    const FormControl<QLineEdit> edits[] = {
        {"1016", "光通(lm):", "Flux (lm):", &m_pFluxEdit},   {"1017", "电压(V):", "Voltage (V):", &m_pVoltageEdit},
        {"1018", "功率(W):", "Power (W):", &m_pPowerEdit},   {"1060", "电流(A):", "Current (A):", &m_pCurrentEdit},
    };
    for (const auto& e : edits) {
        *e.widget = new QLineEdit(live);
        (*e.widget)->setObjectName(e.id);
        (*e.widget)->setReadOnly(true);
        (*e.widget)->setMinimumWidth(60);
        (*e.widget)->setMaximumWidth(100);
        ll->addWidget(new QLabel(T(e.zh, e.en), live));
        ll->addWidget(*e.widget);
        ll->addSpacing(8);  // keeps each field apart from the next reading's label
    }
    ll->addStretch(1);  // spare width goes after the readings, not between label and field
    m_pLabel = new QLabel(m_pBand);
    m_pLabel->setObjectName("1046");
    QFont big = m_pLabel->font();
    big.setPixelSize(18);
    big.setBold(true);
    m_pLabel->setFont(big);
    m_pLabel->setStyleSheet("color: rgb(0, 0, 160);");
    m_pBandGrid = new QGridLayout(m_pBand);
    m_pBandGrid->setContentsMargins(6, 2, 6, 2);
    LayOutBand(width());
    SwitchesToForm();
    m_pPhotometer = std::make_unique<CPhotometer>();
    m_pStarter = std::make_unique<orva::CommandRunner>();
    // Points at the global supply object, so the view does not delete it.
    m_pSupply = &g_LampSupply;
    // The thread's points are taken on a timer, never on posted calls: a
    // timer waits its turn behind input and painting, so a backlog of points
    // cannot hold the window.
    m_pDrainTimer = new QTimer(this);
    // Only set up here: OnLampChecked starts the timer, and DrainProgress or EndRun stops it.
    m_pDrainTimer->setInterval(10);
    connect(m_pDrainTimer, &QTimer::timeout, this, &CLMView::DrainProgress);
    // The file goes to the viewer as a file address, never through a shell.
    m_openPicture = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    if (m_pProfile) {
        m_options.Load(*m_pProfile);
        // Has to follow Load, because the values read here replace whatever Load put into the same
        // members.
        ReadPhotometerSettings();
    }
}

CLMView::~CLMView() {
    // The frame stores what a run left before its document goes (EndRun);
    // here only the thread is stopped and waited for, before the photometer
    // object it works on is destroyed.
    g_bTestRun = 0;
    // The worker's functions hold a plain pointer to the photometer, so the worker has to finish
    // before that object goes, just as the thread does.
    WaitForStartWorker();
    m_pPhotometer->JoinThread();
    // Cleared after the join, when the thread can push nothing more.
    m_queue.Clear();
    if (m_pProfile) WritePhotometerSettings();
}

namespace {

constexpr const char* kDA = "DA";

// stof throws when the text does not begin with a number or the value is out of range, and def is
// returned then. Text after the number is ignored: "12abc" gives 12.
float TextFloat(const std::string& text, float def) {
    try {
        return std::stof(text);
    } catch (...) {
        return def;
    }
}

// %g keeps six significant digits: 1000 is written as 1000, but 0.1234567 as 0.123457, so a longer
// value comes back rounded.
std::string G(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
}

}  // namespace

// Needs a profile; the caller checks that. The float settings are stored as text, so each default
// appears twice: as the text for an entry that is absent and as the number for text that cannot be
// read.
void CLMView::ReadPhotometerSettings() {
    const platform::Profile& p = *m_pProfile;
    m_options.m_bOldZel50 = p.GetInt(kDA, "OldZEL-50", 1);
    m_options.m_nOrvaMethod = p.GetInt(kDA, "m_iOrvaLMType", 0);
    m_options.m_fIntTime = TextFloat(p.GetString(kDA, "m_fIntTime", "1000"), 1000.0f);
    m_options.m_nIntType = p.GetInt(kDA, "m_iIntType", 1);
    m_options.m_fLmK = TextFloat(p.GetString(kDA, "m_fLmK", "1"), 1.0f);
    m_options.m_fFluxOver = TextFloat(p.GetString(kDA, "SetFlux", "1"), 1.0f);
    m_options.m_nOnType = p.GetInt(kDA, "OnType", 0);
    m_options.m_nBinType = p.GetInt(kDA, "BinType", 0);
    m_options.m_nAvgNum = p.GetInt(kDA, "AvgNum", 1);
    // The two ballast flags start at 0 here and are not kept in the profile.
    g_bBallastLampOn = 0;
    g_bBallastMeter = 0;
}

// Writes the same keys that ReadPhotometerSettings reads; a setting added to one has to be added
// to the other.
void CLMView::WritePhotometerSettings() {
    platform::Profile& p = *m_pProfile;
    p.WriteInt(kDA, "OldZEL-50", m_options.m_bOldZel50);
    p.WriteInt(kDA, "m_iOrvaLMType", m_options.m_nOrvaMethod);
    p.WriteString(kDA, "m_fIntTime", G(m_options.m_fIntTime));
    p.WriteInt(kDA, "m_iIntType", m_options.m_nIntType);
    p.WriteString(kDA, "m_fLmK", G(m_options.m_fLmK));
    p.WriteString(kDA, "SetFlux", G(m_options.m_fFluxOver));
    p.WriteInt(kDA, "OnType", m_options.m_nOnType);
    p.WriteInt(kDA, "BinType", m_options.m_nBinType);
    p.WriteInt(kDA, "AvgNum", m_options.m_nAvgNum);
}

void CLMView::SwitchesToForm() {
    m_pFluxBox->setChecked(m_bFlux);
    m_pPowerBox->setChecked(m_bPower);
    m_pVoltageBox->setChecked(m_bVoltage);
    m_pCurrentBox->setChecked(m_bCurrent);
    m_pEfficacyBox->setChecked(m_bEfficacy);
}

void CLMView::SwitchesFromForm() {
    m_bFlux = m_pFluxBox->isChecked();
    m_bPower = m_pPowerBox->isChecked();
    m_bVoltage = m_pVoltageBox->isChecked();
    m_bCurrent = m_pCurrentBox->isChecked();
    m_bEfficacy = m_pEfficacyBox->isChecked();
}

// The chart judges by its own copy of the rules, so a change in the document shows in the result
// only after this copy and a new DrawCurves.
void CLMView::CopyBasisToChart() { m_pChart->m_Judge = m_doc.m_Judge; }

// Brings the chart, the run state and the plot to the document, whether it is new or already holds
// points. DrawCurves has to come before ShowResults, because drawing does the judging and
// ShowResults reads the texts it leaves in the chart.
void CLMView::OnInitialUpdate() {
    CopyBasisToChart();
    if (m_doc.m_nCount <= 0) {
        // A new test: dated today, with the electrical series.
        m_doc.m_strDate = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
        m_doc.m_bElectrical = 1;
    }
    // From here on resizeEvent skips its oversized first draw.
    m_bLayoutPending = 0;
    m_pChart->m_nInterval = m_doc.m_nInterval;
    m_pChart->m_bTemperature = m_doc.m_bTemperature;
    m_pChart->m_bMeter = m_doc.m_bElectrical;
    m_pChart->m_nCount = m_doc.m_nCount;
    m_pChart->m_nCursor = 0;
    m_pChart->m_bCursorMode = 0;
    g_bTestRun = 0;
    m_queue.Clear();  // nothing of an earlier run reaches this document
    DrawCurves();
    ShowResults();
}

void CLMView::DrawCurves() { m_pChart->DrawCurves(); }

// Fills the plot from the global arrays, adjusts its axes and writes the result line. It does not
// judge, so DrawCurves has to run first when points or rules have changed.
void CLMView::ShowResults() {
    // Override cursors are stacked, so a return added before the restoring call at the end would
    // leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool electrical = m_doc.m_bElectrical != 0, temperature = m_doc.m_bTemperature != 0;
    // The four switches that need the electrical series are cleared in the members and on the
    // form. Efficacy is among them because it divides by the power.
    if (!electrical) {
        m_bEfficacy = m_bCurrent = m_bPower = m_bVoltage = 0;
        SwitchesToForm();
    }
    // Keeps the loops inside the arrays whatever the document's count says.
    const int n = std::clamp(m_doc.m_nCount, 0, MAX_POINTS);
    // The starting values are floors for the divisors below: a series of zeros is divided by 1 or
    // 0.001 and not by zero. They also mean that a maximum of 0.5 V is drawn at 50 %, not at 100
    // %.
    float vmax = 1.0f, imax = 0.001f;
    for (int i = 0; i < n; ++i) {
        if (g_fVoltage[i] > vmax) vmax = g_fVoltage[i];
        if (g_fCurrent[i] > imax) imax = g_fCurrent[i];
    }
    std::array<std::vector<float>, CPlotDisplay::kChannels> ys;
    ys[0].assign(g_fFlux, g_fFlux + n);
    if (electrical) {
        ys[1].assign(g_fPower, g_fPower + n);
        ys[2].resize(size_t(n));
        ys[3].resize(size_t(n));
        ys[4].resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            // With a maximum of 220 V, a reading of 110 V is drawn at 50 %.
            ys[2][size_t(i)] = g_fVoltage[i] * 100.0f / vmax;
            ys[3][size_t(i)] = g_fCurrent[i] * 100.0f / imax;
            // A point without power would divide by zero, so its efficacy is drawn as 0.
            ys[4][size_t(i)] = g_fPower[i] > 0.0f ? g_fFlux[i] / g_fPower[i] : 0.0f;
        }
    }
    if (temperature) ys[5].assign(g_fTemperature, g_fTemperature + n);
    // Has to come before the axis adjustments, which start from the ranges fitted to these points.
    // Series that the document does not have are passed empty.
    m_pPlot->SetData(m_doc.m_nInterval, std::move(ys));

    // From the fitted ranges: room above the flux and power, two degrees
    // around the temperature.
    auto& y0 = m_pPlot->YAxis(0);
    // min + span is the top of the fitted range. The new range runs from 0 to 1.3 times that top,
    // so 900 to 1000 lm becomes 0 to 1300. The span has to be worked out before min is cleared.
    y0.span = 1.3 * (y0.min + y0.span);
    y0.min = 0.0;
    if (electrical) {
        auto& y1 = m_pPlot->YAxis(1);
        y1.span = 1.2 * (y1.min + y1.span);
        y1.min = 0.0;
        auto& y2 = m_pPlot->YAxis(2);
        // Moving min down by 2 also moves the top down, so the span grows by 4 to gain 2 at each
        // end: 24 to 26 becomes 22 to 28.
        y2.min -= 2.0;
        y2.span += 4.0;
    }
    m_pPlot->YAxis(0).visible = m_bFlux;
    m_pPlot->YAxis(1).visible = m_bPower;
    m_pPlot->YAxis(2).visible = temperature;
    m_pPlot->YAxis(3).visible = m_bEfficacy;
    // The shared axis stays as long as one of its two curves is shown.
    m_pPlot->YAxis(4).visible = m_bVoltage || m_bCurrent;
    const bool channelShown[CPlotDisplay::kChannels] = {bool(m_bFlux),    bool(m_bPower),    bool(m_bVoltage),
                                                        bool(m_bCurrent), bool(m_bEfficacy), temperature};
    for (int c = 0; c < CPlotDisplay::kChannels; ++c) m_pPlot->ChannelAt(c).visible = channelShown[c];
    m_pPlot->update();

    m_pLabel->setText(QString::fromStdString(FormatResultLine(m_pChart->m_strRiseTime, m_pChart->m_strSteadyTime,
                                                              m_pChart->m_Judge.m_bManual,
                                                              m_pChart->m_Judge.m_fEndFlux, g_bEnglish)));
    QApplication::restoreOverrideCursor();
}

// The document takes the new rules only on OK. The refresh runs after Cancel too, where it repeats
// the judgement by the old rules.
void CLMView::OnJudgeBasis() {
    CJudgeBasisDlg dlg(m_doc.m_Judge, m_pProfile, this);
    if (dlg.exec() == QDialog::Accepted) m_doc.m_Judge = dlg.Basis();
    CopyBasisToChart();
    DrawCurves();
    ShowResults();
}

void CLMView::OnTestInfo() {
    // The document's texts and the dialog's fields, pair by pair.
    using Text = std::pair<std::string CLMDoc::*, std::string CTestInfoDlg::*>;
    // One table of member pointers drives both copies, so a text added here goes into the dialog
    // and comes back.
    static const Text kTexts[] = {
        {&CLMDoc::m_strDate, &CTestInfoDlg::m_strDate},
        {&CLMDoc::m_strModel, &CTestInfoDlg::m_strModel},
        {&CLMDoc::m_strNumber, &CTestInfoDlg::m_strNumber},
        {&CLMDoc::m_strRemark, &CTestInfoDlg::m_strRemark},
        {&CLMDoc::m_strTester, &CTestInfoDlg::m_strTester},
        {&CLMDoc::m_strTemperature, &CTestInfoDlg::m_strTemperature},
        {&CLMDoc::m_strHumidity, &CTestInfoDlg::m_strHumidity},
    };
    CTestInfoDlg dlg(this);
    for (const auto& [doc, field] : kTexts) dlg.*field = m_doc.*doc;
    if (dlg.exec() != QDialog::Accepted) return;  // Cancel: the texts stay as they were
    for (const auto& [doc, field] : kTexts) m_doc.*doc = dlg.*field;
}

// The points and the judgement do not depend on the switches, so no new DrawCurves is needed.
void CLMView::OnCurveSwitch() {
    SwitchesFromForm();
    ShowResults();
}

void CLMView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The chart's image keeps the size of its first draw: make that large.
    if (m_bLayoutPending) {
        m_pChart->setGeometry(0, 0, 2000, 2000);
        m_pChart->DrawCurves();
    }
    m_pChart->setGeometry(rect());
    m_pChart->DrawCurves();
    // The band's height depends on the width, since a narrow view stacks the groups, so it is
    // settled before the plot is placed.
    const int band = LayOutBand(width());
    m_pBand->setGeometry(0, 0, width(), band);
    // The plot takes what the band leaves, or no height at all when the view is lower than the
    // band.
    m_pPlot->setGeometry(0, band, width(), std::max(height() - band, 0));
}

// Puts the two groups side by side when the width has room for both, otherwise one above the
// other, and returns the height the band needs. Widgets move only when the number of rows changes;
// other calls just measure.
int CLMView::LayOutBand(int width) {
    QGridLayout& g = *m_pBandGrid;
    const QMargins m = g.contentsMargins();
    // The width of one row: both margins, both groups and the gap. horizontalSpacing() can be
    // negative when the style has no uniform spacing, and then counts as 0.
    const int oneRow = m.left() + m_pViewGroup->sizeHint().width() + std::max(g.horizontalSpacing(), 0) +
                       m_pLiveGroup->sizeHint().width() + m.right();
    const bool side = width >= oneRow;
    const int want = side ? 1 : 2;
    if (m_nBandRows != want) {
        m_nBandRows = want;
        g.removeWidget(m_pViewGroup);
        g.removeWidget(m_pLiveGroup);
        g.removeWidget(m_pLabel);
        // The spare width goes to column 1 side by side and to column 0 when stacked, so the
        // stretch of the earlier arrangement has to be cleared first.
        g.setColumnStretch(0, 0);
        g.setColumnStretch(1, 0);
        g.addWidget(m_pViewGroup, 0, 0, Qt::AlignLeft);
        g.addWidget(m_pLiveGroup, side ? 0 : 1, side ? 1 : 0);
        // The groups fill rows 0 to want - 1, so want is the first free row; the label spans both
        // columns there.
        g.addWidget(m_pLabel, want, 0, 1, 2);
        g.setColumnStretch(side ? 1 : 0, 1);
        // Drops cached sizes, so that the height returned below belongs to the new arrangement.
        g.invalidate();
    }
    return std::max(g.sizeHint().height(), g.minimumSize().height());
}

}  // namespace talvex

namespace talvex {
namespace {

// The names are matched exactly; any other type counts as having no sensor, and its temperature
// curve is not shown.
bool HasTemperatureSensor(const std::string& type) {
    return type == "ZEL-50" || type == "ZEL-50(PLUS)" || type == "ZEL-80" || type == "ZEL-700";
}

// Where the thread's entries are taken in slices, so the window keeps
// answering while a backlog is stored.
constexpr int kSliceMs = 20;
// DrainProgress looks at the clock only between batches, so the batch size limits how far it can
// overrun its slice.
constexpr size_t kTakeAtOnce = 64;

}  // namespace

// Can stay true after the run flag is cleared, until the thread and the worker have finished. This
// keeps a new start or an options change away from instruments still in use.
bool CLMView::Running() const {
    return g_bTestRun != 0 || m_pPhotometer->ThreadRunning() || m_pStarter->Busy();
}

bool CLMView::CheckingLamp() const { return m_pStarter->Busy(); }

// Returns whether the chosen head has what it needs. An old ZEL-50 loads nothing, another ZEL-50
// uses LoadTempCal, and the remaining types use LoadCalibration.
bool CLMView::ReloadCalibration() {
    CPhotometer& ph = *m_pPhotometer;
    if (ph.m_strLmType == "ZEL-50") return ph.m_bOldZel50 ? true : ph.LoadTempCal() != 0;
    return ph.LoadCalibration() != 0;
}

// The options into the photometer object, the run state, the document and the chart.
void CLMView::OptionsToDocument() {
    m_pPhotometer->ApplyOptions(m_options);
    m_options.Publish();
    m_doc.m_nInterval = m_options.IntervalSeconds();
    m_doc.m_bTemperature = HasTemperatureSensor(m_options.m_strLmType) ? 1 : 0;
    // The chart holds its own interval and temperature flag, which have to stay equal to the
    // document's.
    m_pChart->m_nInterval = m_doc.m_nInterval;
    m_pChart->m_bTemperature = m_doc.m_bTemperature;
}

void CLMView::OnTestOptions() {
    // Recorded points share one interval, so the options are closed once the first point exists.
    if (Running() || m_doc.m_nCount >= 1) return;
    CTestOptionsDlg dlg(m_options, m_pProfile, *m_pSupply, this);
    if (dlg.exec() != QDialog::Accepted) return;
    m_options = dlg.Options();
    OptionsToDocument();
    DrawCurves();
    ReloadCalibration();  // of the head now chosen
    ShowResults();
    emit RunStateChanged();
}

// The lamp switched on by the program, where the options say so; false when
// a step refused (after its message).
bool CLMView::SwitchLampOn() {
    // Operator means that there is no lamp for the program to switch off. The source changes only
    // after a lighting step has succeeded.
    m_lampSource = LampSource::Operator;
    if (!g_bMeterOn) return true;
    g_bBallastMeter = m_options.m_strPowerType == kBallastType ? 1 : 0;
    if (g_bBallastMeter) {
        // Refuses before anything is lit when the limits cannot be read.
        if (!m_pSupply->ReadLimitSet(g_strAppPath)) return false;
        m_pSupply->m_strPort = m_options.m_strPowerCom;
    }
    if (g_bSupplyLampCtrl) {
        // A supply that was not set (failed or cancelled, and then reset)
        // has not lit the lamp.
        if (AdjustSupply(m_options, this).result != 0) return false;
        m_lampSource = LampSource::Supply;
    }
    if (g_bBallastMeter) {
        // A ballast lamp that is already lit is not lit a second time.
        if (!g_bBallastLampOn && !LightBallast(*m_pSupply, m_pProfile, this)) return false;
        m_lampSource = LampSource::Ballast;  // lit now or from the ballast dialog
    }
    return true;
}

// True means that the lamp-on check is under way; measuring begins later, in OnLampChecked. False
// means that this call started no run: one is active, points exist, the tables are missing, or a
// lamp step or the user refused.
bool CLMView::OnStartTest() {
    if (Running() || m_doc.m_nCount >= 1) return false;
    CPhotometer& ph = *m_pPhotometer;
    // Has to come first, because the photometer's type and method are tested below.
    OptionsToDocument();

    if (g_bPhotometerOn) ReloadCalibration();
    // The spectral method computes the flux from the colour standard tables:
    // without them every point would be recorded as 0 lm. Known before any
    // lamp is switched on for a test that cannot run.
    if (g_bPhotometerOn && ph.m_strLmType == "ORVA-2000" && !LoadColorStandard(g_strAppPath) &&
        ph.m_nOrvaMethod != 0) {
        // Reached only with a method other than 0. With method 0 the tables are loaded too, but a
        // failed load does not stop the test.
        platform::ShowMessage2(g_bEnglish, "光谱法所需的色度标准表未能读入，测试未开始!",
                               "The spectral method needs the colour standard tables; the test was not started.",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return false;
    }
    if (!SwitchLampOn()) return false;
    // With neither supply nor ballast in charge, the user has to light the lamp. Any answer but OK
    // ends the start before the run flag is set.
    if (!g_bSupplyLampCtrl && !g_bBallastMeter) {
        const int answer = platform::ShowMessage(platform::Message{
            platform::Pick(g_bEnglish, "按确定后进入点灯检测，请马上点灯!", "Press the OK button,then power the lamp at once."),
            platform::Pick(g_bEnglish, "开始测试", "Ready test"), platform::MsgButtons::OkCancel,
            platform::MsgIcon::Question});
        if (answer != platform::kIdOk) return false;
    }
    g_bFirstSpectral = 1;
    g_bFirstSample = 1;
    // Has to be set before the worker starts, because the check takes a cleared flag as the order
    // to stop.
    g_bTestRun = 1;

    // The check reads the instruments for as long as the lamp takes to light:
    // on a worker, with the wait cursor, while the window goes on answering.
    // Stop (the run flag cleared) ends it.
    const MeasureReaders readers = m_readers;
    // The worker gets its own copies of the readers and the option values. Only the photometer is
    // passed as a pointer, which the wait in the destructor keeps valid.
    CPhotometer* photometer = &ph;
    LampOnCheck check;
    check.method = m_options.m_nOnType;
    check.meterOn = g_bMeterOn;
    check.photometerOn = g_bPhotometerOn;
    check.powerThreshold = m_options.m_fPowerOver;
    check.fluxThreshold = m_options.m_fFluxOver;
    check.readPower = [readers, photometer](float* power) {
        float v = 0, c = 0;
        // A reader set in m_readers takes the place of the instrument. The voltage and current are
        // dropped, since the check needs only the power.
        return readers.meter ? readers.meter(power, &v, &c) : photometer->ReadMeter(power, &v, &c);
    };
    check.readFlux = [readers, photometer](float* flux) {
        float t = 0;
        return readers.sample ? readers.sample(flux, &t) : photometer->SampleRetry(flux, &t);
    };
    check.stopped = [] { return g_bTestRun == 0; };
    // CheckLampOn runs on the worker; its result goes to OnLampChecked, which decides whether
    // measuring starts.
    m_pStarter->Run([check] { return CheckLampOn(check); }, [this](int lit) { OnLampChecked(lit); });
    emit RunStateChanged();
    return true;
}

// Second stage of the start. The run flag is tested again because Stop may have come during the
// check. In that case, as when the lamp is not lit or the thread does not start, the flags are
// reset and LampOff is called.
void CLMView::OnLampChecked(int lit) {
    bool started = false;
    if (lit && g_bTestRun) {
        // The filter and the queue have to be fresh before the thread can push its first entry.
        m_filter = AbnormalDataFilter{};
        m_queue.Clear();
        const MeasureReaders readers = m_readers;
        started = m_pPhotometer->StartThread([this, readers](CPhotometer* p) {
            // On the measurement thread this callback only pushes into the queue; the document and
            // the widgets are left to DrainProgress.
            return MeasureThread(
                p, [this](const TestProgress& entry) { m_queue.Push(entry); }, readers);
        });
        if (started) m_pDrainTimer->start();
    }
    if (!started) {
        g_bTestRun = 0;
        g_bFirstSample = 0;
        LampOff();
    }
    emit RunStateChanged();
}

// A lamp that the program switched on for this test goes off again when the
// test ends early (refused start, stop, failure, closing); the instrument is
// left alone until the measurement thread has let it go.
void CLMView::LampOff() {
    // Taking the source also resets it, so a second call for the same test finds Operator and does
    // nothing.
    const LampSource source = std::exchange(m_lampSource, LampSource::Operator);
    if (source == LampSource::Operator) return;
    if (source == LampSource::Ballast) g_bBallastLampOn = 0;
    // A copy, so that a later change of m_options does not reach the worker.
    const TestOptions options = m_options;
    CLampSupply* supply = m_pSupply;
    const CPhotometer* ph = m_pPhotometer.get();
    // The wait for the measurement thread happens on the worker, so the window goes on answering.
    // Running() stays true until this job is done, so no new test can start in between.
    m_pStarter->Run(
        [source, options, supply, ph] {
            while (ph->ThreadRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            SwitchLampOff(source, options, *supply);
            return 0;
        },
        [this](int) { emit RunStateChanged(); });
}

// Asks for the end without waiting for it. The drain timer goes on, so points already queued are
// still stored.
void CLMView::OnStopTest() {
    g_bTestRun = 0;
    // A stop during the lamp-on check is handled where the check ends.
    if (!m_pStarter->Busy()) LampOff();
    emit RunStateChanged();
}

// The start's worker may wait for the user's answer to a question, which is
// shown on this thread: events other than input are served meanwhile.
void CLMView::WaitForStartWorker() {
    // A loop, because OnLampChecked may call LampOff when the check ends and so give the worker a
    // new job.
    while (m_pStarter->Busy()) {
        QEventLoop loop;
        connect(m_pStarter.get(), &orva::CommandRunner::Idle, &loop, &QEventLoop::quit);
        // Asked again after connecting: if the worker went idle in the meantime, its signal is
        // already gone and the loop would wait for nothing.
        if (m_pStarter->Busy()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// Returns only when worker and thread are done. The worker comes first because the end of its
// check can start the thread; the queue is read after the join, when it is complete.
void CLMView::EndRun() {
    g_bTestRun = 0;
    WaitForStartWorker();
    m_pPhotometer->JoinThread();
    // Points that were read before the end are kept; the end's own message
    // (complete or failed) is no longer news.
    bool due = false;
    for (const TestProgress& p : m_queue.Take(size_t(MAX_POINTS))) {
        // Progress 1 with detail 0 is a point. Drawing is put off, so that one Redraw after the
        // loop serves them all.
        if (p.progress == 1 && p.detail == 0) due |= OnTestProgress(p, false);
        else if (p.progress == 1) m_lampSource = LampSource::Operator;  // the run had come to its end
    }
    if (due) Redraw();
    m_pDrainTimer->stop();
    LampOff();
    // LampOff may have given the worker a new job, which has to end before the caller goes on.
    WaitForStartWorker();
    emit RunStateChanged();
}

// Each of these has its own case in CommandState; a command added without one is reported as
// enabled and unchecked.
const int CLMView::kCommandIds[12] = {kCmdTestOptions, kCmdStartTest, kCmdStopTest, kCmdAbnormalFilter,
                                      kCmdCursor,      kCmdCursorLeft, kCmdCursorRight, kCmdCursorFastLeft,
                                      kCmdCursorFastRight, kCmdZoomIn,  kCmdZoomOut,    kCmdShowUI};

// Works out whether a command is enabled and whether it is checked. The zoom handlers ask here as
// well, so the limits stand in one place.
CLMView::CommandUi CLMView::CommandState(int id) const {
    const CChartStatic& c = *m_pChart;
    const bool empty = m_doc.m_nCount < 1;
    switch (id) {
        // The options and the instruments are not changed under a run or its lamp-on check.
        case kCmdTestOptions: return {empty && !Running(), false};
        case kCmdStartTest: return {empty && !Running(), false};
        // Looks at the run flag alone, so Stop is off at once after use, even while the thread is
        // still finishing.
        case kCmdStopTest: return {g_bTestRun != 0, false};
        case kCmdAbnormalFilter: return {true, m_bAbnormalFilter != 0};
        case kCmdCursor: return {!empty, c.m_bCursorMode != 0};
        case kCmdCursorLeft:
        case kCmdCursorRight:
        case kCmdCursorFastLeft:
        case kCmdCursorFastRight: return {c.m_bCursorMode != 0, false};
        // A whole step has to be left, so the window never falls below kWindowMin; zooming out
        // keeps to kWindowMax in the same way.
        case kCmdZoomIn: return {c.m_nWindow >= kWindowMin + kWindowStep, false};
        case kCmdZoomOut: return {c.m_nWindow <= kWindowMax - kWindowStep, false};
        case kCmdShowUI: return {c.m_bMeter != 0, c.m_bMeter != 0 && c.m_bShowUI != 0};
        default: return {true, false};
    }
}

void CLMView::OnCursorMode() {
    if (m_doc.m_nCount < 1) return;
    m_pChart->m_bCursorMode = !m_pChart->m_bCursorMode;
    DrawCurves();
}

// The cursor moves within the points recorded; the previous place is kept.
void CLMView::MoveCursor(int delta) {
    CChartStatic& c = *m_pChart;
    if (!c.m_bCursorMode) return;
    c.m_nPrevCursor = c.m_nCursor;
    // With 100 points the cursor stays within 0 to 99: from 95, a step of 20 ends at 99. The inner
    // max keeps the upper limit at 0 without points, since clamp needs its limits in order.
    c.m_nCursor = std::clamp(c.m_nCursor + delta, 0, std::max(c.m_nCount - 1, 0));
    DrawCurves();
}

void CLMView::OnCursorLeft() { MoveCursor(-1); }
void CLMView::OnCursorRight() { MoveCursor(1); }
// A twentieth of the window, in whole points: 401 / 20 gives 20.
void CLMView::OnCursorFastLeft() { MoveCursor(-(m_pChart->m_nWindow / 20)); }
void CLMView::OnCursorFastRight() { MoveCursor(m_pChart->m_nWindow / 20); }

void CLMView::OnZoomIn() {
    if (!CommandState(kCmdZoomIn).enabled) return;
    // Fewer points across the same plot spread the curve out, so zooming in makes the window
    // smaller.
    m_pChart->m_nWindow -= kWindowStep;
    DrawCurves();
}

void CLMView::OnZoomOut() {
    if (!CommandState(kCmdZoomOut).enabled) return;
    m_pChart->m_nWindow += kWindowStep;
    DrawCurves();
}

void CLMView::OnShowUI() {
    if (!m_pChart->m_bMeter) return;
    m_pChart->m_bShowUI = !m_pChart->m_bShowUI;
    DrawCurves();
}

// Stores queued entries for about kSliceMs and leaves the rest to the next tick. Points in one
// slice share a redraw, which due remembers.
void CLMView::DrainProgress() {
    QElapsedTimer slice;
    slice.start();
    bool due = false;
    while (slice.elapsed() < kSliceMs) {
        const std::vector<TestProgress> batch = m_queue.Take(kTakeAtOnce);
        if (batch.empty()) break;
        for (const TestProgress& p : batch) {
            if (p.progress == 1 && p.detail == 0) {
                due |= OnTestProgress(p, false);
                continue;
            }
            // The next entry brings up a message, so the points before it are drawn first and the
            // user sees the curve up to date.
            if (due) Redraw();
            due = false;
            OnTestProgress(p);
        }
    }
    if (due) Redraw();
    // The thread is asked first: once it has ended nothing more is pushed, so an empty queue is
    // final. The other way round, a last entry could arrive between the two tests and stay behind.
    if (!m_pPhotometer->ThreadRunning() && m_queue.Empty()) m_pDrainTimer->stop();
}

void CLMView::Redraw() {
    DrawCurves();
    ShowResults();
    ++m_nRedraws;
}

// Handles one entry. Progress 0 is a failure with its cause in detail, another progress with a
// nonzero detail is the regular end, and the rest are points. Returns true when the stored point
// makes a redraw due, and draws it here only if redraw is set.
bool CLMView::OnTestProgress(const TestProgress& p, bool redraw) {
    if (p.progress == 0 || p.detail != 0) {
        // The run state is settled and announced before the message is shown, so the commands are
        // already right while it is open.
        g_bTestRun = 0;
        if (p.progress == 0) LampOff();
        else m_lampSource = LampSource::Operator;  // a run that came to its end keeps its lamp
        emit RunStateChanged();
        if (p.progress == 0) {
            platform::ShowMessage2(g_bEnglish, FailureMessage(0, p.detail, m_pPhotometer->m_strLmType),
                                   FailureMessage(1, p.detail, m_pPhotometer->m_strLmType), platform::MsgButtons::Ok,
                                   platform::MsgIcon::Info);
        } else {
            platform::ShowMessage2(g_bEnglish, "测试结束，请保存数据!", "Please save data!", platform::MsgButtons::Ok,
                                   platform::MsgIcon::Info);
        }
        return false;
    }
    const int n = m_doc.m_nCount;
    // A full series takes no more points; later entries are dropped.
    if (n < 0 || n >= MAX_POINTS) return false;
    float flux = p.flux;
    // Only the flux is filtered. The filter is given the stored value before this one, itself
    // already filtered, so the first point passes unchanged.
    if (m_bAbnormalFilter && n > 0) flux = m_filter.Apply(n, g_fFlux[n - 1], flux);
    m_pFluxEdit->setText(QString::asprintf("%.5g", double(flux)));
    if (m_doc.m_bElectrical == 1) {
        m_pPowerEdit->setText(QString::asprintf("%.5g", double(p.power)));
        m_pVoltageEdit->setText(QString::asprintf("%.5g", double(p.voltage)));
        m_pCurrentEdit->setText(QString::asprintf("%.5g", double(p.current)));
    } else {
        m_pPowerEdit->clear();
        m_pVoltageEdit->clear();
        m_pCurrentEdit->clear();
    }
    // n is the old count and so the index of the new point: the first goes to 0 and makes the
    // count 1. The counts are raised only after all five values are stored.
    g_fFlux[n] = flux;
    g_fPower[n] = p.power;
    g_fTemperature[n] = p.temperature;
    g_fVoltage[n] = p.voltage;
    g_fCurrent[n] = p.current;
    m_doc.m_nCount = n + 1;
    m_pChart->m_nCount = n + 1;
    m_doc.SetModifiedFlag();
    if (n == 0) emit RunStateChanged();  // a test with points takes no new options
    // Decided on the new count; a point that causes no redraw is stored all the same.
    if (!RedrawDue(n + 1)) return false;
    if (redraw) Redraw();
    return true;
}

}  // namespace talvex

namespace talvex {

void CLMView::OnExportData() {
    const QString name = QString::fromStdString(DefaultExportName(m_doc.GetPathName())) + ".CSV";
    QFileDialog dlg(this, QString(), name, "Export Excel file(*.CSV)");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Added by the dialog when the user types a name without a suffix.
    dlg.setDefaultSuffix("CSV");
    dlg.setOption(QFileDialog::ReadOnly, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    ExportData(dlg.selectedFiles().first());
}

// Returns whether the file was written. A failure is reported to the user here, so the caller need
// not do it.
bool CLMView::ExportData(const QString& path) {
    const std::string p = path.toStdString();
    if (WriteExportFile(p, ExportDataText(m_doc))) return true;
    platform::ShowMessage(platform::Message{platform::Pick(g_bEnglish, "文件" + p + "无法创建！", "Can not create file"),
                                            platform::Pick(g_bEnglish, "保存数据", "Save Data"),
                                            platform::MsgButtons::Ok, platform::MsgIcon::Error});
    return false;
}

void CLMView::OnExportPicture() {
    const QString name = QString::fromStdString(DefaultExportName(m_doc.GetPathName()));
    QFileDialog dlg(this, QString(), name, "BMP Files(*.BMP);;Jpeg Files(*.JPG)");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("BMP");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QString path = dlg.selectedFiles().first();
    if (dlg.selectedNameFilter().startsWith("Jpeg") && QFileInfo(path).suffix().isEmpty()) path += ".JPG";
    // The path waits in a member until the timer fires. With the view as its context, the call is
    // dropped if the view is destroyed first.
    m_strPicturePath = path;
    // After the dialog has gone and the view is painted again.
    QTimer::singleShot(500, this, [this] { ExportPicture(m_strPicturePath); });
}

// Saves what the view shows, less 2 pixels on each side: a view of 800 x 600 gives 796 x 596 at a
// pixel ratio of 1. Returns false when nothing is left or the file cannot be written.
bool CLMView::ExportPicture(const QString& path) {
    const QRect area = rect().adjusted(2, 2, -2, -2);
    if (area.isEmpty()) return false;
    const QImage picture = grab(area).toImage().convertToFormat(QImage::Format_RGB888);
    if (picture.isNull()) return false;
    const QString suffix = QFileInfo(path).suffix().toUpper();
    // The suffix decides the format, in capitals or not: JPG and JPEG give a JPEG file, anything
    // else gives BMP data.
    QImageWriter writer(path, suffix == "JPG" || suffix == "JPEG" ? "jpeg" : "bmp");
    if (!writer.write(picture)) return false;
    if (m_openPicture) m_openPicture(path);
    return true;
}

}  // namespace talvex

namespace talvex {

void CLMView::DrawReport(QPainter& p, const QRect& page) { DrawTestReport(p, page, m_doc, *m_pChart, *m_pPlot); }

// Returns false without points or when the printer cannot be opened, and otherwise reports whether
// the painter ended properly.
bool CLMView::PrintReport(QPrinter& printer) {
    if (m_doc.m_nCount < 1) return false;
    QPainter p;
    if (!p.begin(&printer)) return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Unless the printer is set to full page, the painter's origin is already the corner of the
    // printable area, so only the size is taken over; keeping the offset would count the margins
    // twice.
    DrawReport(p, QRect(QPoint(0, 0), page.size()));
    return p.end();
}

}  // namespace talvex
