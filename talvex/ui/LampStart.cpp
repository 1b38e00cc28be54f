/*
 * Lights the ballast's lamp for a test start and switches off what a start has lit. Lighting
 * passes its checks before the modal warm-up opens, and that dialog's result decides the return
 * value. Switching off branches on the source, so a lamp the operator switched on is left alone.
 */
#include "LampStart.h"

#include <QApplication>

#include "CBallastWarmupDlg.h"
#include "Supplies.h"
#include "talvex/Ballast.h"
#include "talvex/LampSupply.h"

namespace talvex {

bool LightBallast(CLampSupply& supply, const platform::Profile* profile, QWidget* parent) {
    BallastSettings settings;
    if (profile) settings.Load(*profile);
    // Qt stacks override cursors, so this call needs the single restore below, which both the
    // ready and the refused path reach.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The lamp table comes with the test options; a start in a session that
    // never opened them reads it here.
    const bool ready = (!supply.m_types.empty() || supply.ReadBTsta()) && CheckRememberedSettings(supply, settings);
    bool lit = false;
    if (ready) {
        CBallastWarmupDlg warmup(supply, parent);
        warmup.exec();
        lit = warmup.Result() == 0;
    }
    QApplication::restoreOverrideCursor();
    return lit;
}

void SwitchLampOff(LampSource source, const TestOptions& options, CLampSupply& supply, const SerialOptions& form) {
    if (source == LampSource::Ballast) {
        supply.StopRetry();
    } else if (source == LampSource::Supply) {
        CZJPanel panel(form);
        ConfigureSupplyAdjust(options, panel);
        panel.ResetSupply(panel.m_strCom, panel.m_iTypeZJ, panel.m_strAddress);
    }
}

}  // namespace talvex
