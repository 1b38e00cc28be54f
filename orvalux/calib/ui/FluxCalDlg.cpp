/*
 * Finds the factor that turns a photometer reading into lumen or lux from a standard lamp of known
 * value, on top of the shared window's zeroing, check and worker. Calibrate takes a reading
 * through the base class and puts the new factor in the engine straight away, so that Check can
 * try it out. The factor is provisional until Save stores it with the lamp's value and range;
 * m_fSavedFluxK holds the one to return to, and OnExit puts it back. The correction and
 * self-absorption factors follow another path: they go to the engine with each check reading, on
 * Save and on exit.
 */
#include "FluxCalDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "AppGlobals.h"
#include "SpecEngine.h"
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

// The named rows with empty texts, among them the buttons "3" and "1039", are filled by
// ShowTypeTexts, because their wording depends on flux or illuminance as well as on the language.
const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "", "", 0, 0},
    {Ctl::Label, "", "安装标准灯后请按以下步骤进行操作:", "After mounting the standard lamp:", 0, 0, 1, 3},
    {Ctl::Static, "1088", "", "", 1, 0, 1, 3},
    {Ctl::Static, "1012", "", "", 2, 0, 1, 3},
    {Ctl::Label, "", "3.检验合格后，按\"保存数据\"键,然后“退出定标”.",
     "3.When the check is right, press 'Save data', then 'Exit'.", 3, 0, 1, 3},
    {Ctl::Group, "", "", "", 1, 0},
    {Ctl::Static, "1076", "", "", 0, 0},
    {Ctl::Edit, "1144", "", "", 0, 1},
    {Ctl::Static, "1256", "", "", 0, 2},
    {Ctl::Static, "1257", "", "", 1, 0},
    {Ctl::ReadOnly, "1238", "", "", 1, 1},
    {Ctl::Static, "1258", "", "", 1, 2},
    {Ctl::Static, "1161", "修正系数:", "Correction factor:", 2, 0},
    {Ctl::Edit, "1153", "", "", 2, 1},
    {Ctl::Static, "1190", "自吸收系数:", "Self-absorption:", 3, 0},
    {Ctl::Edit, "1164", "", "", 3, 1},
    {Ctl::Button, "1189", "测量自吸收系数", "Self-absorption...", 3, 2},
    {Ctl::Group, "", "", "", 2, 0},
    {Ctl::Button, "1206", "关灯校零(&Z)", "&Zero (lamp off)", 0, 0},
    {Ctl::Button, "1077", "&ZJ系列电源", "&ZJ supply", 0, 1},
    {Ctl::Button, "3", "", "", 1, 0},
    {Ctl::Button, "1039", "", "", 1, 1},
    {Ctl::Button, "1098", "保存数据(&S)", "&Save data", 2, 0},
    {Ctl::Button, "2", "退出定标(&E)", "&Exit", 2, 1},
};

}  // namespace

CFluxCalDlg::CFluxCalDlg(CSpecEngine& engine, QWidget* parent) : CFluxCalWindow(engine, parent) {
    setObjectName(QStringLiteral("CFluxCalDlg"));
    m_s.Load(OpenAppProfile());
    // Cleared first, so that a saved text without a number does not leave the member's default of
    // 1000.
    m_fStaFlux = 0;  // the typed text as a number (none: 0)
    platform::ScanC(m_s.m_strSta.c_str(), "%f", &m_fStaFlux);
    m_fModeK = engine.m_fModeFluxK;
    m_fSelfK = engine.m_fModeFluxK2;
    // One index picks the factor, the lamp's value and its range in the engine's arrays. It is
    // fixed here for the window's life, so save and undo address the same entry.
    m_iEntry = calib::FluxEntry(engine.m_iTestType);
    Build(kControls);
    // The base's Build has already connected Check, Exit and the self-absorption button; what is
    // connected here belongs to this window. False makes Zero save through the engine's own
    // writer.
    connect(Find<QPushButton>(this, "1206"), &QPushButton::clicked, this, [this] { Zero(false); });
    connect(Find<QPushButton>(this, "1077"), &QPushButton::clicked, this, [this] { OpenSupply(0, false); });
    connect(Find<QPushButton>(this, "3"), &QPushButton::clicked, this, &CFluxCalDlg::OnCalibrate);
    connect(Find<QPushButton>(this, "1098"), &QPushButton::clicked, this, &CFluxCalDlg::OnSaveData);

    // Opening.
    if (!g_bFluxModific) m_fModeK = 1.0f;
    // The hidden fields are still filled and parsed like the visible ones. Without the
    // modification option the correction field therefore holds 1, and the next check, save or exit
    // puts that 1 in the engine.
    for (const char* id : {"1161", "1153"}) Find<QWidget>(this, id)->setVisible(g_bFluxModific != 0);
    for (const char* id : {"1189", "1190", "1164"}) Find<QWidget>(this, id)->setVisible(g_bSelfModeK != 0);
    SetField(this, "1144", m_s.m_strSta);
    ShowFields();
    ShowTypeTexts();
    // Save opens after a successful calibration. Until then m_fFluxK is its default of 1, and
    // saving would store that as the factor.
    calib::Enable(this, "1098", false);
    // The value to go back to, taken before Calibrate can replace it in the engine.
    m_fSavedFluxK = engine.m_fFluxK[m_iEntry];
    // The operator's instructions wrap inside the window's width.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text().size() > 30) {
            l->setWordWrap(true);
            l->setMinimumWidth(420);
        }
}

