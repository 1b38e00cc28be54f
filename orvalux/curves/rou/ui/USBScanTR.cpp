// The reflectance/transmittance test page.
#include "USBScanTR.h"

#include <QCloseEvent>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "AppGlobals.h"
#include "RouColor.h"
#include "RouDraw.h"
#include "RouFile.h"
#include "RouLamps.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/ChartStatic.h"
#include "ui/UiLanguage.h"
#include "ui/UiThread.h"

namespace {
QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

template <class W>
W* Named(W* w, const char* id) {
    w->setObjectName(QString::fromLatin1(id));
    return w;
}
}  // namespace

CUSBScanTR::CUSBScanTR(CSpecEngine& engine, QWidget* parent)
    : CPropertyPage(T("反射率/透射率测试", "Reflectance/Transmittance"), parent),
      m_engine(engine),
      m_scanner(engine),
      m_RouData(engine.m_fWL1, engine.m_fWL2) {
    setObjectName(QStringLiteral("CUSBScanTR"));
    orva::PrepareUiThread();
    m_RouData.LoadTestInfo(OpenAppProfile());
    m_RouData.m_iKind = 0;
    m_View.m_bShowCursor = 1;
    m_View.m_iDrawType = m_iDrawType;
    Build();
    LoadLamps();
    if (m_engine.m_iMode > 1) m_engine.m_iMode = 0;
    OnSelectLamp();
}

CUSBScanTR::~CUSBScanTR() {
    m_scanner.Stop();
    m_scanner.Join();
}

