// The reflectance/transmittance calibration page.
#include "USBCalTR.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>

#include "AppGlobals.h"
#include "RouCalRefs.h"
#include "RouDraw.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/ChartStatic.h"
#include "ui/DialogSupport.h"
#include "ui/InfoWnd.h"
#include "ui/UiThread.h"

namespace {
// Measures a white plate or the open beam on a worker and stores the resulting record as a
// reference. OnCalibrate validates and saves the controls, copies them into a RouCalSettings and
// starts m_run with three event callbacks. Each callback goes through RunOnUiThread, so m_RouData,
// the edit fields and the chart are changed there and not on the worker. TakeScan replaces
// m_RouData with every scan handed over, and the end event joins the run before the controls come
// back. OnSave then writes m_RouData, and Running() keeps it, a second run and the settings dialog
// out while a run is busy.
constexpr const char* kSection = "USB_CAL_TR";

}  // namespace

// One function object shared by every page of this class. It is empty until assigned, so
// OnSettings tests it before calling.
CUSBCalTR::HeadSettingsDialog& CUSBCalTR::HeadSettings() {
    static HeadSettingsDialog dialog;
    return dialog;
}

// The order matters: Build fills the controls from the profile values, and ApplyType and
// EnableControls look up widgets that exist only after Build.
CUSBCalTR::CUSBCalTR(CSpecEngine& engine, QWidget* parent)
    : CScanPage(Tr("反射率/透射率定标", "Reflectance/Transmittance Calibration"), parent),
      m_engine(engine),
      m_run(engine),
      m_RouData(engine.m_fWL1, engine.m_fWL2) {
    setObjectName(QStringLiteral("CUSBCalTR"));
    orva::PrepareUiThread();
    const platform::Profile profile = OpenAppProfile();
    m_fIntTime = static_cast<float>(profile.GetFloat(kSection, "IntTime", 100.0));
    m_iAveN = profile.GetInt(kSection, "AVE N", 10);
    // Any nonzero stored value becomes 1, so a stored 3 selects transmittance just as 1 does.
    m_iTypeCal = profile.GetInt(kSection, "TYPE CAL", 0) != 0 ? 1 : 0;
    m_bZero = profile.GetInt(kSection, "ZERO", 0) != 0 ? 1 : 0;
    m_RouData.m_bHaveData = 0;
    m_RouData.m_iKind = 0;
    Build();
    ApplyType();
    EnableControls(false);
    // Must follow EnableControls(false), which enables this Save button along with the others.
    findChild<QPushButton*>("1047")->setEnabled(false);  // nothing measured yet
}

// The run's callbacks capture this page, so the run is told to stop and then joined before the
// members go away.
CUSBCalTR::~CUSBCalTR() {
    m_run.Stop();
    m_run.Join();
}

