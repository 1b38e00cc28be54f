/*
 * Runs the phosphor brightness calibration and its repeating check. Both go through Measure, which
 * starts a job and, when the shot arrives, updates the integration times and the spectrum before
 * handing it to the caller's callback. Calibration writes the factor into the engine's table for
 * the current range; the check multiplies that factor by each new photometric value. The check is
 * a chain: each finished reading arms the single-shot timer for the next one, so StopCheck or a
 * closing dialog breaks it by clearing m_bChecking.
 */
#include "PhoCalDlg.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "PageForm.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Label, "", "请输入相对亮度值：", "Enter the relative brightness:", 0, 0, 1, 3},
    {Ctl::Label, "", "相对亮度值:", "Relative brightness:", 1, 0},
    {Ctl::Edit, "1065", "", "", 1, 1},
    {Ctl::Label, "", "相对亮度检验:", "Check:", 2, 0},
    {Ctl::ReadOnly, "1149", "", "", 2, 1},
    {Ctl::Button, "3", "定标(&C)", "&Calibrate", 1, 2},
    {Ctl::Button, "1039", "检验(&H)", "C&heck", 2, 2},
    {Ctl::Button, "1098", "保存(&S)", "&Save", 3, 1},
    {Ctl::Button, "2", "退出(&E)", "&Exit", 3, 2},
};

QString CheckText() { return calib::Text("检验(&H)", "Check"); }

}  // namespace

CPhoCalDlg::CPhoCalDlg(CSpecEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_job(this, {"3", "1098"}) {
    setObjectName(QStringLiteral("CPhoCalDlg"));
    setWindowTitle(calib::Text("荧光粉相对亮度定标", "Phosphor Brightness Calibration"));
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    calib::HideDefaultButton(this, QStringLiteral("OK"), true);  // Enter presses nothing
    connect(Find<QPushButton>(this, "3"), &QPushButton::clicked, this, &CPhoCalDlg::OnCalibrate);
    connect(Find<QPushButton>(this, "1039"), &QPushButton::clicked, this, &CPhoCalDlg::OnCheck);
    connect(Find<QPushButton>(this, "1098"), &QPushButton::clicked, this, &CPhoCalDlg::OnSave);
    connect(Find<QPushButton>(this, "2"), &QPushButton::clicked, this, &CPhoCalDlg::reject);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CPhoCalDlg::OnTimer);

    m_s.Load(OpenAppProfile());
    SetField(this, "1065", m_s.m_strSta);
    platform::ScanC(m_s.m_strSta.c_str(), "%f", &m_fStaPho);
}

bool CPhoCalDlg::ReadFields() {
    return orva::TakeFloat(Find<QLineEdit>(this, "1065"), g_bEnglish, &m_fStaPho);
}

