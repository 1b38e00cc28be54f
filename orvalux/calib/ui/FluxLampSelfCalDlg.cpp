/*
 * Runs one lamp measurement as a background job and turns its result into a stored factor.
 * Calibrate reads the fields, switches the present factor off, starts the job and, on a good
 * result, shows the measured flux and enables Save. Save takes the measured value back from that
 * read-only field, so it depends on an earlier good measurement. The calibration record belongs to
 * the engine; the window holds working copies of its description, flux and time.
 */
#include "FluxLampSelfCalDlg.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "AppGlobals.h"
#include "PageForm.h"
#include "SpecEngine.h"
#include "calib/LampCal.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Label, "", "光通灯标准值(lm):", "Standard value (lm):", 0, 0},
    {Ctl::Edit, "1144", "", "", 0, 1},
    {Ctl::Label, "", "标准灯信息描述:", "Lamp description:", 1, 0},
    {Ctl::Edit, "1163", "", "", 1, 1},
    {Ctl::Label, "", "定标时间:", "Calibrated:", 2, 0},
    {Ctl::ReadOnly, "1013", "", "", 2, 1},
    {Ctl::Label, "", "测试值:", "Measured:", 3, 0},
    {Ctl::ReadOnly, "1256", "", "", 3, 1},
    {Ctl::Button, "3", "定标", "Calibrate", 0, 2},
    {Ctl::Button, "1257", "保存定标", "Save", 1, 2},
    {Ctl::Button, "2", "退出(&E)", "&Exit", 3, 2},
};

constexpr uint32_t kRed = OrvaRGB(255, 0, 0);

}  // namespace

CFluxLampSelfCalDlg::CFluxLampSelfCalDlg(CSpecEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_job(this, {"3", "1257", "2"}) {
    setObjectName(QStringLiteral("CFluxLampSelfCalDlg"));
    setWindowTitle(calib::Text("光通灯定标", "Flux Lamp Calibration"));
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    calib::HideDefaultButton(this, calib::Text("定标", "Calibrate"), false);  // Enter presses nothing
    connect(Find<QPushButton>(this, "3"), &QPushButton::clicked, this, &CFluxLampSelfCalDlg::OnCalibrate);
    connect(Find<QPushButton>(this, "1257"), &QPushButton::clicked, this, &CFluxLampSelfCalDlg::OnSaveCal);
    connect(Find<QPushButton>(this, "2"), &QPushButton::clicked, this, &CFluxLampSelfCalDlg::reject);

    // The fields start from the engine's record, which replaces the member defaults. The stored
    // test value is not shown, so Save stays disabled until a new measurement succeeds.
    const CFluxLampSelfCalData& r = engine.m_FluxLampSelfCal;
    m_strDesc = r.m_strName;
    m_fStdFlux = r.m_fStaValue;
    m_strTime = r.m_strTime;
    ShowFields();
    calib::Enable(this, "1257", false);
}

// Covers a window destroyed while a measurement still has the flag off; after a finished
// measurement this call does nothing.
CFluxLampSelfCalDlg::~CFluxLampSelfCalDlg() { RestoreUse(); }

// The known flux must lie between 0.1 and 10000. The description is taken only after the number
// has been accepted, so a refused number leaves both members as they were.
bool CFluxLampSelfCalDlg::ReadFields() {
    float v = 0;
    if (!orva::TakeFloat(Find<QLineEdit>(this, "1144"), 0.1, 10000, g_bEnglish, &v)) return false;
    m_fStdFlux = v;
    m_strDesc = Find<QLineEdit>(this, "1163")->text().toStdString();
    return true;
}

void CFluxLampSelfCalDlg::ShowFields() {
    SetField(this, "1144", platform::FormatC("%g", double(m_fStdFlux)));
    SetField(this, "1163", m_strDesc);
    SetField(this, "1013", m_strTime);
}

// Puts the flag back at most once per measurement: -1 means nothing is saved, so the completion
// handler and the destructor can both call it. With the flag at 1, Calibrate saves 1 and sets 0;
// the first call here restores 1 and the next returns at once.
void CFluxLampSelfCalDlg::RestoreUse() {
    if (m_iSavedUse < 0) return;
    g_bUseFluxLampSelfCal = m_iSavedUse;
    m_iSavedUse = -1;
}

void CFluxLampSelfCalDlg::OnCalibrate() {
    if (Busy() || !ReadFields()) return;
    // The lamp is measured without the factor that is being replaced.
    m_iSavedUse = g_bUseFluxLampSelfCal;
    g_bUseFluxLampSelfCal = 0;
    PostStatusText(g_bEnglish ? "Sample..." : "正在采样,请等待...", 1, kRed);
    m_job.Run([this] { return calib::MeasureFluxLamp(m_engine); },
              [this](calib::LampShot& shot) {
                  // Restoring comes before the messages and the early returns below, so a failed,
                  // overflowed or zero reading also leaves the flag as it was.
                  RestoreUse();
                  PostStatusText("", 0, 0);
                  if (shot.end == calib::ShotEnd::Failed)
                      platform::ShowMessage2(g_bEnglish, "采样失败!", "Sample fail!", platform::MsgButtons::Ok,
                                             platform::MsgIcon::Error);
                  if (shot.end == calib::ShotEnd::Overflow) platform::ShowMessage2(g_bEnglish, "AD Overflow!", "AD Overflow!");
                  // Any end other than Measured stops here. The previous result and the state of
                  // Save are left as they were.
                  if (shot.end != calib::ShotEnd::Measured) return;
                  // Written as a negated comparison so that a NaN is refused together with zero
                  // and negative values.
                  if (!(shot.data.m_fPhSpec > 0)) {
                      platform::ShowMessage2(g_bEnglish, "测试值为0,无法定标,请检查光通灯!",
                                             "The measured value is 0, can not calibrate, please check the lamp!",
                                             platform::MsgButtons::Ok, platform::MsgIcon::Warning);
                      return;
                  }
                  m_SpecData = std::move(shot.data);
                  SetField(this, "1256", calib::LampValueText(m_SpecData.m_fPhSpec));
                  calib::Enable(this, "1257", true);
              });
}

void CFluxLampSelfCalDlg::OnSaveCal() {
    if (Busy() || !ReadFields()) return;
    float measured = 0, k = 0;
    // The factor is worked out from the text on display, so any rounding done by LampValueText
    // carries over into it.
    if (!calib::LampSelfFactor(m_fStdFlux, Find<QLineEdit>(this, "1256")->text().toStdString(), &measured, &k)) {
        platform::ShowMessage2(g_bEnglish, "测试值为0,无法定标,请检查光通灯!",
                               "The measured value is 0, can not calibrate, please check the lamp!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return;
    }
    // The engine's record changes before the file is written. If writing fails, the message
    // appears but the new values remain in memory.
    CFluxLampSelfCalData& r = m_engine.m_FluxLampSelfCal;
    r.m_strName = m_strDesc;
    r.m_fStaValue = m_fStdFlux;
    r.m_fTestValue = measured;
    r.m_fSelfCalK = k;
    m_strTime = r.m_strTime = calib::LampTimeNow();
    ShowFields();
    if (!r.Save(AppFile("Cal\\FluxLampSelfCal.dat"))) platform::ShowMessage2(g_bEnglish, "保存失败!", "Save fail!");
    calib::Enable(this, "1257", false);
}

void CFluxLampSelfCalDlg::reject() {
    // The job's completion handler works on this window's fields, so the window has to stay until
    // the job has handed back its result.
    if (Busy()) return;  // the measurement finishes first
    QDialog::reject();
}
