/*
 * Runs one modal adjustment and returns its outcome by value; the panel is configured before the
 * box starts working with it.
 */
#include "SupplyAdjust.h"

#include "Supplies.h"
#include "ZJPowerDlg.h"

namespace talvex {

SupplyAdjustResult AdjustSupply(const TestOptions& options, QWidget* parent, const SerialOptions& form) {
    CZJPanel panel(form);
    ConfigureSupplyAdjust(options, panel);
    CSupplyAdjustDlg box(panel, parent);
    box.exec();
    return {box.m_iResult, box.m_fVoltage, box.m_fCurrent, box.m_strVoltage, box.m_strCurrent};
}

}  // namespace talvex
