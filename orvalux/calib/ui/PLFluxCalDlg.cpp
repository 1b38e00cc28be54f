/*
 * Keeps a list of flux factors, each found by measuring a standard lamp of known flux. OnCalibrate
 * runs the measurement through m_job and turns the entered flux and the measured record into a
 * factor, OnSave adds that factor to the list, and Refill rebuilds the table and the combo from
 * the list. Additions and deletions change the list in memory; reject writes it to disk along with
 * the settings. The edit fields are the working copy: ReadFields must run before their values are
 * used.
 */
#include "PLFluxCalDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "AppGlobals.h"
#include "FluxCalList.h"
#include "PageForm.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "calib/FluxCal.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/ChartStatic.h"
#include "ui/DialogSupport.h"
#include "ui/InfoWnd.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Check, "1205", "使用光通量标准灯修正数据(&D)", "&Use the flux standard lamp correction", 0, 0, 1, 3},
    {Ctl::Static, "1213", "选择标准灯:", "Standard lamp:", 1, 0},
    {Ctl::Combo, "1208", "", "", 1, 1, 1, 2},
    {Ctl::Label, "", "标准灯名称:", "Lamp name:", 2, 0},
    {Ctl::Edit, "1174", "", "", 2, 1, 1, 2},
    {Ctl::Label, "", "光通量(lm):", "Flux (lm):", 3, 0},
    {Ctl::Edit, "1238", "", "", 3, 1, 1, 2},
    {Ctl::Label, "", "修正系数:", "Factor:", 4, 0},
    {Ctl::Edit, "1207", "", "", 4, 1, 1, 2},
    {Ctl::Button, "1177", "定标(&C)", "&Calibrate", 5, 0},
    {Ctl::Button, "1098", "保存(&S)", "&Save", 5, 1},
    {Ctl::Button, "1018", "删除(&D)", "&Delete", 5, 2},
    {Ctl::Button, "2", "退出(&E)", "&Exit", 6, 2},
    {Ctl::Label, "", "光谱曲线:", "Spectrum:", 0, 3},
    {Ctl::Chart, "1089", "", "", 1, 3, 6, 1},
    {Ctl::Label, "", "已定标的光通量标准灯:", "Calibrated flux standard lamps:", 7, 0, 1, 4},
    {Ctl::List, "1038", "", "", 8, 0, 1, 4},
};

// The controls m_job holds during a measurement. The edit fields are not among them and can still
// be typed in.
const char* const kCommands[] = {"1177", "1098", "1018", "2", "1205", "1208"};

const char* const kColumns[][2] = {
    {"序号", "SN."}, {" 类型", " Name"}, {" 定标系数", " K"}, {" 标准灯光通量(lm)", " Flux(lm)"}, {" 时间", " Time"}};

void Message(const char* zh, const char* en, platform::MsgIcon icon = platform::MsgIcon::None) {
    platform::ShowMessage2(g_bEnglish, zh, en, platform::MsgButtons::Ok, icon);
}

}  // namespace

