/*
 * Builds a wavelength calibration from spectral lines, entirely on the user-interface thread.
 * OnTest or OnReadData fills m_fData, Redraw sets the zoom window round the cursor, and OnFindPeak
 * searches that window for a line and leaves its position in m_fPix. OnAdd pairs this pixel with
 * the chosen standard wavelength in m_WLCor, OnCalculate fits the pairs into m_dCoef, and
 * OnReplace hands the coefficients to the engine. The steps depend on each other in that order.
 * m_View serves both charts, so its zoom fields change within each Redraw.
 */
#include "Debug2.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "PageForm.h"
#include "SpecEngine.h"
#include "calib/LineFinder.h"
#include "calib/RawFiles.h"
#include "calib/RawSampling.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace {

constexpr int kRawDatLines = 1024;  // the raw-data file always holds this many
constexpr int kZoomHalf = 25;       // pixels each side of the cursor in the zoom chart

// Positions restart at 0,0 after each group, inside that group. Mind the two save buttons: "1099"
// saves the raw counts, while "1098" saves the calibration points, though on the first service
// page "1098" saves raw counts.
const calib::CtlSpec kControls[] = {
    {Ctl::Chart, "1089", "", "", 0, 0},
    {Ctl::Chart, "1090", "", "", 0, 1},
    {Ctl::Group, "", "采样", "Sampling", 1, 0},
    {Ctl::Label, "", "积分时间(ms):", "Integration time(ms):", 0, 0},
    {Ctl::Edit, "1001", "", "", 0, 1},
    {Ctl::Label, "", "平均次数:", "Average:", 0, 2},
    {Ctl::Edit, "1003", "", "", 0, 3},
    {Ctl::Button, "1018", "测试(&T))", "&Test", 0, 4},
    {Ctl::Label, "", "像素点:", "Pixel:", 1, 0},
    {Ctl::Edit, "1025", "", "", 1, 1},
    {Ctl::Label, "", "游标线微调:", "Fine cursor:", 1, 2},
    {Ctl::Spin, "1029", "", "", 1, 3},
    {Ctl::Button, "1044", "找到峰值", "Find peak", 1, 4},
    {Ctl::Radio, "1113", "峰值", "Peak", 2, 0},
    {Ctl::Radio, "1114", "面积", "Area", 2, 1},
    {Ctl::Edit, "1191", "", "", 2, 2},
    {Ctl::Label, "", "%", "%", 2, 3},
    {Ctl::Button, "1112", "读取数据", "Read data", 3, 0, 1, 2},
    {Ctl::Button, "1099", "保存数据(&S)", "Save data", 3, 2, 1, 3},
    {Ctl::Group, "", "波长定标", "Wavelength calibration", 1, 1, 2, 1},
    {Ctl::Label, "", "标准谱线:", "Standard line:", 0, 0},
    {Ctl::Combo, "1037", "", "", 0, 1, 1, 2},
    {Ctl::Button, "1017", "添加(&A)==>", "&Add==>", 1, 0},
    {Ctl::List, "1036", "", "", 1, 1, 4, 2},
    {Ctl::Button, "1022", "删除", "Delete", 2, 0},
    {Ctl::Button, "1047", "计算", "Calculate", 3, 0},
    {Ctl::Button, "1048", "打开", "Open", 4, 0},
    {Ctl::Button, "1098", "保存", "Save", 5, 0},
    {Ctl::Label, "", "波长校正系数:", "Coefficients:", 6, 0},
    {Ctl::ReadOnly, "1040", "", "", 6, 1, 1, 2},
    {Ctl::Button, "1050", "替换Wavecor", "Replace wavecor", 7, 1},
    {Ctl::Group, "", "光谱定标", "Spectral calibration", 2, 0},
    {Ctl::Label, "", "AD值(减零位后)都小于:", "AD (dark subtracted) all below:", 0, 0},
    {Ctl::Edit, "1154", "", "", 0, 1},
    {Ctl::Label, "", "最前与最后波长范围设置:", "Edge band (nm):", 1, 0},
    {Ctl::Edit, "1253", "", "", 1, 1},
    {Ctl::Button, "1252", "确定", "OK", 1, 2},
    {Ctl::Label, "", "波长定标文件:", "Wavelength files:", 2, 0},
    {Ctl::Combo, "1284", "", "", 2, 1, 1, 2},
};

