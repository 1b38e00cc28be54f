// The reflectance/transmittance test page.
#include "USBScanTR.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "PictureExport.h"
#include "RouColor.h"
#include "RouDraw.h"
#include "RouDrawSupport.h"
#include "RouFile.h"
#include "RouLamps.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/ChartStatic.h"
#include "ui/ColorLabel.h"
#include "ui/InfoWnd.h"
#include "ui/UiThread.h"

using rou_draw::Fmt;

namespace {
// The language is read at each call, so a text already set on a control keeps its language until
// it is set again.
QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

// Returns the same pointer with its own type, so a control can be made, named and stored in one
// expression. EnableControls and Build later find controls by these names.
template <class W>
W* Named(W* w, const char* id) {
    w->setObjectName(QString::fromLatin1(id));
    return w;
}

// Controls that touch the engine or the record's set-up: off while a scan runs.
constexpr const char* kScanLocked[] = {"1001", "1137", "1184", "1132", "1118", "1119", "1138", "1139",
                                       "1024", "1025", "1009", "1056", "1048", "1122", "1230"};
}  // namespace

// The engine is held by reference and must outlive the page. The order matters: the stored
// settings come before Build, which sets the edits and radios from the members, and LoadLamps
// needs the combo box that Build makes. OnSelectLamp is called by hand because LoadLamps fills the
// list with its signals blocked.
CUSBScanTR::CUSBScanTR(CSpecEngine& engine, QWidget* parent)
    : CPropertyPage(T("反射率/透射率测试", "Reflectance/Transmittance"), parent),
      m_engine(engine),
      m_scanner(engine),
      m_RouData(engine.m_fWL1, engine.m_fWL2) {
    setObjectName(QStringLiteral("CUSBScanTR"));
    orva::PrepareUiThread();
    const platform::Profile profile = OpenAppProfile();
    m_settings.Load(profile);
    m_fIntTime = m_settings.intTime;
    m_iAveN = m_settings.aveN;
    m_iTestType = m_settings.testType;
    m_iShow = m_settings.show;
    m_iDrawType = m_settings.drawType;
    m_iLamp = m_settings.lamp;
    m_RouData.LoadTestInfo(profile);
    m_RouData.m_iKind = 0;
    m_RouData.m_iShow = m_iShow;
    m_RouData.m_iDrawType = m_iDrawType;
    m_View.m_bShowCursor = 1;
    m_View.m_iDrawType = m_iDrawType;
    // Starting a running single-shot timer restarts it: overflows at 0 and 500 ms keep the notice
    // up until 1200 ms.
    m_overflowTimer.setSingleShot(true);
    connect(&m_overflowTimer, &QTimer::timeout, this, [] { HideInfoWnd(); });
    chooseFile = [this](bool save, const QString& initial, const QString& filter) {
        return save ? QFileDialog::getSaveFileName(this, QString(), initial, filter)
                    : QFileDialog::getOpenFileName(this, QString(), initial, filter);
    };
    openPicture = OpenPictureInViewer;
    Build();
    LoadLamps();
    if (m_engine.m_iMode > 1) m_engine.m_iMode = 0;
    OnSelectLamp();
}

// Both workers use this object, so they must have ended before the members go; destroying a
// std::thread that is still joinable would also end the program. The automatic time has no stop
// request here, so its join waits for the measurement to finish. The guarded window may be gone
// already, and the QPointer is null then.
CUSBScanTR::~CUSBScanTR() {
    m_scanner.Stop();
    m_scanner.Join();
    if (m_autoWorker.joinable()) m_autoWorker.join();
    if (m_pGuarded) m_pGuarded->removeEventFilter(this);
}