// Fills the texts that differ between the two uses. Type 2 gives illuminance in lx, any other type
// flux in lm. The second instruction label exists in both languages but carries different steps,
// so the pairs can't be shared.
void CFluxCalDlg::ShowTypeTexts() {
    const bool lux = m_engine.m_iTestType == 2;
    setWindowTitle(lux ? Text("光照度定标", "Illumination Calibration") : Text("光通量定标", "Flux Calibration"));
    if (g_bEnglish) {
        SetField(this, "1088", QStringLiteral("1.After turn off the lamp,press 'Zero Adjust' key.."));
        SetField(this, "1012", lux ? QStringLiteral("2.After turn on the lamp,Input the standard illumination,Please "
                                                    "Waiting after the lamp is stable (about 30min).")
                                   : QStringLiteral("2.After turn on the lamp,Input the standard flux,Please Waiting "
                                                    "after the lamp is stable (about 30min)."));
        SetField(this, "1076", lux ? QStringLiteral("Standard illumination:") : QStringLiteral("Standard flux:"));
        SetField(this, "1257", QStringLiteral("Check:"));
        SetField(this, "3", QStringLiteral("Calibration"));
    } else {
        SetField(this, "1088", lux ? QStringLiteral("1.开灯后,输入标准灯光照度,请等待标准灯稳定(约30分).")
                                   : QStringLiteral("1.开灯后,输入标准灯光通量,请等待标准灯稳定(约30分)."));
        SetField(this, "1012", lux ? QStringLiteral("2.稳定后按'光照度标定'键.") : QStringLiteral("2.稳定后按\"光通量标定\"键."));
        SetField(this, "1076", lux ? QStringLiteral("标准光照度:") : QStringLiteral("标准光通量:"));
        SetField(this, "1257", lux ? QStringLiteral("光照度检验:") : QStringLiteral("光通量检验:"));
        SetField(this, "3", lux ? QStringLiteral("光照度标定") : QStringLiteral("光通量标定(&C)"));
    }
    const QString unit = lux ? QStringLiteral("lx") : QStringLiteral("lm");
    SetField(this, "1256", unit);
    SetField(this, "1258", unit);
    // Taken from CheckText and not written out here, because the base sets the same text again
    // whenever a check stops.
    SetField(this, "1039", CheckText());
}

QString CFluxCalDlg::CheckText() const {
    if (g_bEnglish) return QStringLiteral("Check");
    return m_engine.m_iTestType == 1 ? QStringLiteral("光通量检验") : QStringLiteral("光照度检验");
}

// Parses all three fields before storing any, so a refused one leaves the members as a matching
// set. Parsing ends at the first failure. Callers take false as a reason to stop, except
// MeasureSelfK.
bool CFluxCalDlg::ReadFields() {
    float sta = 0, modeK = 0, selfK = 0;
    if (!orva::TakeFloat(Find<QLineEdit>(this, "1144"), g_bEnglish, &sta) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1153"), g_bEnglish, &modeK) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1164"), g_bEnglish, &selfK))
        return false;
    m_fStaFlux = sta;
    m_fModeK = modeK;
    m_fSelfK = selfK;
    return true;
}