// The item's index is the value stored in m_iAnglePos and in the engine, so the order matters. The
// constructor's clamp to 0..4 matches these five items; a new item needs a wider clamp.
const char* const kAngleItems[] = {"ORVA", "VQ-7 0.1度视角 Angle_Pos1_", "VQ-7 0.2度视角 Angle_Pos2_",
                                   "VQ-7 1.0度视角 Angle_Pos3_", "VQ-7 2.0度视角 Angle_Pos4_"};

}  // namespace

// Controls are built first, then the members are filled, and ShowMembers, Redraw and FillList put
// them on screen last.
CDebug2::CDebug2(CSpecEngine& engine, QWidget* parent)
    : CPropertyPage(Text("调试<二>", "Debug<2>"), parent), m_engine(engine) {
    setObjectName(QStringLiteral("CDebug2"));
    m_s.Load(OpenAppProfile());
    m_fPix = m_s.m_fPix;
    m_strPathName = g_strAppPath + "wavecor/*.WLC";
    Build();

    // Brings back the point list that OnAdd and OnCalculate keep in this file, so unfinished work
    // survives closing the page.
    m_WLCor.ReadFile(AppFile("temp.WLC"));
    auto* lines = Find<QComboBox>(this, "1037");
    // Names and wavelengths sit in two arrays; the shorter one sets the count, so neither is read
    // past its end. The combo's index is also the index into both arrays, which OnAdd relies on.
    const size_t nLines = std::min(m_engine.m_arLineName.size(), m_engine.m_arLineWL.size());
    for (size_t i = 0; i < nLines; ++i)
        lines->addItem(QString::fromStdString(
            FormatC("%s %.3fnm", m_engine.m_arLineName[i].c_str(), m_engine.m_arLineWL[i])));
    m_fData.assign(size_t(std::clamp(m_engine.m_nPixNum, 0, kMaxPix)), 0.0f);
    RefreshScale();
    m_View.m_iCursor = int(m_fPix);
    m_View.m_bClick = 0;
    m_View.m_bZoom = 0;
    m_View.m_iZoomFrom = 100;
    m_View.m_iZoomTo = 500;
    m_fSmallAD = g_fCalSmallAD;
    m_fSmallADWL = g_fCalSmallADWL;
    // Held to the combo's range, so that the engine's value selects an item.
    m_iAnglePos = std::clamp(m_engine.m_iAnglePos, 0, 4);
    ShowMembers();
    Redraw();
    FillList();
}

void CDebug2::Build() {
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    m_pChart = Find<CChartStatic>(this, "1089");
    m_pZoom = Find<CChartStatic>(this, "1090");
    m_pChart->setFixedSize(520, 300);
    m_pZoom->setFixedSize(360, 300);
    // Both charts share one axis whose callbacks read m_pixelWL at drawing time, so RefreshScale
    // alone changes the scale of both.
    const RawChartAxis axis{[this](int i) { return WLAt(i); }, [](float v) { return RoundAxisStep(v); }};
    m_pChart->SetRawAxis(axis);
    m_pZoom->SetRawAxis(axis);
    // Clicks are taken from the full chart; the zoom chart follows its cursor.
    connect(m_pChart, &CChartStatic::Clicked, this, [this](QPoint pos) {
        m_View.m_bClick = 1;
        m_View.m_iClickX = pos.x();
        Redraw();
    });
    auto* angle = Find<QComboBox>(this, "1284");
    for (const char* item : kAngleItems) angle->addItem(QString::fromUtf8(item));
    const int widths[] = {20, 60, 50};
    orva::SetColumns(Find<QTableWidget>(this, "1036"),
                     {QStringLiteral("SN."), Text("波长(nm)", "WL(nm)"), Text("像素", "Pix")}, widths);

    const std::pair<const char*, void (CDebug2::*)()> buttons[] = {
        {"1018", &CDebug2::OnTest},      {"1017", &CDebug2::OnAdd},      {"1044", &CDebug2::OnFindPeak},
        {"1022", &CDebug2::OnDelete},    {"1047", &CDebug2::OnCalculate}, {"1048", &CDebug2::OnOpen},
        {"1098", &CDebug2::OnSave},      {"1050", &CDebug2::OnReplace},  {"1112", &CDebug2::OnReadData},
        {"1099", &CDebug2::OnSaveData},  {"1252", &CDebug2::OnSmallSignal},
    };
    for (const auto& [id, slot] : buttons) connect(Find<QPushButton>(this, id), &QPushButton::clicked, this, slot);
    connect(angle, &QComboBox::activated, this, &CDebug2::OnAnglePos);
    // The area level redraws the zoom chart's level line as it is typed.
    connect(Find<QLineEdit>(this, "1191"), &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        // Text that is not yet a number in range is ignored without a message, as the operator may
        // still be typing; ReadControls reports it when a command needs it. The isfinite test is
        // needed because NaN passes both comparisons.
        if (!ok || !std::isfinite(v) || v < 0 || v > 100) return;
        m_s.m_fHalf = float(v);
        Redraw();
    });
    for (const char* id : {"1113", "1114"})
        connect(Find<QAbstractButton>(this, id), &QAbstractButton::clicked, this, [this] {
            // Sets the one member directly instead of calling ReadControls, so a bad value in some
            // other field does not block the redraw.
            m_iPeakMode = calib::Checked(this, "1114") ? 1 : 0;
            Redraw();
        });
    calib::ConnectSpin(Find<QSpinBox>(this, "1029"), [this](int delta) { OnSpin(delta); });
}