void CUSBScanTR::Build() {
    auto* g = new QGridLayout(this);
    m_pPanel = Named(new CChartStatic(this), "1173");
    m_pCurve = Named(new CChartStatic(this), "1049");
    m_pCie = Named(new QWidget(this), "1032");
    // The colour panel's grid is a 22nd of its width: across the whole page
    // its values clear their labels.
    m_pPanel->setMinimumSize(880, 150);
    m_pCurve->setMinimumSize(560, 330);
    m_pCie->setMinimumSize(300, 330);
    // The chart area is a plain QWidget with no paint code of its own; eventFilter catches its
    // paint event and draws it.
    m_pCie->installEventFilter(this);
    g->addWidget(m_pPanel, 0, 0, 1, 6);
    g->addWidget(m_pCurve, 1, 0, 1, 4);
    g->addWidget(m_pCie, 1, 4, 1, 2);
    // A minimum below 1 ms needs decimals: 0.25 would read as 0 in the whole-number form.
    const QString range = m_engine.m_fIntTimeMin >= 1
                              ? Fmt(g_bEnglish ? "Inegral T(%.0f-%.0fms)" : "积分时间(%.0f-%.0fms)",
                                    m_engine.m_fIntTimeMin, m_engine.m_fIntTimeMax)
                              : Fmt(g_bEnglish ? "Inegral T(%.2f-%.0fms)" : "积分时间(%.2f-%.0fms)",
                                    m_engine.m_fIntTimeMin, m_engine.m_fIntTimeMax);
    g->addWidget(Named(new QLabel(range, this), "1094"), 2, 0);
    m_pIntTime = Named(new QLineEdit(QString::number(m_fIntTime), this), "1001");
    g->addWidget(m_pIntTime, 2, 1);
    g->addWidget(new QLabel(T("平均次数", "Average"), this), 2, 2);
    m_pAveN = Named(new QLineEdit(QString::number(m_iAveN), this), "1184");
    g->addWidget(m_pAveN, 2, 3);
    m_pPeak = Named(new CColorLabel(this), "1071");
    g->addWidget(m_pPeak, 2, 4);
    m_pSettingsLink = Named(new CColorLabel(T("设置...", "Settings..."), this), "1230");
    m_pSettingsLink->SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true).SetLinkCursor(Qt::PointingHandCursor);
    m_pSettingsLink->installEventFilter(this);
    g->addWidget(m_pSettingsLink, 2, 5);
    m_pLamp = Named(new QComboBox(this), "1009");
    g->addWidget(m_pLamp, 3, 0, 1, 2);
    m_pReflect = Named(new QRadioButton(T("反射率", "Reflectance"), this), "1118");
    m_pTransmit = Named(new QRadioButton(T("透射率", "Transmittance"), this), "1119");
    m_pLine = Named(new QRadioButton(T("曲线", "Line"), this), "1024");
    m_pFilled = Named(new QRadioButton(T("填充", "Filled"), this), "1025");
    m_pShowRatio = Named(new QRadioButton(this), "1138");
    m_pShowSpectrum = Named(new QRadioButton(this), "1139");
    g->addWidget(m_pReflect, 3, 2);
    g->addWidget(m_pTransmit, 3, 3);
    g->addWidget(m_pLine, 3, 4);
    g->addWidget(m_pFilled, 3, 5);
    g->addWidget(m_pShowRatio, 4, 0, 1, 2);
    g->addWidget(m_pShowSpectrum, 4, 2, 1, 2);
    // Each pair is a choice of its own.
    for (auto [a, b] : {std::pair{m_pReflect, m_pTransmit}, {m_pLine, m_pFilled}, {m_pShowRatio, m_pShowSpectrum}}) {
        // Qt makes radio buttons of one parent exclude each other, so without these groups
        // choosing Line would also clear the choice of Reflectance.
        auto* group = new QButtonGroup(this);
        group->addButton(a);
        group->addButton(b);
    }
    (m_iTestType ? m_pTransmit : m_pReflect)->setChecked(true);
    (m_iDrawType ? m_pFilled : m_pLine)->setChecked(true);
    (m_iShow ? m_pShowSpectrum : m_pShowRatio)->setChecked(true);
    ShowTexts();
    // The test type takes effect at the next scan; its radios only rename the show radios.
    for (QRadioButton* r : {m_pReflect, m_pTransmit}) connect(r, &QRadioButton::clicked, this, [this] { ShowTexts(); });
    for (QRadioButton* r : {m_pLine, m_pFilled})
        connect(r, &QRadioButton::clicked, this, [this] {
            // TakeControls stores the new choice in any case; only the redraw is left out while
            // g_bTesting is set.
            if (TakeControls() && !g_bTesting) Refresh();
        });
    for (QRadioButton* r : {m_pShowRatio, m_pShowSpectrum})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (TakeControls()) Refresh();
        });
    connect(m_pLamp, &QComboBox::currentIndexChanged, this, [this] { OnSelectLamp(); });
    // Only the x of the click is used. It reaches the chart through m_View, which Refresh hands to
    // DrawRouCurve.
    connect(m_pCurve, &CChartStatic::Clicked, this, [this](QPoint pos) {
        m_View.m_iClickX = pos.x();
        m_View.m_bClick = 1;
        Refresh();
    });
    BuildButtons(g);
    // The button is looked up by name, so BuildButtons must have run; before that the lookup would
    // give null.
    findChild<QPushButton*>("1132")->setVisible(m_engine.m_strSpecType != "ORVA2000_V1_USB");
}