// The lamp's value is not rewritten, so it stays exactly as the operator typed it.
void CFluxCalDlg::ShowFields() {
    SetField(this, "1153", FormatC("%g", m_fModeK));
    SetField(this, "1164", FormatC("%g", m_fSelfK));
}

// Called before each check reading, so an edited factor shows its effect with the next one. With a
// lamp of 1000 lm, a correction of 1.02 and a self-absorption of 0.98, the check should show about
// 999.6.
void CFluxCalDlg::BeforeCheckReading() {
    // The check shows what a test will read: the standard value times both factors.
    m_fModeK = QuietFloat("1153", m_fModeK);
    m_fSelfK = QuietFloat("1164", m_fSelfK);
    m_engine.m_fModeFluxK = m_fModeK;
    m_engine.m_fModeFluxK2 = m_fSelfK;
}

// Starts the reading and returns; the factor is worked out later, on the UI thread, when the
// reading is in. Probe mode and lamp value are fixed at the press.
void CFluxCalDlg::OnCalibrate() {
    if (Busy() || !ReadFields()) return;
    const bool probe = m_engine.m_bPhProbe != 0;
    const float standard = m_fStaFlux;
    CalibrationReading(0, probe, [this, probe, standard](const Reading& r) {
        // The base has already told the operator about the failure.
        if (!r.ok) return;
        const CSpecEngine& e = m_engine;
        // A probe reading goes in as it is. A head reading needs the zero of the range it was
        // taken on and the ratios between ranges, so the factor holds whichever range a later test
        // uses. The clamp keeps the range a legal index into the four zeros.
        const calib::FluxFactor f = probe ? calib::ProbeFactor(standard, r.ad)
                                          : calib::HeadFactor(standard, r.ad, e.m_fZero[std::clamp(r.range, 0, 3)],
                                                              r.range, e.m_fK12, e.m_fK23, e.m_fK34);
        // A refused reading changes nothing: an earlier factor from this window stays in the
        // engine and Save keeps its state.
        if (f.check != calib::FactorCheck::Ok) {
            platform::ShowMessage2(g_bEnglish, "信号太弱，无法定标,请检查！",
                                   "Signal too weak, can not calibrate, please check!", platform::MsgButtons::Ok,
                                   platform::MsgIcon::Warning);
            return;
        }
        m_fFluxK = f.k;
        m_engine.m_fFluxK[m_iEntry] = f.k;  // a check uses it before it is saved
        Inform(g_bEnglish ? "OK!" : "完成定标!", FormatC("AD:%.1f", r.ad));
        // This holds because the base ends its busy state before calling back. Enabled any
        // earlier, the button would be set back to its state from before the reading.
        calib::Enable(this, "1098", true);
    });
}

void CFluxCalDlg::OnSaveData() {
    if (Busy() || !ReadFields()) return;
    // A check reading on the worker uses the engine's factors, so it must be over before they are
    // changed.
    StopCheck();
    m_engine.m_fModeFluxK = m_fModeK;
    m_engine.m_fModeFluxK2 = m_fSelfK;
    m_engine.m_fStaFlux[m_iEntry] = m_fStaFlux;
    // The photometer range in use at the moment of saving is kept with the factor.
    m_engine.m_iFluxRange[m_iEntry] = g_iPhRange;
    m_engine.m_fFluxK[m_iEntry] = m_fFluxK;
    // From here on leaving the window puts back this factor and no longer the one it opened with.
    m_fSavedFluxK = m_fFluxK;
    // The writer tells a file it cannot create itself; success only when written.
    if (m_engine.WriteFluxCal(AppFile("CAL\\Flux.cal")))
        platform::ShowMessage2(g_bEnglish, "数据保存成功!", "Save the data succeed!");
}

// Runs from the base's reject once no reading is going on. The lamp's value is kept as text,
// unparsed, for the next opening, and the two factors are read quietly, so an unreadable field
// does not keep the window open.
void CFluxCalDlg::OnExit() {
    m_s.m_strSta = Find<QLineEdit>(this, "1144")->text().toStdString();
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
    m_fModeK = QuietFloat("1153", m_fModeK);
    m_fSelfK = QuietFloat("1164", m_fSelfK);
    m_engine.m_fModeFluxK = m_fModeK;
    m_engine.m_fModeFluxK2 = m_fSelfK;
    // A calibration that was not saved is undone.
    m_engine.m_fFluxK[m_iEntry] = m_fSavedFluxK;
}