void CUSBScanTR::Build() {
    auto* g = new QGridLayout(this);
    m_pPanel = Named(new CChartStatic(this), "1173");
    m_pCurve = Named(new CChartStatic(this), "1049");
    m_pPanel->setMinimumSize(520, 160);
    m_pCurve->setMinimumSize(520, 300);
    g->addWidget(m_pPanel, 0, 0, 1, 6);
    g->addWidget(m_pCurve, 1, 0, 1, 6);
    const QString range = m_engine.m_fIntTimeMin >= 1
                              ? QString::asprintf(g_bEnglish ? "Inegral T(%.0f-%.0fms)" : "积分时间(%.0f-%.0fms)",
                                                  m_engine.m_fIntTimeMin, m_engine.m_fIntTimeMax)
                              : QString::asprintf(g_bEnglish ? "Inegral T(%.2f-%.0fms)" : "积分时间(%.2f-%.0fms)",
                                                  m_engine.m_fIntTimeMin, m_engine.m_fIntTimeMax);
    g->addWidget(Named(new QLabel(range, this), "1094"), 2, 0);
    m_pIntTime = Named(new QLineEdit(QString::number(m_fIntTime), this), "1001");
    g->addWidget(m_pIntTime, 2, 1);
    g->addWidget(new QLabel(T("平均次数", "Average"), this), 2, 2);
    m_pAveN = Named(new QLineEdit(QString::number(m_iAveN), this), "1184");
    g->addWidget(m_pAveN, 2, 3);
    m_pPeak = Named(new QLabel(this), "1071");
    g->addWidget(m_pPeak, 2, 4, 1, 2);
    m_pLamp = Named(new QComboBox(this), "1009");
    g->addWidget(m_pLamp, 3, 0, 1, 2);
    m_pReflect = Named(new QRadioButton(T("反射率", "Reflectance"), this), "1118");
    auto* transmit = Named(new QRadioButton(T("透射率", "Transmittance"), this), "1119");
    m_pReflect->setChecked(true);
    g->addWidget(m_pReflect, 3, 2);
    g->addWidget(transmit, 3, 3);
    auto* line = Named(new QRadioButton(T("曲线", "Line"), this), "1024");
    m_pFilled = Named(new QRadioButton(T("填充", "Filled"), this), "1025");
    m_pFilled->setChecked(true);
    g->addWidget(line, 3, 4);
    g->addWidget(m_pFilled, 3, 5);
    auto* showRatio = Named(new QRadioButton(this), "1138");
    m_pShowSpectrum = Named(new QRadioButton(this), "1139");
    showRatio->setChecked(true);
    // Each pair is a choice of its own.
    for (auto [a, b] : {std::pair<QRadioButton*, QRadioButton*>{m_pReflect, transmit}, {line, m_pFilled},
                        {showRatio, m_pShowSpectrum}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(a);
        group->addButton(b);
    }
    m_pReflect->setChecked(true);
    m_pFilled->setChecked(true);
    showRatio->setChecked(true);
    g->addWidget(showRatio, 4, 0, 1, 3);
    g->addWidget(m_pShowSpectrum, 4, 3, 1, 3);
    auto showTexts = [this, showRatio] {
        const bool t = !m_pReflect->isChecked();
        showRatio->setText(g_bEnglish ? QString("Show Data") : T(t ? "显示透射率曲线" : "显示反射率曲线", ""));
        m_pShowSpectrum->setText(T(t ? "显示透射光谱曲线" : "显示反射光谱曲线", "Show Spectrum"));
    };
    showTexts();
    connect(m_pReflect, &QRadioButton::toggled, this, showTexts);
    struct B {
        const char* id;
        const char* zh;
        const char* en;
        void (CUSBScanTR::*fn)();
    } buttons[] = {
        {"1056", "单次扫描", "Single", &CUSBScanTR::OnSingleScan},
        {"1053", "连续扫描", "Start", &CUSBScanTR::OnContinuousScan},
        {"1137", "自动选择积分时间", "Auto Time", &CUSBScanTR::OnAutoIntTime},
        {"1132", "关灯校零", "Zero", &CUSBScanTR::OnZero},
    };
    int col = 0;
    for (const B& b : buttons) {
        auto* w = Named(new QPushButton(T(b.zh, b.en), this), b.id);
        connect(w, &QPushButton::clicked, this, b.fn);
        g->addWidget(w, 5, col++);
    }
    m_pContinuous = findChild<QPushButton*>("1053");
    findChild<QPushButton*>("1132")->setVisible(m_engine.m_strSpecType != "ORVA2000_V1_USB");
    auto addFile = [&](const char* id, const char* zh, const char* en, auto fn) {
        auto* w = Named(new QPushButton(T(zh, en), this), id);
        connect(w, &QPushButton::clicked, this, fn);
        g->addWidget(w, 6, col++ % 6);
    };
    col = 0;
    addFile("1048", "打开文件", "Open", [this] {
        const QString p = QFileDialog::getOpenFileName(this, QString(), QString(), "Spectrum files(*.trh)");
        if (!p.isEmpty()) OpenFile(p.toStdString());
    });
    addFile("1098", "保存文件", "Save", [this] {
        const QString p = QFileDialog::getSaveFileName(this, QString(), QString(), "Spectrum files(*.trh)");
        if (!p.isEmpty()) SaveFile(p.toStdString());
    });
    addFile("1011", "导出数据", "Export", [this] {
        const QString p = QFileDialog::getSaveFileName(this, QString(), QString(), "Excel Files(*.xls)");
        if (!p.isEmpty()) ExportData(p.toStdString());
    });
    addFile("1122", "退出扫描", "Exit", [this] { if (!Running()) window()->close(); });
    for (QRadioButton* r : findChildren<QRadioButton*>())
        connect(r, &QRadioButton::clicked, this, [this] {
            if (!TakeControls()) return;
            if (!g_bTesting) Refresh();
        });
    connect(m_pLamp, &QComboBox::currentIndexChanged, this, [this] { OnSelectLamp(); });
    connect(m_pCurve, &CChartStatic::Clicked, this, [this](QPoint pos) {
        m_View.m_iClickX = pos.x();
        m_View.m_bClick = 1;
        Refresh();
    });
}

bool CUSBScanTR::TakeControls() {
    bool ok1 = false, ok2 = false;
    const float t = m_pIntTime->text().toFloat(&ok1);
    const int n = m_pAveN->text().toInt(&ok2);
    if (!ok1 || !CheckIntTime(m_engine, t).empty()) {
        platform::ShowMessage(ok1 ? CheckIntTime(m_engine, t) : std::string(g_bEnglish ? "Please enter a number." : "请输入数字。"),
                              platform::MsgButtons::Ok, platform::MsgIcon::Info);
        return false;
    }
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
    m_View.m_iDrawType = m_iDrawType;
    m_RouData.m_iDrawType = m_iDrawType;
    m_RouData.m_iShow = m_iShow;
    return true;
}

void CUSBScanTR::LoadLamps() {
    m_arLampName = LoadLampList(g_strAppPath);
    m_pLamp->blockSignals(true);
    m_pLamp->clear();
    for (const std::string& n : m_arLampName) m_pLamp->addItem(QString::fromStdString(n));
    m_pLamp->blockSignals(false);
}

void CUSBScanTR::OnSelectLamp() {
    g_strLampName = m_pLamp->currentText().toStdString();
    if (!g_strLampName.empty()) m_engine.ReadLampFile(AppFile("Ref\\Lamp\\" + g_strLampName + ".lamp"));
    Refresh();
}

void CUSBScanTR::Refresh() {
    g_strLampName = m_pLamp->currentText().toStdString();
    CalcRouColor(m_RouData, m_engine.m_Lamp);
    m_RouData.m_iShow = m_iShow;
    m_RouData.m_iKind = m_engine.m_bTransmit ? 2 : 1;
    // A chart keeps the size of its first picture: draw once laid out.
    if (!m_bShown) return;
    m_pPanel->DrawRouColorPara(m_RouData);
    if (m_iShow) m_RouData.m_iKind = 3;
    m_pCurve->DrawRouCurve(m_RouData, &m_View, QString());
    update();
}

void CUSBScanTR::ShowPeak(float peak, int maxAD) {
    bool strong = false;
    m_pPeak->setText(QString::fromStdString(PeakText(peak, maxAD, &strong)));
    m_pPeak->setStyleSheet(strong ? "color: rgb(0,0,255); text-decoration: underline;"
                                  : "color: rgb(255,0,0); text-decoration: underline;");
}

void CUSBScanTR::EnableControls(bool running) {
    for (const char* id : {"1001", "1137", "1184", "1132", "1118", "1119", "1138", "1139", "1024", "1025", "1009",
                           "1056", "1048", "1122"})
        if (QWidget* w = findChild<QWidget*>(id)) w->setEnabled(!running);
}

bool CUSBScanTR::PrepareScan() {
    if (!TakeControls()) return false;
    m_engine.m_bTransmit = m_iTestType;
    m_RouData.m_iTestType = m_iTestType;
    if (!m_engine.LoadRTRefs()) return false;
    OnSelectLamp();
    return true;
}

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
    if (scan.overflow)
        platform::ShowMessage(g_bEnglish ? "Overflow,please adjust..." : "信号溢出!请调节...", platform::MsgButtons::Ok,
                              platform::MsgIcon::Info);
    Refresh();
    emit ScanShown();
}