// Makes the push buttons from a table of name, two texts, grid place and handler. The table can be
// local because connect keeps its own copy of each handler.
void CUSBScanTR::BuildButtons(QGridLayout* g) {
    struct B {
        const char* id;
        const char* zh;
        const char* en;
        int row, col;
        std::function<void()> fn;
    };
    const B buttons[] = {
        {"1056", "单次扫描", "Single", 5, 0, [this] { OnSingleScan(); }},
        {"1053", "连续扫描", "Start", 5, 1, [this] { OnContinuousScan(); }},
        {"1137", "自动选择积分时间", "Auto Time", 5, 2, [this] { OnAutoIntTime(); }},
        {"1132", "关灯校零", "Zero", 5, 3, [this] { OnZero(); }},
        {"1048", "打开文件", "Open", 6, 0, [this] { OnOpenFile(); }},
        {"1098", "保存文件", "Save", 6, 1, [this] { OnSaveFile(); }},
        {"1125", "测试信息", "Test Info", 6, 2, [this] { OnTestInfo(); }},
        {"32827", "导出图片", "Picture", 6, 3, [this] { OnExportPicture(); }},
        {"1011", "导出数据", "Export", 6, 4, [this] { OnExportData(); }},
        {"57607", "打印报告", "Print", 6, 5, [this] { if (onPrint) onPrint(); }},
        {"1090", "<<", "<<", 7, 0, [this] { OnCursor(-10); }},
        {"1091", "<", "<", 7, 1, [this] { OnCursor(-1); }},
        {"1092", ">", ">", 7, 2, [this] { OnCursor(1); }},
        {"1093", ">>", ">>", 7, 3, [this] { OnCursor(10); }},
        {"1122", "退出扫描", "Exit", 7, 5, [this] { OnExitScan(); }},
    };
    for (const B& b : buttons) {
        auto* w = Named(new QPushButton(T(b.zh, b.en), this), b.id);
        connect(w, &QPushButton::clicked, this, b.fn);
        g->addWidget(w, b.row, b.col);
    }
    // Kept as a member because its text and enabled state change as scans start and stop.
    m_pContinuous = findChild<QPushButton*>("1053");
}

// Reads the radio and not m_iTestType, which changes only at the next TakeControls, so the labels
// follow a click at once.
void CUSBScanTR::ShowTexts() {
    const bool transmit = m_pTransmit->isChecked();
    m_pShowRatio->setText(g_bEnglish ? QStringLiteral("Show Data") : T(transmit ? "显示透射率曲线" : "显示反射率曲线", ""));
    m_pShowSpectrum->setText(T(transmit ? "显示透射光谱曲线" : "显示反射光谱曲线", "Show Spectrum"));
}