bool CPhoCalDlg::RangeHeld() {
    if (calib::PhosphorRange(m_engine.m_iBin)) return true;
    platform::ShowMessage2(g_bEnglish, "荧光粉定标只有0至2档的数据,请选择其它灵敏度档!",
                           "The phosphor calibration holds ranges 0 to 2 only, please choose another range!",
                           platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
}

// The previous integration time is copied before the job starts and handed to MeasurePhosphor; it
// is -1 before the first usable shot. With shots of 50 and then 80, m_fIntTime ends at 80 and
// m_fLastTime at 50. A shot without a positive time changes neither.
void CPhoCalDlg::Measure(std::function<void(calib::LampShot&)> done) {
    const float last = m_fIntTime;
    m_job.Run([this, last] { return calib::MeasurePhosphor(m_engine, last); },
              [this, done = std::move(done)](calib::LampShot& shot) {
                  if (shot.time > 0) {
                      m_fLastTime = m_fIntTime;
                      m_fIntTime = shot.time;
                  }
                  if (shot.end == calib::ShotEnd::Overflow)
                      platform::ShowMessage2(g_bEnglish, "信号溢出!", "信号溢出!");
                  // The spectrum moves into the member before `done` runs, so callbacks read
                  // m_SpecData and not shot.data. After any other end the member still holds the
                  // previous spectrum.
                  if (shot.end == calib::ShotEnd::Measured) m_SpecData = std::move(shot.data);
                  done(shot);
                  // A close asked for during the measurement is carried out last, after `done` has
                  // used the dialog. It gets through only if Busy() is already false here;
                  // otherwise reject() would merely set the flag again.
                  if (m_bCloseAfter) reject();
              });
}

void CPhoCalDlg::OnCalibrate() {
    if (Busy() || !ReadFields() || !RangeHeld()) return;
    // The value at the press of the button is the one used, even if the field is edited while the
    // lamp is measured.
    const float entered = m_fStaPho;
    Measure([this, entered](calib::LampShot& shot) {
        if (shot.end != calib::ShotEnd::Measured) return;
        const int b = m_engine.m_iBin;
        if (!calib::PhosphorRange(b)) return;  // the range changed meanwhile
        m_engine.m_fStaPho[b] = entered;
        m_engine.m_fPhoTime[b] = m_fIntTime;
        // With 1000 entered and a photometric value of 250 the factor is 4, so a check of the same
        // sample shows 4 * 250 = 1000. Value, time and factor go under the same range index and
        // stay in memory until Save.
        m_engine.m_fPhoseK[b] = calib::PhosphorFactor(entered, m_SpecData.m_fPhSpec);
        platform::ShowMessage2(g_bEnglish, "标定成功!", "Succeed!");
    });
}

void CPhoCalDlg::ShowCheck(const calib::LampShot& shot) {
    const int b = m_engine.m_iBin;
    if (shot.end != calib::ShotEnd::Measured || !calib::PhosphorRange(b)) return;
    SetField(this, "1149", FormatSignificant(m_engine.m_fPhoseK[b] * m_SpecData.m_fPhSpec, 4));
}

// The same button starts and stops. Stopping does not cancel a reading under way; its result is
// still shown, but no further one is started.
void CPhoCalDlg::OnCheck() {
    if (m_bChecking) {
        StopCheck();
        return;
    }
    if (Busy() || !RangeHeld()) return;
    m_bChecking = true;
    SetField(this, "1039", calib::Text("停止检验(&P)", "Stop"));
    Measure([this](calib::LampShot& shot) {
        ShowCheck(shot);
        if (!m_bChecking) return;
        // Overflow is not counted as a failure here: the check goes on and may find a usable
        // signal at the next reading.
        const bool failed = shot.end != calib::ShotEnd::Measured && shot.end != calib::ShotEnd::Overflow;
        if (failed) {
            StopCheck();  // a check that cannot measure does not start
            return;
        }
        // The second reading follows almost at once; from then on OnTimer leaves 500 ms between
        // the end of one reading and the start of the next.
        m_timer.start(1);
    });
}

void CPhoCalDlg::OnTimer() {
    if (!m_bChecking || Busy()) return;
    if (!calib::PhosphorRange(m_engine.m_iBin)) {
        // The check is stopped before RangeHeld shows its message, so no timer tick can arrive
        // while the message box is open.
        StopCheck();
        RangeHeld();
        return;
    }
    Measure([this](calib::LampShot& shot) {
        ShowCheck(shot);  // a failed reading leaves the last good value
        if (m_bChecking) m_timer.start(500);
    });
}

void CPhoCalDlg::StopCheck() {
    m_bChecking = false;
    m_timer.stop();
    SetField(this, "1039", CheckText());
}

void CPhoCalDlg::OnSave() {
    if (Busy()) return;
    m_engine.WritePhoCal(AppFile("CAL\\Pho.cal"));  // tells a file it cannot create itself
}

// The check stops first even when the close has to wait, so the reading under way does not arm the
// timer again. The brightness text is kept in the profile as typed, without being parsed. Closing
// does not write the calibration file.
void CPhoCalDlg::reject() {
    StopCheck();
    if (Busy()) {
        m_bCloseAfter = true;  // closes when the measurement ends
        return;
    }
    m_bCloseAfter = false;
    m_s.m_strSta = Find<QLineEdit>(this, "1065")->text().toStdString();
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
    QDialog::reject();
}