// m_job is made before any control exists; that works because it keeps only the ids and looks the
// widgets up when a measurement starts.
CPLFluxCalDlg::CPLFluxCalDlg(CSpecEngine& engine, CPLFluxCalList& list, int use, int sele, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_list(list), m_job(this, {std::begin(kCommands), std::end(kCommands)}) {
    setObjectName(QStringLiteral("CPLFluxCalDlg"));
    setWindowTitle(calib::Text("光通量修正", "Flux Correction"));
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    calib::HideDefaultButton(this, QStringLiteral("OK"), true);  // Enter presses nothing
    // The width of each label's own text becomes its minimum, so the layout cannot squeeze and cut
    // it.
    for (QLabel* l : findChildren<QLabel*>()) l->setMinimumWidth(l->sizeHint().width());
    m_pChart = Find<CChartStatic>(this, "1089");
    m_pChart->setMinimumSize(360, 240);
    auto* table = Find<QTableWidget>(this, "1038");
    table->setColumnCount(5);
    QStringList titles;
    for (const auto& c : kColumns) titles << calib::Text(c[0], c[1]);
    table->setHorizontalHeaderLabels(titles);
    table->horizontalHeader()->setSectionsMovable(true);
    table->setColumnWidth(0, 60);
    for (int c = 1; c < 5; ++c) table->setColumnWidth(c, 120);
    // The five columns take 60 + 4 * 120 = 540 pixels, and 24 more are left beside them, 564 in
    // all.
    table->setMinimumWidth(60 + 4 * 120 + 24);
    table->setMinimumHeight(140);
    connect(table, &QTableWidget::currentCellChanged, this, [this](int row) { m_iListRow = row; });
    // activated is emitted for a choice by the user only, so the setCurrentIndex calls in Refill
    // and OnSave do not read the fields.
    connect(Find<QComboBox>(this, "1208"), &QComboBox::activated, this, [this] { ReadFields(); });
    connect(Find<QPushButton>(this, "1177"), &QPushButton::clicked, this, &CPLFluxCalDlg::OnCalibrate);
    connect(Find<QPushButton>(this, "1098"), &QPushButton::clicked, this, &CPLFluxCalDlg::OnSave);
    connect(Find<QPushButton>(this, "1018"), &QPushButton::clicked, this, &CPLFluxCalDlg::OnDelete);
    connect(Find<QPushButton>(this, "2"), &QPushButton::clicked, this, &CPLFluxCalDlg::reject);

    // Opening.
    m_s.Load(OpenAppProfile());
    // The caller's switch replaces the loaded one, and ShowFields must come after it to show it.
    m_s.m_bUseFluxPL = use;
    ShowFields();
    m_SpecData.m_arSpectrum.clear();
    m_SpecData.m_bSpecValid = 0;
    m_View.m_bShowCur = 1;
    m_View.m_iDrawType = 1;
    m_View.m_bFromPixel = 0;
    m_View.m_iCursor = 0;
    Draw();
    // Set before Refill, which falls back on m_iSele while the combo is still empty.
    m_iSele = sele;
    Refill();
    SetField(this, "1207", QStringLiteral("1.0"));
    calib::Enable(this, "1098", false);
}

int CPLFluxCalDlg::ComboIndex() const { return Find<QComboBox>(this, "1208")->currentIndex(); }

// Both numbers are read into locals first, so if either is refused no member changes, the name and
// the switch included.
bool CPLFluxCalDlg::ReadFields() {
    float flux = 0, k = 0;
    if (!orva::TakeFloat(Find<QLineEdit>(this, "1238"), g_bEnglish, &flux) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1207"), g_bEnglish, &k))
        return false;
    m_s.m_fFlux = flux;
    m_fK = k;
    m_s.m_strName = Find<QLineEdit>(this, "1174")->text().toStdString();
    m_s.m_bUseFluxPL = calib::Checked(this, "1205") ? 1 : 0;
    m_iSele = ComboIndex();
    return true;
}

void CPLFluxCalDlg::ShowFields() {
    calib::SetChecked(this, "1205", m_s.m_bUseFluxPL != 0);
    SetField(this, "1174", m_s.m_strName);
    SetField(this, "1238", platform::FormatC("%g", double(m_s.m_fFlux)));
}

void CPLFluxCalDlg::Refill() {
    auto* table = Find<QTableWidget>(this, "1038");
    auto* combo = Find<QComboBox>(this, "1208");
    // The selection is taken before clear(), which resets it to -1. If the kept index no longer
    // exists the first lamp is chosen: with index 3 kept and 3 entries left, the combo goes to 0.
    const int keep = combo->currentIndex() >= 0 ? combo->currentIndex() : m_iSele;
    table->setRowCount(m_list.GetSize());
    combo->clear();
    for (int i = 0; i < m_list.GetSize(); ++i) {
        const CPLFluxCalData& e = m_list.At(i);
        const std::string cells[5] = {platform::FormatC(" %04d", i + 1), e.m_strName,
                                      platform::FormatC("%e", double(e.m_fK)),
                                      platform::FormatC("%.1f", double(e.m_fStaFlux)), e.m_strTime};
        for (int c = 0; c < 5; ++c) table->setItem(i, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
        combo->addItem(QString::fromStdString(platform::FormatC("%2d.  %s", i + 1, e.m_strName.c_str())));
    }
    if (m_list.GetSize() > 0) combo->setCurrentIndex(m_list.InRange(keep) ? keep : 0);
    // Rows may have moved, so the marked row is dropped and OnDelete does nothing until a row is
    // picked again.
    m_iListRow = -1;
    table->setCurrentCell(-1, -1);
}

void CPLFluxCalDlg::Draw() { m_pChart->DrawSpectrum(m_SpecData, &m_View, QString(), 0); }

void CPLFluxCalDlg::OnCalibrate() {
    if (Busy() || !ReadFields()) return;
    // Copied before the start, so the factor is worked out with the flux that was entered when the
    // measurement began, whatever is typed meanwhile.
    const float flux = m_s.m_fFlux;
    QWidget* self = this;
    // The information window shows the steps; the worker holds each for its time.
    calib::InfoSink info = [self](const std::string& text, int holdMs) {
        // An empty text closes the information window. A text with a hold time is shown that long
        // and then hidden; with 0 it stays up until a later call replaces or hides it. The wait
        // takes place on the worker, so the window goes on responding.
        if (text.empty()) {
            HideInfoWnd();
            return;
        }
        SetInfoText(QString::fromStdString(text));
        ShowInfoWnd(self);
        if (holdMs > 0) {
            DeviceSleep(holdMs);
            HideInfoWnd();
        }
    };
    m_job.Run([this, info] { return calib::MeasureStandardLamp(m_engine, info); },
              [this, flux](calib::LampShot& shot) {
                  if (shot.end == calib::ShotEnd::NoCal)
                      Message("请先进行光谱定标!", "Please first Spectrum Calibration!");
                  if (shot.end == calib::ShotEnd::Failed)
                      Message("采样失败!", "Sample fail!", platform::MsgIcon::Error);
                  // Any other end leaves the last record, the chart and the factor as they were.
                  if (shot.end != calib::ShotEnd::Measured) return;
                  m_SpecData = std::move(shot.data);
                  m_View.m_bShowCur = 0;
                  Draw();
                  float k = 0;
                  // When no factor can be formed, the new spectrum is already drawn but m_fK and
                  // the factor field keep their old values.
                  if (!calib::PLFluxFactor(flux, m_SpecData.m_fPhSpec, &k)) {
                      Message("光通量为0,无法定标,请检查标准灯!", "The flux is 0, can not calibrate, please check the lamp!",
                              platform::MsgIcon::Warning);
                      return;
                  }
                  m_fK = k;
                  // OnSave reads the factor back from this field, so the stored value is the text
                  // shown: 0.00123456789 becomes 1.234568e-03. A factor typed over it is stored
                  // just the same.
                  SetField(this, "1207", platform::FormatC("%e", double(k)));
                  calib::Enable(this, "1098", true);
                  Message("完成定标,按'保存'保存定标数据!", "OK!");
              });
}

void CPLFluxCalDlg::OnSave() {
    if (Busy() || !ReadFields()) return;
    CPLFluxCalData e;
    e.m_strTime = calib::EntryTimeNow();
    e.m_strName = m_s.m_strName;
    e.m_fStaFlux = m_s.m_fFlux;
    e.m_fK = m_fK;
    m_list.Add(e);
    calib::Enable(this, "1098", false);
    Refill();
    // Refill has put the earlier selection back, so the last entry is chosen afterwards.
    Find<QComboBox>(this, "1208")->setCurrentIndex(m_list.GetSize() - 1);
}

void CPLFluxCalDlg::OnDelete() {
    // Without a marked row m_iListRow is -1 and fails the range test, so no question is asked.
    if (Busy() || !m_list.InRange(m_iListRow)) return;
    if (platform::ShowMessage2(g_bEnglish, "确定删除所选定标数据?", "Are you sure?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    m_list.RemoveAt(m_iListRow);
    Refill();
}

void CPLFluxCalDlg::reject() {
    if (Busy()) return;  // the measurement finishes first
    ReadFields();
    // ReadFields stores nothing when a number is refused, so the switch is taken on its own and is
    // kept even then.
    m_s.m_bUseFluxPL = calib::Checked(this, "1205") ? 1 : 0;
    // A failed write is reported but does not hold the window open; the settings are still saved
    // and the dialog closes.
    if (!m_list.Save(AppFile("Cal\\PLFlux.cal"))) Message("保存失败!", "Save fail!", platform::MsgIcon::Error);
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
    QDialog::reject();
}