void CUSBCalTR::Build() {
    auto* g = new QGridLayout(this);
    m_pChart = Named(new CChartStatic(this), "1089");
    m_pChart->setMinimumSize(560, 320);
    g->addWidget(m_pChart, 0, 0, 1, 6);

    g->addWidget(RangeLabel(m_engine), 1, 0);
    m_pIntTime = Named(new QLineEdit(orva::FormatG(m_fIntTime), this), "1001");
    g->addWidget(m_pIntTime, 1, 1);
    g->addWidget(new QLabel(Tr("平均次数", "Average"), this), 1, 2);
    m_pAveN = Named(new QLineEdit(QString::number(m_iAveN), this), "1073");
    g->addWidget(m_pAveN, 1, 3);
    m_pPeak = Named(new QLabel(this), "1027");
    g->addWidget(m_pPeak, 1, 4);
    QLabel* settings = LinkLabel("1230", Tr("设置...", "Settings..."), [this] { OnSettings(); });
    g->addWidget(settings, 1, 5);

    m_pReflect = Named(new QRadioButton(Tr("反射率定标", "Reflectance Cal."), this), "1024");
    m_pTransmit = Named(new QRadioButton(Tr("透射率定标", "Transmittance Cal."), this), "1025");
    auto* group = new QButtonGroup(this);
    group->addButton(m_pReflect);
    group->addButton(m_pTransmit);
    (m_iTypeCal ? m_pTransmit : m_pReflect)->setChecked(true);
    g->addWidget(m_pReflect, 2, 0);
    g->addWidget(m_pTransmit, 2, 1);
    m_pZero = Named(new QCheckBox(Tr("定标前先校零(&Z)", "&Zero before calibration"), this), "1201");
    m_pZero->setChecked(m_bZero != 0);
    g->addWidget(m_pZero, 2, 2, 1, 2);
    // clicked comes from the user and not from setChecked, so the constructor calls ApplyType
    // itself for the initial state.
    for (QRadioButton* r : {m_pReflect, m_pTransmit})
        connect(r, &QRadioButton::clicked, this, [this] {
            m_iTypeCal = m_pTransmit->isChecked() ? 1 : 0;
            ApplyType();
        });

    g->addWidget(Named(new QLabel(Tr("标准反射板反射率：", "Reflectance of the standard plate:"), this), "1088"), 3, 0, 1, 2);
    m_pPlate = Named(new QComboBox(this), "1200");
    // The shorter list sets the count, so neither index runs past its end: 5 wavelengths with 4
    // values give 4 entries.
    const size_t n = std::min(m_engine.m_RrouSta.wl.size(), m_engine.m_RrouSta.value.size());
    for (size_t i = 0; i < n; ++i)
        m_pPlate->addItem(QString::asprintf("%.1fnm: %.4f", m_engine.m_RrouSta.wl[i], m_engine.m_RrouSta.value[i]));
    if (n > 0) m_pPlate->setCurrentIndex(0);
    g->addWidget(m_pPlate, 3, 2, 1, 2);
    g->addWidget(Named(new QLabel(Tr("注:校零必须先放置好校零装置.", "Note: place the zeroing fitting before zeroing."), this),
                       "1012"),
                 4, 0, 1, 4);

    struct B {
        const char* id;
        const char* zh;
        const char* en;
        void (CUSBCalTR::*fn)();
    } buttons[] = {
        {"1053", "定  标", "Calibrate", &CUSBCalTR::OnCalibrate},
        {"1020", "停止", "Stop", &CUSBCalTR::OnStop},
        {"1047", "保存", "Save", &CUSBCalTR::OnSave},
    };
    int col = 0;
    // The id becomes the object name by which EnableControls finds the button. The columns run 0,
    // 1, 2, which leaves col at 3 for the hidden button below.
    for (const B& b : buttons) {
        auto* w = Named(new QPushButton(Tr(b.zh, b.en), this), b.id);
        connect(w, &QPushButton::clicked, this, b.fn);
        g->addWidget(w, 5, col++);
    }
    // Reading the plate's file is the engine's, at start; the button stays hidden.
    auto* plateFile = Named(new QPushButton(Tr("读取标准反射板文件", "Read Plate File"), this), "1314");
    plateFile->hide();
    g->addWidget(plateFile, 5, col);
}

// Both numbers are parsed into locals first, so a rejected average also leaves the old integration
// time in place. The average must lie in 1 to 50, the time within the engine's limits.
bool CUSBCalTR::TakeControls() {
    float t = 0;
    int n = 0;
    if (!orva::TakeFloat(m_pIntTime, m_engine.m_fIntTimeMin, m_engine.m_fIntTimeMax, g_bEnglish, &t)) return false;
    if (!orva::TakeInt(m_pAveN, 1, 50, g_bEnglish, &n)) return false;
    m_fIntTime = t;
    m_iAveN = n;
    m_iTypeCal = m_pTransmit->isChecked() ? 1 : 0;
    m_bZero = m_pZero->isChecked() ? 1 : 0;
    return true;
}

void CUSBCalTR::SaveSettings() const {
    platform::Profile profile = OpenAppProfile();
    profile.WriteFloat(kSection, "IntTime", m_fIntTime, "%f");
    profile.WriteInt(kSection, "AVE N", m_iAveN);
    profile.WriteInt(kSection, "TYPE CAL", m_iTypeCal);
    profile.WriteInt(kSection, "ZERO", m_bZero);
}

// Type 0 is reflectance, the only type that uses the plate list. The zeroing box and its note also
// need g_iKV80or90 to be 1. Hiding the box keeps its check mark for when reflectance is chosen
// again.
void CUSBCalTR::ApplyType() {
    const bool reflect = m_iTypeCal == 0;
    findChild<QLabel*>("1088")->setEnabled(reflect);
    m_pPlate->setEnabled(reflect);
    const bool fixture = reflect && g_iKV80or90 == 1;
    m_pZero->setVisible(fixture);
    findChild<QLabel*>("1012")->setVisible(fixture);
}

// Stop is the inverse of the other controls. The zero box is handled apart because it must stay
// disabled when g_iKV80or90 is not 1, even with no run in progress.
void CUSBCalTR::EnableControls(bool running) {
    for (const char* id : {"1001", "1073", "1053", "1047", "1230", "1024", "1025"})
        if (QWidget* w = findChild<QWidget*>(id)) w->setEnabled(!running);
    m_pZero->setEnabled(!running && g_iKV80or90 == 1);
    findChild<QPushButton*>("1020")->setEnabled(running);
}