// Checks both numbers before it stores anything: on false a message has been shown and the members
// still hold the last accepted values. Callers that measure or save go through here first.
bool CUSBScanTR::TakeControls() {
    bool ok1 = false, ok2 = false;
    const float t = m_pIntTime->text().toFloat(&ok1);
    const int n = m_pAveN->text().toInt(&ok2);
    // An empty string from CheckIntTime means the time is accepted; otherwise the string is the
    // message to show. Text that is no number gets a message of its own.
    if (!ok1 || !CheckIntTime(m_engine, t).empty()) {
        platform::ShowMessage(ok1 ? CheckIntTime(m_engine, t) : std::string(g_bEnglish ? "Please enter a number." : "请输入数字。"),
                              platform::MsgButtons::Ok, platform::MsgIcon::Info);
        return false;
    }
    // 1 and 50 are both accepted, 51 is refused, and 2.5 already fails in toInt.
    if (!ok2 || n < 1 || n > 50) {
        platform::ShowMessage(g_bEnglish ? "Please enter an integer between 1 and 50." : "请输入1到50之间的整数。",
                              platform::MsgButtons::Ok, platform::MsgIcon::Info);
        return false;
    }
    m_fIntTime = t;
    m_iAveN = n;
    m_iTestType = m_pReflect->isChecked() ? 0 : 1;
    m_iShow = m_pShowSpectrum->isChecked() ? 1 : 0;
    m_iDrawType = m_pFilled->isChecked() ? 1 : 0;
    // The index is -1 when no lamp is selected; LoadLamps raises such a value to 0.
    m_iLamp = m_pLamp->currentIndex();
    m_View.m_iDrawType = m_iDrawType;
    m_RouData.m_iDrawType = m_iDrawType;
    m_RouData.m_iShow = m_iShow;
    return true;
}

// Writes the members, not the controls, so an edit that TakeControls has not taken yet is not
// saved.
void CUSBScanTR::SaveSettings() {
    m_settings.intTime = m_fIntTime;
    m_settings.drawType = m_iDrawType;
    m_settings.aveN = m_iAveN;
    m_settings.testType = m_iTestType;
    m_settings.show = m_iShow;
    m_settings.lamp = m_iLamp;
    platform::Profile profile = OpenAppProfile();
    m_settings.Save(profile);
}

void CUSBScanTR::LoadLamps() {
    m_arLampName = LoadLampList(g_strAppPath);
    const int count = int(m_arLampName.size());
    // Clearing and filling the combo box changes its current index, and each change would run
    // OnSelectLamp on a half-filled list.
    m_pLamp->blockSignals(true);
    if (count > 0) {
        m_pLamp->clear();
        for (const std::string& n : m_arLampName) m_pLamp->addItem(QString::fromStdString(n));
    }
    // A stored index past the list selects no lamp.
    m_iLamp = std::max(0, std::min(m_iLamp, count));
    // The clamp stops at count, not count - 1, to keep "past the end" recognisable. With 3 lamps a
    // stored 2 stays 2, a stored 5 becomes 3 and selects nothing, and -4 becomes 0. An empty list
    // gives 0, which is not below count, so nothing is selected either.
    m_pLamp->setCurrentIndex(m_iLamp < count ? m_iLamp : -1);
    m_pLamp->blockSignals(false);
}

// The lamp file is read before Refresh because the colour is computed from m_engine.m_Lamp. With
// no lamp selected nothing is read, and the engine keeps the lamp data it had.
void CUSBScanTR::OnSelectLamp() {
    g_strLampName = m_pLamp->currentText().toStdString();
    if (!g_strLampName.empty()) m_engine.ReadLampFile(AppFile("Ref\\Lamp\\" + g_strLampName + ".lamp"));
    Refresh();
}

