// The fast scan page.
#include "USBScan.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>

#include "AppGlobals.h"
#include "CieDiagram.h"
#include "ColorStandard.h"
#include "Exports.h"
#include "FastScan.h"
#include "PictureExport.h"
#include "SdcmChart.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"
#include "ui/DialogSupport.h"
#include "ui/DrawText.h"
#include "ui/InfoWnd.h"
#include "ui/UiThread.h"

namespace {
// Scans a light source on a worker, shows the evaluated record as charts, and saves, opens or
// exports it. The scan, auto-time and zero handlers each check Running(), read the controls and
// give m_scanner a step and an end callback. StartScans measures into a record of its own and
// passes copies to TakeResult, which updates m_Result and redraws. All these jobs finish in
// WorkerEnded, which joins the worker and restores the controls. PrepareScan must succeed before
// StartScans, because it sets fields of m_Result that the worker's record is copied from. OpenFile
// fills m_Result from disk and ends in the same Refresh.
constexpr const char* kSection = "Scan_ORVA";

// The picture control: paints what its page draws.
class PictureBox : public QWidget {
public:
    // The box hands itself to the callback, so the page can paint on it without a widget class
    // that knows the page.
    PictureBox(QWidget* parent, std::function<void(QWidget*)> paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    // The callback opens a QPainter on the widget, which Qt allows only during a paint event;
    // elsewhere the page calls update().
    void paintEvent(QPaintEvent*) override { m_paint(this); }

private:
    std::function<void(QWidget*)> m_paint;
};

}  // namespace

// Shared by all pages of this class and empty until assigned; EditTestInfo treats an empty one as
// accepted.
CUSBScan::TestInfoDialog& CUSBScan::TestInfo() {
    static TestInfoDialog dialog;
    return dialog;
}

// Shared in the same way; the ">>" link returns at once while it is empty.
CUSBScan::SdcmDialog& CUSBScan::SdcmSettings() {
    static SdcmDialog dialog;
    return dialog;
}

// The profile values are read before Build, which puts them into the controls, and ShowDiagram
// needs the widgets Build creates. Nothing is drawn here, since Refresh waits until the page has
// been shown.
CUSBScan::CUSBScan(CSpecEngine& engine, QWidget* parent)
    : CScanPage(Tr("扫描测试", "Scan Test"), parent), m_engine(engine), m_scanner(engine) {
    setObjectName(QStringLiteral("CUSBScan"));
    orva::PrepareUiThread();
    const platform::Profile profile = OpenAppProfile();
    m_fIntTime = static_cast<float>(profile.GetFloat(kSection, "IntTime2", 60.0));
    m_iTypeP = profile.GetInt(kSection, "TypeP", 0) != 0 ? 1 : 0;
    m_iSeleK = profile.GetInt(kSection, "SeleK", 0);
    m_iSDCM1 = profile.GetInt(kSection, "SDCM1", 5);
    m_iSDCM2 = profile.GetInt(kSection, "SDCM2", 6);
    m_iDrawType = profile.GetInt(kSection, "DrawType", 1) != 0 ? 1 : 0;
    m_iAveN = profile.GetInt(kSection, "AveN", 2);
    m_Result.LoadTestInfo();
    // HasResult() stays false until a scan or a file supplies a valid record.
    m_Result.m_bSpecValid = 0;
    m_Result.m_iDrawMode = 0;
    m_View.m_bShowCur = 1;
    m_View.m_iCursor = 0;
    m_View.m_iDrawType = m_iDrawType;
    Build();
    ShowDiagram();
}

// The worker's callbacks use this page and its scanner, so the loop is stopped and joined before
// either is destroyed.
CUSBScan::~CUSBScan() {
    m_scanner.Stop();
    m_scanner.Join();
}

void CUSBScan::Build() {
    auto* g = new QGridLayout(this);
    m_pParams = Named(new CChartStatic(this), "1173");
    m_pSpectrum = Named(new CChartStatic(this), "1049");
    m_pSdcm = Named(new CChartStatic(this), "1083");
    m_pPicture = Named(new PictureBox(this, [this](QWidget* w) { PaintPicture(w); }), "1032");
    // The parameter panel's grid needs the page's whole width.
    m_pParams->setMinimumSize(1000, 170);
    m_pSpectrum->setMinimumSize(600, 330);
    m_pSdcm->setMinimumSize(300, 330);
    m_pPicture->setMinimumSize(300, 330);
    g->addWidget(m_pParams, 0, 0, 1, 9);
    g->addWidget(m_pSpectrum, 1, 0, 1, 6);
    // The picture takes the colour-tolerance chart's place; one of them shows.
    g->addWidget(m_pSdcm, 1, 6, 1, 3);
    g->addWidget(m_pPicture, 1, 6, 1, 3);
    connect(m_pSpectrum, &CChartStatic::Clicked, this, [this](QPoint pos) {
        // A click collapses the selection to one point: at x = 210 all three fields become 210.
        // m_bFromPixel marks the position as given in pixels.
        m_View.m_iPixelX = m_View.m_iSelStart = m_View.m_iSelEnd = pos.x();
        m_View.m_bFromPixel = 1;
        Refresh();
    });

    g->addWidget(RangeLabel(m_engine), 2, 0);
    m_pIntTime = Named(new QLineEdit(orva::FormatG(m_fIntTime), this), "1001");
    g->addWidget(m_pIntTime, 2, 1);
    g->addWidget(new QLabel(Tr("平均次数", "Average"), this), 2, 2);
    m_pAveN = Named(new QLineEdit(QString::number(m_iAveN), this), "1184");
    g->addWidget(m_pAveN, 2, 3);
    m_pPeak = Named(new QLabel(this), "1071");
    g->addWidget(m_pPeak, 2, 4);
    g->addWidget(LinkLabel("1230", Tr("设置...", "Settings..."), [this] {
                     if (!Running()) m_engine.ShowSystemSetup();
                 }),
                 2, 5);
    // The lamp current is kept with the page but measures nothing.
    auto* current = Named(new QLineEdit(QStringLiteral("20"), this), "1188");
    current->hide();

    auto* line = Named(new QRadioButton(Tr("曲线", "Line"), this), "1024");
    m_pFilled = Named(new QRadioButton(Tr("填充", "Filled"), this), "1025");
    auto* cie = Named(new QRadioButton(Tr("色品图", "CIE1931"), this), "1033");
    m_pSdcmChart = Named(new QRadioButton(Tr("色容差", "SDCM"), this), "1034");
    // The four radio buttons share one parent, and Qt would then let only one of them be checked.
    // Two groups keep the curve style and the diagram choice independent.
    for (auto [a, b] : {std::pair<QRadioButton*, QRadioButton*>{line, m_pFilled}, {cie, m_pSdcmChart}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(a);
        group->addButton(b);
    }
    (m_iDrawType ? m_pFilled : line)->setChecked(true);
    (m_iTypeP ? m_pSdcmChart : cie)->setChecked(true);
    g->addWidget(line, 3, 0);
    g->addWidget(m_pFilled, 3, 1);
    g->addWidget(cie, 3, 6);
    g->addWidget(m_pSdcmChart, 3, 7);
    g->addWidget(LinkLabel("1029", QStringLiteral(">>"), [this] {
                     if (!SdcmSettings()) return;
                     // The dialog works on copies, so Cancel changes nothing. Accepted values
                     // reach the profile with the next SaveSettings, not here.
                     int e = m_iSeleK, s1 = m_iSDCM1, s2 = m_iSDCM2;
                     if (!SdcmSettings()(this, &e, &s1, &s2)) return;
                     m_iSeleK = e, m_iSDCM1 = s1, m_iSDCM2 = s2;
                     Refresh();
                 }),
                 3, 8);
    for (QRadioButton* r : {line, m_pFilled})
        connect(r, &QRadioButton::clicked, this, [this] {
            m_iDrawType = m_pFilled->isChecked() ? 1 : 0;
            m_View.m_iDrawType = m_iDrawType;
            // During a continuous scan the redraw is left to the next result, which uses the style
            // already stored in m_View.
            if (!g_bTesting) Refresh();
        });
    for (QRadioButton* r : {cie, m_pSdcmChart})
        connect(r, &QRadioButton::clicked, this, [this] {
            m_iTypeP = m_pSdcmChart->isChecked() ? 1 : 0;
            ShowDiagram();
        });

    struct B {
        const char* id;
        const char* zh;
        const char* en;
        std::function<void()> fn;
    };
    const B buttons[] = {
        {"1056", "单次扫描", "Single", [this] { OnSingleScan(); }},
        {"1053", "连续扫描", "Start", [this] { OnContinuousScan(); }},
        {"1137", "自动选择积分时间", "Auto Time", [this] { OnAutoIntTime(); }},
        {"1132", "关灯校零", "Zero", [this] { OnZero(); }},
        {"1048", "打开文件", "Open",
         [this] {
             const QString p = QFileDialog::getOpenFileName(this, QString(), QString(), "Spectrum files(*.les)");
             // The path is empty when the dialog was cancelled.
             if (!p.isEmpty()) OpenFile(p.toStdString());
         }},
        {"1098", "保存文件", "Save",
         [this] {
             // The test information is asked for first, so cancelling it also skips the file
             // dialog.
             if (!EditTestInfo()) return;
             QFileDialog dlg(this, QString(), QString(), "Spectrum files(*.les)");
             dlg.setAcceptMode(QFileDialog::AcceptSave);
             // Adds the extension when the name has none: "lamp1" becomes "lamp1.les".
             dlg.setDefaultSuffix("les");
             if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                 SaveScanFile(dlg.selectedFiles().front().toStdString(), m_Result);
         }},
        {"1125", "测试信息", "Test Info", [this] { EditTestInfo(); }},
        {"32827", "导出图片", "Picture", [this] { OnExportPicture(); }},
        {"1011", "导出光谱", "Export Spectrum",
         [this] {
             QFileDialog dlg(this, QString(), QString(), "Excel Files(*.CSV)");
             dlg.setAcceptMode(QFileDialog::AcceptSave);
             dlg.setDefaultSuffix("CSV");
             if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                 ExportSpectrumTo(dlg.selectedFiles().front().toStdString());
         }},
        {"57607", "打印报告", "Print",
         [this] {
             if (onPrint) onPrint();
         }},
        {"1122", "退出扫描", "Exit",
         [this] {
             if (Running()) return;
             // A rejected field only skips saving the settings; the window closes all the same.
             if (TakeControls()) SaveSettings();
             window()->close();
         }},
    };
    int i = 0;
    for (const B& b : buttons) {
        auto* w = Named(new QPushButton(Tr(b.zh, b.en), this), b.id);
        connect(w, &QPushButton::clicked, this, b.fn);
        // Six buttons to a row, starting at grid row 4: index 7, the picture export, lands in row
        // 5, column 1.
        g->addWidget(w, 4 + i / 6, i % 6);
        ++i;
    }
    // Found by object name, so this must follow the loop. The pointer is kept because this button
    // changes its caption and has enabling rules of its own.
    m_pContinuous = findChild<QPushButton*>("1053");
    findChild<QPushButton*>("1132")->setVisible(m_engine.m_strSpecType != "ORVA2000_V1_USB");
    // The lamp switches of the page have no action.
    for (auto [id, zh, en] : {std::tuple{"1067", "开灯", "Lamp On"}, std::tuple{"1068", "关灯", "Lamp Off"}})
        Named(new QPushButton(Tr(zh, en), this), id)->hide();
}

// Nothing is stored until both fields have passed, so a failed call leaves the previous settings
// whole. The average must lie in 1 to 20, so 21 is refused.
bool CUSBScan::TakeControls() {
    float t = 0;
    int n = 0;
    if (!orva::TakeFloat(m_pIntTime, m_engine.m_fIntTimeMin, m_engine.m_fIntTimeMax, g_bEnglish, &t)) return false;
    if (!orva::TakeInt(m_pAveN, 1, 20, g_bEnglish, &n)) return false;
    m_fIntTime = t;
    m_iAveN = n;
    m_iDrawType = m_pFilled->isChecked() ? 1 : 0;
    m_iTypeP = m_pSdcmChart->isChecked() ? 1 : 0;
    m_View.m_iDrawType = m_iDrawType;
    return true;
}

// The keys and the section must match those the constructor reads, or a setting falls back to its
// default at the next start.
void CUSBScan::SaveSettings() const {
    platform::Profile profile = OpenAppProfile();
    profile.WriteFloat(kSection, "IntTime2", m_fIntTime, "%f");
    profile.WriteInt(kSection, "TypeP", m_iTypeP);
    profile.WriteInt(kSection, "SeleK", m_iSeleK);
    profile.WriteInt(kSection, "SDCM1", m_iSDCM1);
    profile.WriteInt(kSection, "SDCM2", m_iSDCM2);
    profile.WriteInt(kSection, "DrawType", m_iDrawType);
    profile.WriteInt(kSection, "AveN", m_iAveN);
}

void CUSBScan::Refresh() {
    // A chart keeps the size of its first picture: draw once laid out.
    if (!Shown()) return;
    // Both the tolerance chart and the picture are brought up to date, though one is hidden, so
    // switching diagrams needs only a change of visibility.
    m_pParams->DrawColorParams(m_Result);
    m_pSpectrum->DrawSpectrum(m_Result, &m_View, QString(), -1);
    m_pSdcm->DrawSDCMChart(m_Result, m_iSeleK, m_iSDCM1, m_iSDCM2);
    m_pPicture->update();
}

// Exactly one of the two shows, since m_iTypeP is kept at 0 or 1 wherever it is set.
void CUSBScan::ShowDiagram() {
    m_pSdcm->setVisible(m_iTypeP == 1);
    m_pPicture->setVisible(m_iTypeP == 0);
}

void CUSBScan::PaintPicture(QWidget* w) {
    QPainter p(w);
    p.setFont(orva::DefaultGuiFont());
    // The order is background, picture, mark, so that the mark ends on top. Without a loaded
    // picture the mark is still drawn on the plain background.
    p.fillRect(w->rect(), palette().window());
    if (IImageObject* pic = g_ColorStandard.m_Pic1931.get(); pic && pic->IsLoaded())
        pic->Draw(&p, 0, 0, w->width(), w->height(), 0, 0);
    DrawCIE1931Mark(m_Result, p, 0, 0, w->width(), w->height());
}

// The Start/Stop button "1053" is left out because it must stay usable to end a continuous scan.
// Saving and exporting also stay enabled, as they read m_Result and not the worker's record. An id
// without a widget is skipped.
void CUSBScan::EnableControls(bool running) {
    for (const char* id : {"1001", "1137", "1184", "1094", "1056", "1048", "1122", "1230", "1132"})
        if (QWidget* w = findChild<QWidget*>(id)) w->setEnabled(!running);
}

bool CUSBScan::PrepareScan() {
    if (Running() || !TakeControls()) return false;
    // Stored before the calibration is loaded, so the entered values are kept even if that fails
    // and no scan starts.
    SaveSettings();
    m_Result.m_iPhType = m_engine.m_iTestType;
    m_Result.m_iLamp = m_engine.m_iLamp;
    return m_engine.LoadSpectralCal() != 0;  // the engine has told why
}

void CUSBScan::StartScans(bool continuous) {
    RouScanSettings s;
    s.intTime = m_fIntTime;
    s.aveN = m_iAveN;
    s.shape = m_Result.m_iDrawMode;
    // One record serves all steps of the loop. It starts as a copy of m_Result and from then on
    // belongs to the worker.
    auto work = std::make_shared<CSpecData>(m_Result);
    m_bContinuous = continuous;
    EnableControls(true);
    // During a single scan the button is locked; during a continuous one it is the way to stop.
    m_pContinuous->setEnabled(continuous);
    m_scanner.StartLoop(
        [this, s, work, continuous] {
            const RouScanResult r = m_scanner.WithEngine([&](CSpecEngine& e) { return FastScanOnce(e, s, *work); });
            // A failed scan hands over no result, so the page keeps showing the last good one.
            if (!r.ok) return false;
            // g_bTesting is raised only once a continuous scan has succeeded. A single scan
            // instead requests the stop from inside its own step, so the loop does not go round
            // again.
            if (continuous) g_bTesting = 1;
            else m_scanner.Stop();
            // The next step overwrites *work while the page may still be reading this result, so
            // each result travels as its own copy.
            auto copy = std::make_shared<CSpecData>(*work);
            orva::RunOnUiThread(this, [this, copy, r] { TakeResult(*copy, r); });
            return true;
        },
        [this, continuous](int) {
            if (continuous) g_bTesting = 0;
            orva::RunOnUiThread(this, [this] { WorkerEnded(); });
        });
}

// Common end of scans, auto time and zeroing. The join comes first, so that the old worker is gone
// before the controls allow a new one. The caption and button are reset even where the job never
// changed them, and the signal goes out last, when the page is ready again.
void CUSBScan::WorkerEnded() {
    m_scanner.Join();
    m_bContinuous = false;
    m_pContinuous->setText(Tr("连续扫描", "Start"));
    m_pContinuous->setEnabled(true);
    EnableControls(false);
    emit ScanEnded();
}

void CUSBScan::TakeResult(const CSpecData& result, const RouScanResult& scan) {
    // The measurement, with the texts the operator may have edited meanwhile.
    CSpecData next = result;
    // The worker's record still holds the texts from the start of the scan. Without this loop, a
    // tester's name edited during a continuous scan would be replaced by the old one at the next
    // result.
    for (auto field : {&CSpecData::m_strModel, &CSpecData::m_strNumber, &CSpecData::m_strFactory, &CSpecData::m_strT,
                       &CSpecData::m_strH, &CSpecData::m_strTester, &CSpecData::m_strRemark})
        next.*field = m_Result.*field;
    m_Result = std::move(next);
    ShowPeak(m_pPeak, scan.peak, scan.maxAD, false);
    if (scan.overflow) {
        SetInfoText(Tr("信号溢出!请调节...", "Overflow,please adjust..."));
        ShowInfoWnd(this);
        QTimer::singleShot(700, this, [] { HideInfoWnd(); });
    }
    Refresh();
    emit ScanShown();
}

void CUSBScan::OnSingleScan() {
    if (!PrepareScan()) return;
    StartScans(false);
}

// Acts as a toggle: the first click starts the loop and a click during it requests the stop. The
// final reset of the button is left to WorkerEnded.
void CUSBScan::OnContinuousScan() {
    if (Running()) {
        // A single scan, auto time or zeroing also makes Running() true; a click on this button
        // must not stop those.
        if (!m_bContinuous) return;
        m_scanner.Stop();
        m_pContinuous->setText(Tr("连续扫描", "Start"));
        m_pContinuous->setEnabled(false);  // until the scan in progress has ended
        return;
    }
    if (!PrepareScan()) return;
    m_pContinuous->setText(Tr("停止扫描", "Stop"));
    StartScans(true);
}

void CUSBScan::OnAutoIntTime() {
    if (Running() || !TakeControls()) return;
    SetInfoText(Tr("自动选择积分时间,请等待...", "Please waiting..."));
    ShowInfoWnd(this);
    EnableControls(true);
    // Shared between the worker's step, which writes them, and the end callback, which reads them
    // after this handler has returned.
    auto time = std::make_shared<float>(0.0f);
    auto ok = std::make_shared<int>(0);
    m_scanner.StartLoop(
        [this, time, ok] {
            *ok = m_scanner.AutoIntTime(time.get());
            // Requested inside the step, so the search runs once and not as a loop.
            m_scanner.Stop();
            return true;
        },
        [this, time, ok](int) {
            orva::RunOnUiThread(this, [this, time, ok] {
                // The waiting notice goes before the message box opens, so the two do not overlap.
                HideInfoWnd();
                if (*ok) {
                    m_fIntTime = *time;
                    m_pIntTime->setText(orva::FormatG(*time));
                    // Rounded for the message only: 59.6 is announced as 60 ms, while m_fIntTime
                    // keeps the measured value.
                    const std::string ms = platform::FormatC("%.0f", double(*time));
                    platform::ShowMessage2(g_bEnglish, "选择积分时间: " + ms + " ms!", "Integral time: " + ms + " ms!",
                                           platform::MsgButtons::Ok, platform::MsgIcon::Info);
                } else {
                    platform::ShowMessage2(g_bEnglish, "请调节信号!", "Please adjust!", platform::MsgButtons::Ok,
                                           platform::MsgIcon::Info);
                }
                // Comes after the message box, so the controls stay disabled until the operator
                // has answered it.
                WorkerEnded();
            });
        });
}

void CUSBScan::OnZero() {
    if (Running() || !TakeControls()) return;
    const std::string ms = platform::FormatC("%.0f", double(m_fIntTime));
    if (platform::ShowMessage2(g_bEnglish, "先关灯，确保球内无光，确定校零? 积分时间 " + ms + " ms?",
                               "Are you sure? Integral time " + ms + " ms?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    EnableControls(true);
    // The worker gets its own copies and does not read the page's members from another thread.
    const float t = m_fIntTime;
    const int n = m_iAveN;
    m_scanner.StartLoop(
        [this, t, n] {
            m_scanner.Zero(t, n);
            m_scanner.Stop();
            return true;
        },
        [this](int) { orva::RunOnUiThread(this, [this] { WorkerEnded(); }); });
}

bool CUSBScan::OpenFile(const std::string& path) {
    // Running() is tested first, so no file is read into m_Result during a scan. After a failed
    // read the fields and charts are not refreshed.
    if (Running() || !OpenScanFile(path, m_Result)) return false;
    // The file's integration time becomes the page's setting, so the next scan uses it unless the
    // field is edited.
    m_fIntTime = m_Result.m_fIntTime;
    m_pIntTime->setText(orva::FormatG(m_fIntTime));
    ShowPeak(m_pPeak, m_Result.m_fPeakAD, m_Result.m_iMaxAD, false);
    Refresh();
    return true;
}

bool CUSBScan::SaveFile(const std::string& path) { return EditTestInfo() && SaveScanFile(path, m_Result); }

// Only a return value of 1 counts as success.
bool CUSBScan::ExportSpectrumTo(const std::string& path) { return ExportSpectrum(m_Result, path, 0.2f) == 1; }

bool CUSBScan::EditTestInfo() {
    // Having no dialog counts as acceptance, so SaveFile still works without one.
    if (!TestInfo()) return true;
    // The dialog edits a copy, so Cancel leaves the record as it was.
    CSpecData edited = m_Result;
    if (!TestInfo()(this, edited)) return false;
    m_Result = std::move(edited);
    return true;
}

void CUSBScan::OnExportPicture() {
    // Suggests a name built from model and date: model "A19" and date "D" give "Files/A19_D" under
    // the program's folder.
    m_strPicturePath = QString::fromStdString(g_strAppPath + "Files/" + m_Result.m_strModel + "_" + m_Result.m_strDate);
    QFileDialog dlg(this, QString(), m_strPicturePath, "BMP Files(*.BMP);;Jpeg Files(*.JPG)");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("BMP");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    // Kept in a member because the timer fires after this function and its dialog are gone.
    m_strPicturePath = dlg.selectedFiles().front();
    // Once the file dialog has left the screen.
    QTimer::singleShot(500, this, [this] {
        // The viewer opens only if the picture was written.
        if (SavePicture(m_strPicturePath)) OpenPictureInViewer(m_strPicturePath);
    });
}

// grab() renders the page together with its child widgets, so the charts and controls are all in
// the picture.
bool CUSBScan::SavePicture(const QString& path) { return SavePagePicture(grab().toImage(), path); }