// Reads into locals and commits after the last field has passed, so a refused field leaves the
// members as they were. The small-signal limits stop at the page's members here; OnSmallSignal is
// what passes them on.
bool CDebug2::ReadControls() {
    const int en = g_bEnglish;
    auto edit = [this](const char* id) { return Find<QLineEdit>(this, id); };
    calib::Debug2Settings s = m_s;
    float pix = m_fPix, smallAD = m_fSmallAD, smallWL = m_fSmallADWL;
    if (!orva::TakeFloat(edit("1001"), 0.01, 60000, en, &s.m_fIntTime)) return false;
    if (!orva::TakeInt(edit("1003"), 1, 100, en, &s.m_iAvgN)) return false;
    if (!orva::TakeFloat(edit("1025"), en, &pix)) return false;
    if (!orva::TakeFloat(edit("1191"), 0, 100, en, &s.m_fHalf)) return false;
    if (!orva::TakeFloat(edit("1154"), 0, 500, en, &smallAD)) return false;
    if (!orva::TakeFloat(edit("1253"), 0, 50, en, &smallWL)) return false;
    s.m_iLine = Find<QComboBox>(this, "1037")->currentIndex();
    m_s = s;
    m_fPix = pix;
    m_fSmallAD = smallAD;
    m_fSmallADWL = smallWL;
    m_iPeakMode = calib::Checked(this, "1114") ? 1 : 0;
    m_iAnglePos = Find<QComboBox>(this, "1284")->currentIndex();
    return true;
}

void CDebug2::ShowMembers() {
    SetField(this, "1001", FormatC("%g", m_s.m_fIntTime));
    SetField(this, "1003", QString::number(m_s.m_iAvgN));
    SetField(this, "1025", FormatC("%.1f", m_fPix));
    SetField(this, "1191", FormatC("%g", m_s.m_fHalf));
    SetField(this, "1154", FormatC("%g", m_fSmallAD));
    SetField(this, "1253", FormatC("%g", m_fSmallADWL));
    Find<QComboBox>(this, "1037")->setCurrentIndex(m_s.m_iLine);
    calib::SetChecked(this, m_iPeakMode ? "1114" : "1113", true);
    Find<QComboBox>(this, "1284")->setCurrentIndex(m_iAnglePos);
    // Replacing needs coefficients, so the button stays disabled until a fit has given some.
    calib::Enable(this, "1050", m_nCoef > 0);
}

double CDebug2::WLAt(int pixel) const {
    return pixel >= 0 && size_t(pixel) < m_pixelWL.size() ? m_pixelWL[size_t(pixel)] : 0.0;
}

void CDebug2::RefreshScale() { m_pixelWL = calib::PixelWavelengths(m_engine, int(m_fData.size())); }

// Takes the counts over by move. The scale is rebuilt before drawing because its length comes from
// the new data.
void CDebug2::SetData(std::vector<float> counts) {
    m_fData = std::move(counts);
    RefreshScale();
    Redraw();
}

// Draws the same view twice. The full chart goes first with zoom off, so that a click on it is
// dealt with before the cursor is used to place the zoom window. The field shows m_fPix, which has
// a fraction, not the view's whole-pixel cursor.
void CDebug2::Redraw() {
    const int n = int(m_fData.size());
    m_View.m_bZoom = 0;
    m_pChart->DrawRawData(m_fData.data(), n, 1, &m_View, 0);
    // The zoom window follows the cursor, held inside the data at either end.
    m_View.m_bZoom = 1;
    // With 25 pixels each side, a cursor at 300 gives a window of about 275 to 325. OnFindPeak
    // searches these same limits, so they have to be kept up to date here.
    calib::WindowAround(m_View.m_iCursor, kZoomHalf, n, &m_View.m_iZoomFrom, &m_View.m_iZoomTo);
    // The area level is passed in area mode alone; in peak mode the level is 0.
    m_pZoom->DrawRawData(m_fData.data(), n, 1, &m_View, m_iPeakMode ? m_s.m_fHalf : 0.0f);
    SetField(this, "1025", FormatC("%.1f", m_fPix));
}