// Computes the record's colour again under the current lamp and redraws the panel, the curve and
// the CIE mark from it. Before the first show only the computing part runs. It works on m_RouData
// and on widgets, so it belongs on the user-interface thread.
void CUSBScanTR::Refresh() {
    g_strLampName = m_pLamp->currentText().toStdString();
    CalcRouColor(m_RouData, m_engine.m_Lamp);
    m_RouData.m_iShow = m_iShow;
    m_RouData.m_iKind = m_engine.m_bTransmit ? 2 : 1;
    // A chart keeps the size of its first picture: draw once laid out.
    if (!m_bShown) return;
    m_pPanel->DrawRouColorPara(m_RouData);
    // The panel is drawn first, while m_iKind is still 1 or 2; the 3 selects the spectrum for the
    // curve. It stays in the record until the next Refresh sets 1 or 2 again.
    if (m_iShow) m_RouData.m_iKind = 3;
    m_pCurve->DrawRouCurve(m_RouData, &m_View, QString());
    // This only requests a repaint; the drawing follows in PaintCieMark when the paint event
    // arrives.
    m_pCie->update();
}

// A QPainter on a widget works only during that widget's paint event, so this is called from
// eventFilter alone; other code calls m_pCie->update().
void CUSBScanTR::PaintCieMark() {
    QPainter p(m_pCie);
    const int w = m_pCie->width(), h = m_pCie->height();
    p.fillRect(0, 0, w, h, Qt::white);
    if (g_ColorStandard.m_Pic1931 && g_ColorStandard.m_Pic1931->IsLoaded())
        g_ColorStandard.m_Pic1931->Draw(&p, 0, 0, w, h, 0, 0);
    // The mark gets the same rectangle as the picture, so both scale together. Without a loaded
    // picture it is drawn on the white ground.
    DrawCIE1931Mark(m_RouData, p, 0, 0, w, h);
}

// Blue when PeakText reports a strong signal, red otherwise.
void CUSBScanTR::ShowPeak(float peak, int maxAD) {
    bool strong = false;
    m_pPeak->setText(QString::fromStdString(PeakText(peak, maxAD, &strong)));
    m_pPeak->SetFontUnderline(true).SetTextColor(strong ? QColor(0, 0, 255) : QColor(255, 0, 0));
}

// A true argument disables the controls. The Start/Stop button (1053) is not in the list, so a
// continuous scan can still be stopped; saving, exporting, test information and the cursor buttons
// stay live too. Names without a widget are skipped.
void CUSBScanTR::EnableControls(bool running) {
    for (const char* id : kScanLocked)
        if (QWidget* w = findChild<QWidget*>(id)) w->setEnabled(!running);
}

bool CUSBScanTR::PrepareScan() {
    if (!TakeControls()) return false;
    SaveSettings();
    // Set before OnSelectLamp below, whose Refresh derives the record's kind from this flag: 2 for
    // transmittance, 1 for reflectance. If the references then fail to load, the scan is refused
    // but the settings are already saved.
    m_engine.m_bTransmit = m_iTestType;
    m_RouData.m_iTestType = m_iTestType;
    if (!m_engine.LoadRTRefs()) return false;
    OnSelectLamp();
    return true;
}

// Puts a finished measurement on the page; runs on the user-interface thread. The test information
// can be edited during a continuous scan, so the page's texts are put over those in the result.
// The date is not among them and comes with the result.
void CUSBScanTR::TakeResult(const CRouData& result, const RouScanResult& scan) {
    // Keep the page's texts and view choices; take the measurement.
    CRouData next = result;
    next.m_strModel = m_RouData.m_strModel;
    next.m_strNumber = m_RouData.m_strNumber;
    next.m_strMaker = m_RouData.m_strMaker;
    next.m_strTemperature = m_RouData.m_strTemperature;
    next.m_strHumidity = m_RouData.m_strHumidity;
    next.m_strTester = m_RouData.m_strTester;
    next.m_strRemark = m_RouData.m_strRemark;
    m_RouData = std::move(next);
    ShowPeak(scan.peak, scan.maxAD);
    if (scan.overflow) {
        // A notice over the page for 700 ms; the result is shown all the same.
        SetInfoText(T("信号溢出!请调节...", "Overflow,please adjust..."));
        ShowInfoWnd(this);
        m_overflowTimer.start(700);
    }
    Refresh();
    emit ScanShown();
}