void CUSBScanTR::OnSingleScan() {
    if (Running() || !PrepareScan()) return;
    RouScanSettings s{m_fIntTime, m_iAveN, m_RouData.m_iKind, 1};
    CRouData work = m_RouData;
    const RouScanResult r = m_scanner.ScanOnce(s, work);
    if (r.ok) TakeResult(work, r);
    else Refresh();
}

void CUSBScanTR::OnContinuousScan() {
    if (Running()) {
        m_scanner.Stop();
        m_pContinuous->setText(T("连续扫描", "Start"));
        m_pContinuous->setEnabled(false);  // until the scan in progress has ended
        return;
    }
    if (!PrepareScan()) return;
    RouScanSettings s{m_fIntTime, m_iAveN, m_RouData.m_iKind, 1};
    m_pContinuous->setText(T("停止扫描", "Stop"));
    EnableControls(true);
    m_scanner.StartContinuous(
        s, m_RouData,
        [this](const CRouData& result, const RouScanResult& scan) {
            auto copy = std::make_shared<CRouData>(result);
            orva::RunOnUiThread(this, [this, copy, scan] { TakeResult(*copy, scan); });
        },
        [this](int) {
            orva::RunOnUiThread(this, [this] {
                m_scanner.Join();
                m_pContinuous->setText(T("连续扫描", "Start"));
                m_pContinuous->setEnabled(true);
                EnableControls(false);
                emit ScanEnded();
            });
        });
}

void CUSBScanTR::OnAutoIntTime() {
    if (Running() || !TakeControls()) return;
    float t = 0;
    if (m_scanner.AutoIntTime(&t)) {
        m_fIntTime = t;
        m_pIntTime->setText(QString::number(t));
        platform::ShowMessage2(g_bEnglish, "选择积分时间: " + std::to_string(static_cast<int>(t + 0.5f)) + " ms!",
                               "Integral time: " + std::to_string(static_cast<int>(t + 0.5f)) + " ms!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Info);
    } else {
        platform::ShowMessage2(g_bEnglish, "请调节信号!", "Please adjust!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
    }
}

void CUSBScanTR::OnZero() {
    if (Running() || !TakeControls()) return;
    const std::string ms = std::to_string(static_cast<int>(m_fIntTime + 0.5f));
    if (platform::ShowMessage2(g_bEnglish, "先关灯，确保球内无光，确定校零? 积分时间 " + ms + " ms?",
                               "Are you sure? Integral time " + ms + " ms?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    m_scanner.Zero(m_fIntTime, m_iAveN);
}

bool CUSBScanTR::OpenFile(const std::string& path) {
    if (Running() || OpenRouFile(path, m_RouData) != RouFileResult::Ok) return false;
    m_fIntTime = m_RouData.m_fIntTime;
    m_pIntTime->setText(QString::number(m_fIntTime));
    ShowPeak(m_RouData.m_fPeakCount, m_engine.m_iMaxAD);
    Refresh();
    return true;
}

bool CUSBScanTR::SaveFile(const std::string& path) { return SaveRouFile(path, m_RouData); }

bool CUSBScanTR::ExportData(const std::string& path) {
    return m_RouData.m_iTestType != 0 ? m_RouData.ExportTransmittance(path, 0.1f) != 0
                                      : m_RouData.ExportReflectance(path, 0.1f) != 0;
}

void CUSBScanTR::showEvent(QShowEvent* e) {
    CPropertyPage::showEvent(e);
    if (m_bShown) return;
    m_bShown = true;
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void CUSBScanTR::closeEvent(QCloseEvent* e) {
    if (Running()) e->ignore();
    else CPropertyPage::closeEvent(e);
}