// Rebuilds the list from m_WLCor after a change. Column 0 holds a number counted from 1, which
// OnDelete reads back to find the point. The table owns the new items and frees the ones they
// replace.
void CDebug2::FillList() {
    auto* list = Find<QTableWidget>(this, "1036");
    const int n = m_WLCor.GetSize();
    list->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const QString cells[] = {QString::number(i + 1),
                                 QString::fromStdString(FormatC("%8.3f", m_WLCor.m_arWL[size_t(i)])),
                                 QString::fromStdString(FormatC("%4.1f", m_WLCor.m_arPix[size_t(i)]))};
        for (int c = 0; c < 3; ++c) list->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

void CDebug2::OnTest() {
    if (!ReadControls()) return;
    float peak = 0;
    {
        calib::WaitCursor wait;
        // A failed measurement returns before m_fData is touched, so the old curve stays and the
        // settings are not saved.
        if (!m_engine.Measure(m_s.m_fIntTime, m_s.m_iAvgN, 0, &peak, 0, 2, 1)) {
            platform::ShowMessage2(g_bEnglish, "采样失败!", "Sample fail!", platform::MsgButtons::Ok,
                                   platform::MsgIcon::Error);
            return;
        }
        const int n = std::clamp(m_engine.m_nPixNum, 0, kMaxPix);
        m_fData.resize(size_t(n));
        // The page keeps counts with the dark reading taken off: a reading of 1200 over a dark of
        // 200 is stored as 1000.
        for (int i = 0; i < n; ++i) m_fData[size_t(i)] = m_engine.m_fAD[i] - m_engine.m_fDark[i];
    }
    RefreshScale();
    Redraw();
    // These two are kept outside m_s while the page is in use, so they are copied in before the
    // save.
    m_s.m_fPix = m_fPix;
    m_s.m_strPathName = m_strPathName;
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
}

void CDebug2::OnAdd() {
    if (!ReadControls()) return;
    const int line = m_s.m_iLine;
    const int nLines = int(std::min(m_engine.m_arLineName.size(), m_engine.m_arLineWL.size()));
    // The combo gives -1 when nothing is selected, and that must not be used as an index.
    if (line < 0 || line >= nLines) return;
    m_WLCor.m_nPixN = m_engine.m_nPixNum;
    // The pixel is the one in the field, which ReadControls has just read back. Redraw shows one
    // decimal, so a line found at 412.37 stands there as 412.4 and is added as 412.4.
    m_WLCor.AddPoint(m_engine.m_arLineWL[size_t(line)], m_fPix);
    FillList();
    m_WLCor.WriteFile(AppFile("temp.WLC"), false);
}

// Searches the window of the last Redraw and not the whole spectrum, so the cursor has to be near
// the line first. The dark-subtracted m_fData are used as they stand.
void CDebug2::OnFindPeak() {
    if (!ReadControls()) return;
    const calib::LinePosition found = calib::FindLine(m_fData.data(), int(m_fData.size()), m_View.m_iZoomFrom,
                                                      m_View.m_iZoomTo, m_iPeakMode, m_s.m_fHalf);
    m_fPix = found.position;
    m_View.m_fCursor = found.position;
    // The cursor needs a whole pixel: area mode cuts the position down, 412.7 to 412, while peak
    // mode uses the pixel the search returned. m_fPix keeps the fraction for the fit.
    m_View.m_iCursor = m_iPeakMode ? int(found.position) : found.pixel;
    Redraw();
}

void CDebug2::OnDelete() {
    auto* list = Find<QTableWidget>(this, "1036");
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return;
    // With several cells selected, the row of the first one counts. A missing or unreadable number
    // becomes 0 and is refused below.
    const QTableWidgetItem* first = list->item(selected.front()->row(), 0);
    const int n = first ? first->text().toInt() : 0;
    if (n < 1 || n > m_WLCor.GetSize()) return;
    if (platform::ShowMessage("确定删除所选择的波长与像素?", platform::MsgButtons::OkCancel, platform::MsgIcon::Info) !=
        platform::kIdOk)
        return;
    // Both arrays lose the same index, since a point is the pair at one index. The list counts
    // from 1, so number 3 removes index 2.
    m_WLCor.m_arWL.erase(m_WLCor.m_arWL.begin() + (n - 1));
    m_WLCor.m_arPix.erase(m_WLCor.m_arPix.begin() + (n - 1));
    FillList();
}

// Fits into the page's own m_dCoef and shows the result. The engine's coefficients stay as they
// are until OnReplace, so a fit can be looked at first. m_nCoef above 0 marks a successful fit.
void CDebug2::OnCalculate() {
    m_WLCor.Fit(m_dCoef, &m_nCoef, true, m_engine.m_fWL2);
    SetField(this, "1040", calib::CoefficientText(m_dCoef, m_nCoef));
    calib::Enable(this, "1050", m_nCoef > 0);
    // A failed fit has told the operator already; the file's own fit stays quiet then.
    m_WLCor.WriteFile(AppFile("temp.WLC"), m_nCoef > 0);
}

// Loads the points and shows them; OnCalculate has to run before they count in the coefficients. A
// cancelled dialog leaves the list and the path unchanged.
void CDebug2::OnOpen() {
    const QString path = calib::ChooseFile(
        this, {false, QString::fromStdString(m_strPathName), QStringLiteral("WLC Files(*.WLC)"), ".WLC"});
    if (path.isEmpty()) return;
    m_strPathName = path.toStdString();
    m_WLCor.ReadFile(m_strPathName);
    FillList();
}

void CDebug2::OnSave() {
    const QString path = calib::ChooseFile(
        this, {true, QString::fromStdString(m_strPathName), QStringLiteral("WLC Files(*.WLC)"), ".WLC"});
    if (path.isEmpty()) return;
    // The path is shared by opening, saving points and saving raw data, so each dialog starts from
    // the last choice made in any of them.
    m_strPathName = path.toStdString();
    m_WLCor.WriteFile(m_strPathName, true);
}

void CDebug2::OnReplace() {
    if (m_nCoef <= 0) return;
    // Copies four coefficients into the engine before SaveWavecor is called, so the saved set is
    // the new one. The page's scale is read again last.
    std::copy(m_dCoef, m_dCoef + 4, m_engine.m_dWLCoef);
    m_engine.SaveWavecor();
    RefreshScale();
}

void CDebug2::OnReadData() {
    const QString chosen = calib::ChooseFile(this, {false, QString(), QStringLiteral("TXT Files(*.dat)"), ".dat"});
    if (chosen.isEmpty()) return;
    std::vector<float> counts;
    int read = 0;
    const calib::RawRead r = calib::ReadRawDat(chosen.toStdString(), kRawDatLines, &counts, &read);
    // Returns before anything has changed. A short file, by contrast, brings a warning and is
    // still used.
    if (r == calib::RawRead::NotOpened) return;
    if (r == calib::RawRead::Short)
        platform::ShowMessage(calib::ShortFileMessage(g_bEnglish, read, kRawDatLines), platform::MsgButtons::Ok,
                              platform::MsgIcon::Warning);
    // The engine gets its copy before SetData takes the vector by move; the other way round there
    // would be nothing left to copy.
    std::copy(counts.begin(), counts.end(), m_engine.m_fAD);
    SetData(std::move(counts));
}

void CDebug2::OnSaveData() {
    const QString path = calib::ChooseFile(
        this, {true, QString::fromStdString(m_strPathName), QStringLiteral("Excel Files(*.xls)"), ".xls"});
    if (path.isEmpty()) return;
    m_strPathName = path.toStdString();
    // Saves what the charts show, so after a test the counts written have the dark already
    // subtracted.
    calib::WriteRawXls(m_strPathName, m_fData, m_pixelWL);
}

// Passes the two limits to the program-wide values, from which the constructor fills the fields
// again when the page is next created.
void CDebug2::OnSmallSignal() {
    if (!ReadControls()) return;
    g_fCalSmallAD = m_fSmallAD;
    g_fCalSmallADWL = m_fSmallADWL;
}

// Connected to activated, which comes from the operator's choice and not from setCurrentIndex, so
// filling the page does not write to the engine. If some field is refused, the engine keeps its
// old position.
void CDebug2::OnAnglePos() {
    if (!ReadControls()) return;
    m_engine.m_iAnglePos = m_iAnglePos;
}

void CDebug2::OnSpin(int delta) {
    // A negative delta moves up one pixel and the fraction is kept: 412.4 becomes 413.4, with the
    // cursor at 413. The zoom window then follows in Redraw.
    m_fPix += delta < 0 ? 1.0f : -1.0f;
    SetField(this, "1025", FormatC("%.1f", m_fPix));
    m_View.m_iCursor = int(m_fPix);
    Redraw();
}