// Takes the waiting result out under the lock and shows it after the lock is released, so the
// worker need not wait for the drawing. Emptying the slot also makes the next result post a new
// call. With nothing waiting it does nothing.
void CUSBScanTR::TakeLatest() {
    std::optional<Latest> latest;
    {
        std::lock_guard<std::mutex> lock(m_pendingMu);
        latest.swap(m_pending);
    }
    if (latest) TakeResult(latest->record, latest->scan);
}

// Measures on the user-interface thread, so the page stands still until the scan returns.
void CUSBScanTR::OnSingleScan() {
    if (Running() || !PrepareScan()) return;
    RouScanSettings s{m_fIntTime, m_iAveN, m_RouData.m_iKind, 1};
    // The scan writes into a copy; if it fails, the page's record is still the former one and is
    // just drawn again.
    CRouData work = m_RouData;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RouScanResult r = m_scanner.ScanOnce(s, work);
    QApplication::restoreOverrideCursor();
    if (r.ok) TakeResult(work, r);
    else Refresh();
}

void CUSBScanTR::OnContinuousScan() {
    // The same button starts and stops. Stop only asks the worker to end; the button comes back in
    // the end callback below.
    if (m_scanner.Busy()) {
        m_scanner.Stop();
        m_pContinuous->setText(T("连续扫描", "Start"));
        m_pContinuous->setEnabled(false);  // until the scan in progress has ended
        return;
    }
    if (Running() || !PrepareScan()) return;
    RouScanSettings s{m_fIntTime, m_iAveN, m_RouData.m_iKind, 1};
    m_pContinuous->setText(T("停止扫描", "Stop"));
    EnableControls(true);
    m_scanner.StartContinuous(
        s, m_RouData,
        [this](const CRouData& result, const RouScanResult& scan) {
            ++m_nScans;
            bool post = false;
            {
                std::lock_guard<std::mutex> lock(m_pendingMu);
                // A call is posted only when the slot was empty, since otherwise one is already on
                // its way and will find the newer result. If results 1, 2 and 3 arrive before the
                // page gets its turn, only 1 posts, and the single TakeLatest shows 3.
                post = !m_pending.has_value();
                m_pending = Latest{result, scan};
            }
            // Posted after the lock is released, because TakeLatest takes the same mutex.
            if (post) orva::RunOnUiThread(this, [this] { TakeLatest(); });
        },
        [this](int) {
            // The end is handled on the user-interface thread because the worker cannot join
            // itself. After Join no further result can arrive, so TakeLatest collects the last one
            // if it is still waiting. ScanEnded comes last, when the controls are back.
            orva::RunOnUiThread(this, [this] {
                m_scanner.Join();
                TakeLatest();
                m_pContinuous->setText(T("连续扫描", "Start"));
                m_pContinuous->setEnabled(true);
                EnableControls(false);
                emit ScanEnded();
            });
        });
}

