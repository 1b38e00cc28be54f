#include "CXYDialogs.h"
#include "CXYTable.h"
#include "ui/DialogSupport.h"

// Called by CXY_EditDlg: runs the editor on the library's table; the mode the
// dialog ends with is handed back whichever button closed it.
extern "C" int TintShiftUi_RunEditDlg(int* mode) {
    orva::EnsureApplication();
    orva::QtMessageSinkScope sink;
    CXYTable& table = TintShift_Table();
    CXYEditDlg dlg(table);
    dlg.m_iMode = *mode;
    dlg.ShowFields();
    int r = dlg.exec();
    *mode = dlg.m_iMode;
    return r;
}