void CUSBCalTR::ShowCurve() {
    // A chart keeps the size of its first picture: draw once laid out.
    if (Shown()) m_pChart->DrawRouCurve(m_RouData, &m_View, QString());
}

void CUSBCalTR::OnCalibrate() {
    // Running() is tested first, so a click during a run does not read or change any setting.
    if (Running() || !TakeControls()) return;
    SaveSettings();
    EnableControls(true);
    RouCalSettings s;
    s.intTime = m_fIntTime;
    s.aveN = m_iAveN;
    s.typeCal = m_iTypeCal;
    s.zeroCheck = m_bZero;
    s.kv90 = g_iKV80or90;
    s.darkLoaded = g_bTRDarkLoaded;
    s.demo = g_bDemo ? 1 : 0;
    // Captured by value, so the end event reports the type this run was started with.
    const int typeCal = m_iTypeCal;
    RouCalEvents ev;
    ev.scan = [this](const CRouData& record, const RouScanResult& scan) {
        // The callback may run after the worker has moved on, so it owns a copy of the record and
        // does not keep the reference.
        auto copy = std::make_shared<CRouData>(record);
        orva::RunOnUiThread(this, [this, copy, scan] { TakeScan(*copy, scan); });
    };
    ev.intTime = [this](float time, int useHLK) {
        orva::RunOnUiThread(this, [this, time, useHLK] {
            // Only 0 clears the global flag; other values leave it alone. The end event likewise
            // sets it only on 1.
            if (useHLK == 0) g_bUseHLK = 0;
            m_fIntTime = time;
            // The field must follow the member, because TakeControls reads the time back from the
            // field on the next run or save.
            m_pIntTime->setText(orva::FormatG(time));
        });
    };
    ev.end = [this, typeCal](RouCalEnd end, int useHLK) {
        orva::RunOnUiThread(this, [this, typeCal, end, useHLK] {
            // Joined first, so the finished run is gone before the controls return and RunEnded
            // lets a listener start another.
            m_run.Join();
            if (useHLK == 1) g_bUseHLK = 1;
            // A run that reached its scans makes its type the one Save stores.
            if (end == RouCalEnd::Stopped || end == RouCalEnd::ScanFailed) m_iSavedType = typeCal;
            EnableControls(false);
            emit RunEnded();
        });
    };
    // A refused start gives the controls back here.
    if (!m_run.Start(s, m_RouData, std::move(ev))) EnableControls(false);
}

// Only requests the stop; the controls return through the end event.
void CUSBCalTR::OnStop() { m_run.Stop(); }

void CUSBCalTR::TakeScan(const CRouData& record, const RouScanResult& scan) {
    m_RouData = record;
    ShowPeak(m_pPeak, scan.peak, scan.maxAD, true);
    if (scan.overflow) {
        SetInfoText(Tr("信号溢出!请调节...", "Overflow!please adjust..."));
        ShowInfoWnd(this);
        // The timer keeps the page responsive while the notice shows, and with this as its context
        // it does not fire once the page is destroyed.
        QTimer::singleShot(800, this, [] { HideInfoWnd(); });
    }
    ShowCurve();
    emit ScanShown();
}

void CUSBCalTR::OnSave() {
    if (Running()) return;
    PostStatusText("", 0, 0);
    if (platform::ShowMessage2(g_bEnglish, "确定保存定标数据?", "Are you sure?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    if (!TakeControls()) return;
    // The last run's type decides, not the radio button: after a transmittance run (1), choosing
    // reflectance and saving still writes the open-beam reference.
    const int ok = m_iSavedType == 0 ? WriteWhiteRef(m_engine, m_RouData) : WriteOpenBeamRef(m_engine, m_RouData);
    if (ok)
        platform::ShowMessage2(g_bEnglish, "数据保存成功!", "Save the data succeed!");
    else
        platform::ShowMessage2(g_bEnglish, "保存文件失败!", "Save file fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
}

void CUSBCalTR::OnSettings() {
    if (Running() || !HeadSettings()) return;
    // The dialog edits copies, so Cancel leaves the engine untouched. It is given a mode of at
    // most 1: an engine mode of 3 is passed as 1.
    int bin = m_engine.m_iBin, mode = m_engine.m_iMode > 1 ? 1 : m_engine.m_iMode;
    if (!HeadSettings()(this, &bin, &mode)) return;
    m_engine.m_iBin = bin;
    m_engine.m_iMode = mode;
    // Both calls come after the new range and mode are in the engine, so they work with the
    // accepted values.
    m_engine.WriteSettings();
    m_engine.LoadWavecor();
}