void CUSBScanTR::OnAutoIntTime() {
    if (Running() || !TakeControls()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetInfoText(T("自动选择积分时间,请等待...", "Please waiting..."));
    ShowInfoWnd(this);
    // Set before the worker starts, so Running() is true at once and other scans, opening a file
    // and closing are refused. EndAutoIntTime clears it.
    m_bAutoBusy = true;
    EnableControls(true);
    // EnableControls leaves this button alone, so it is switched off here.
    m_pContinuous->setEnabled(false);
    // Assigning to a std::thread that is still joinable would end the program.
    if (m_autoWorker.joinable()) m_autoWorker.join();
    // Several measurements: off the user-interface thread, which keeps painting.
    m_autoWorker = std::thread([this] {
        float t = 0;
        const int ok = m_scanner.AutoIntTime(&t);
        // The results are captured by value, as t is gone by the time the posted call runs.
        orva::RunOnUiThread(this, [this, ok, t] { EndAutoIntTime(ok, t); });
    });
}

// Finishes on the user-interface thread what OnAutoIntTime began. The busy flag, the notice, the
// cursor and the controls are put back before the message opens, on success and on failure alike.
// Each override cursor set needs exactly one restore.
void CUSBScanTR::EndAutoIntTime(int ok, float time) {
    if (m_autoWorker.joinable()) m_autoWorker.join();
    m_bAutoBusy = false;
    HideInfoWnd();
    QApplication::restoreOverrideCursor();
    EnableControls(false);
    m_pContinuous->setEnabled(true);
    if (ok) {
        // Member and edit change together, because the next TakeControls reads the edit. The edit
        // gets six significant digits (123.4567 becomes 123.457), while the message rounds to
        // whole milliseconds. On failure both keep the old time.
        m_fIntTime = time;
        m_pIntTime->setText(QString::number(double(time)));
        platform::ShowMessage2(g_bEnglish, Fmt("选择积分时间: %.0f ms!", time).toStdString(),
                               Fmt("Integral time: %.0f ms!", time).toStdString(), platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
    } else {
        platform::ShowMessage2(g_bEnglish, "请调节信号!", "Please adjust!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
    }
    emit AutoTimeEnded();
}

// The controls are taken first, so the question names the time the zero will use. Any answer but
// OK leaves without measuring.
void CUSBScanTR::OnZero() {
    if (Running() || !TakeControls()) return;
    if (platform::ShowMessage2(g_bEnglish,
                               Fmt("先关灯，确保球内无光，确定校零? 积分时间 %.0f ms?", m_fIntTime).toStdString(),
                               Fmt("Are you sure? Integral time %.0f ms?", m_fIntTime).toStdString(),
                               platform::MsgButtons::OkCancel, platform::MsgIcon::Info) != platform::kIdOk)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_scanner.Zero(m_fIntTime, m_iAveN);
    QApplication::restoreOverrideCursor();
}

void CUSBScanTR::OnCursor(int step) {
    m_View.m_iCursor += step;
    Refresh();
}

// The extension is added only when saving under a name without one: "sample" becomes "sample.trh",
// while "sample.txt" and "sample.v2" stay as they are. An empty result means a cancelled dialog or
// an unset hook.
QString CUSBScanTR::ChooseFile(bool save, const QString& initial, const QString& filter, const char* defaultExt) {
    QString path = chooseFile ? chooseFile(save, initial, filter) : QString();
    if (!path.isEmpty() && save && QFileInfo(path).suffix().isEmpty()) path += QString::fromLatin1(defaultExt);
    return path;
}

bool CUSBScanTR::OpenFile(const std::string& path) {
    // Running() is tested first, so during a scan the file is not even opened.
    if (Running() || OpenRouFile(path, m_RouData) != RouFileResult::Ok) return false;
    Refresh();
    // The file's integration time goes into the edit as well, so the next scan uses it. The peak
    // is judged against the present engine's maximum, not one from the file.
    m_fIntTime = m_RouData.m_fIntTime;
    m_pIntTime->setText(QString::number(double(m_fIntTime)));
    ShowPeak(m_RouData.m_fPeakCount, m_engine.m_iMaxAD);
    return true;
}

void CUSBScanTR::OnOpenFile() {
    const QString p = ChooseFile(false, QString(), QStringLiteral("Spectrum files(*.trh)"), ".trh");
    if (!p.isEmpty()) OpenFile(p.toStdString());
}

bool CUSBScanTR::SaveFile(const std::string& path) { return SaveRouFile(path, m_RouData); }

// Without the hook this counts as accepted, so saving still works; only a cancelled dialog stops
// OnSaveFile.
bool CUSBScanTR::EditTestInfo() { return !editTestInfo || editTestInfo(m_RouData); }

void CUSBScanTR::OnTestInfo() { EditTestInfo(); }

void CUSBScanTR::OnSaveFile() {
    if (!EditTestInfo()) return;
    const QString p = ChooseFile(true, QString(), QStringLiteral("Spectrum files(*.trh)"), ".trh");
    if (!p.isEmpty()) SaveFile(p.toStdString());
}

// The record's test type decides, not the radios, which may have been changed since the
// measurement.
bool CUSBScanTR::ExportData(const std::string& path) {
    return m_RouData.m_iTestType != 0 ? m_RouData.ExportTransmittance(path, 0.1f) != 0
                                      : m_RouData.ExportReflectance(path, 0.1f) != 0;
}

void CUSBScanTR::OnExportData() {
    const QString p = ChooseFile(true, QString(), QStringLiteral("Excel Files(*.xls)"), ".xls");
    if (!p.isEmpty()) ExportData(p.toStdString());
}

bool CUSBScanTR::CapturePicture(const QString& path) { return SavePagePicture(grab().toImage(), path); }

void CUSBScanTR::OnExportPicture() {
    m_strPicturePath =
        QString::fromStdString(AppFile("Files\\" + m_RouData.m_strModel + "_" + m_RouData.m_strDate));
    const QString p = ChooseFile(true, m_strPicturePath, QStringLiteral("BMP Files(*.BMP);;Jpeg Files(*.JPG)"), ".BMP");
    if (p.isEmpty()) return;
    m_strPicturePath = p;
    // Captured once the file dialog has gone from the screen.
    QTimer::singleShot(500, this, [this, p] {
        if (!CapturePicture(p)) return;
        if (openPicture) openPicture(p);
        emit PictureSaved(p);
    });
}

void CUSBScanTR::ShowSettings() {
    if (headSettings) headSettings();
}

// A refused control value keeps the window open. The close is queued so that the button's click
// handler has returned before the window goes.
void CUSBScanTR::OnExitScan() {
    if (!TakeControls()) return;
    SaveSettings();
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

// Moves the guard along when the page is shown in another window. A page that is its own window
// gets no filter, since closeEvent covers that case.
void CUSBScanTR::showEvent(QShowEvent* e) {
    CPropertyPage::showEvent(e);
    // The window the page sits in (a sheet) must not close while it scans.
    if (window() != m_pGuarded) {
        if (m_pGuarded) m_pGuarded->removeEventFilter(this);
        m_pGuarded = window();
        if (m_pGuarded != this) m_pGuarded->installEventFilter(this);
    }
    if (m_bShown) return;
    m_bShown = true;
    // Queued, so the layout has given the charts their sizes before the first drawing.
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

// Returning true keeps the event from the watched widget; whatever is not handled here goes on to
// the base class.
bool CUSBScanTR::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pGuarded && watched != this && Running()) {
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        // Escape dismisses a QDialog through its key handler, so blocking the close event alone
        // would not be enough.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return true;
    }
    if (watched == m_pSettingsLink && e->type() == QEvent::MouseButtonRelease) {
        // The filter sees the mouse even when the label is disabled, so the enabled state is
        // checked here.
        if (m_pSettingsLink->isEnabled()) ShowSettings();
        return true;
    }
    if (watched == m_pCie && e->type() == QEvent::Paint) {
        PaintCieMark();
        return true;
    }
    return CPropertyPage::eventFilter(watched, e);
}

// Guards the page when it is a window of its own; a surrounding window is guarded in eventFilter.
void CUSBScanTR::closeEvent(QCloseEvent* e) {
    if (Running()) e->ignore();
    else CPropertyPage::closeEvent(e);
}
