#include <string>

#include "CXYTable.h"
#include "TintShift.h"
#include "platform/appdir.h"
#include "platform/message.h"
#include "platform/path.h"
#include "ui/UiLoader.h"

namespace {
struct Library {
    CXYTable table;
    std::string path;
    int type = 0;
    Library() {
        path = platform::ProgramDir() + "CXY.dat";
        table.Load(path);
    }
};
Library& Lib() {
    static Library lib;
    return lib;
}
// The table is loaded when the library is loaded.
__attribute__((constructor)) void LoadAtStart() { Lib(); }
}  // namespace

CXYTable& TintShift_Table() { return Lib().table; }
const std::string& TintShift_SavePath() { return Lib().path; }

extern "C" TINTSHIFT_API int CXY_SetCorrectType(int type) {
    if (type == 0 || type == 1) Lib().type = type;
    return type;
}

TINTSHIFT_API void CXY_SetSavePathName(std::string path) {
    Lib().path = platform::ResolvePath(path);
    Lib().table.Load(Lib().path);
}

extern "C" TINTSHIFT_API int CXY_Correct(float x, float y, float* xOut, float* yOut) {
    return Lib().table.Correct(x, y, xOut, yOut, Lib().type);
}

extern "C" TINTSHIFT_API void CXY_EditDlg() {
    using RunFn = int (*)(int*);
    auto run = reinterpret_cast<RunFn>(orva::LoadUiEntry("libTintShiftUi.so", "TintShiftUi_RunEditDlg"));
    if (!run) {
        platform::ShowMessage("Can not load the dialogs of TintShift (libTintShiftUi.so).", platform::MsgButtons::Ok,
                              platform::MsgIcon::Error);
        return;
    }
    // The editor works on the library's table and copies its mode back whichever
    // button closed it; the table is saved either way.
    int mode = Lib().table.m_iMode;
    run(&mode);
    Lib().table.m_iMode = mode;
    if (!Lib().table.Save(Lib().path))
        platform::ShowMessage("Can not save the file:\n" + Lib().path, platform::MsgButtons::Ok,
                              platform::MsgIcon::Error);
}
