#include <string>

#include "CXYTable.h"
#include "TintShift.h"
#include "platform/appdir.h"
#include "platform/atomicfile.h"
#include "platform/message.h"
#include "platform/path.h"
#include "ui/UiLoader.h"

namespace {
struct Library {
    CXYTable table;
    std::string path;
    int type = 0;
    // The file at `path` was refused at its last load: the table did not start
    // from its content, so only a table the operator edited replaces it.
    bool refused = false;
    Library() { Load(platform::ProgramDir() + "CXY.dat"); }
    void Load(const std::string& file) {
        path = file;
        table.Load(path, &refused);
    }
};
Library& Lib() {
    static Library lib;
    return lib;
}
// The table is loaded when the library is loaded.
__attribute__((constructor)) void LoadAtStart() { Lib(); }

// Saves the edited table; a refused file is first set aside under a name that
// says so. False (with a message) when nothing could be written.
bool SaveEdited() {
    Library& lib = Lib();
    if (lib.refused) {
        const std::string aside = platform::SetAsideRefusedFile(lib.path);
        if (aside.empty()) {
            platform::ShowMessage("The file that could not be read cannot be moved aside; nothing was saved:\n" +
                                      lib.path,
                                  platform::MsgButtons::Ok, platform::MsgIcon::Error);
            return false;
        }
        platform::ShowMessage("The file could not be read; it is kept as:\n" + aside, platform::MsgButtons::Ok,
                              platform::MsgIcon::Warning);
        lib.refused = false;
    }
    if (lib.table.Save(lib.path)) return true;
    platform::ShowMessage("Can not save the file:\n" + lib.path, platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return false;
}
}  // namespace

CXYTable& TintShift_Table() { return Lib().table; }
const std::string& TintShift_SavePath() { return Lib().path; }

extern "C" TINTSHIFT_API int CXY_SetCorrectType(int type) {
    if (type == 0 || type == 1) Lib().type = type;
    return type;
}

TINTSHIFT_API void CXY_SetSavePathName(std::string path) {
    Lib().Load(platform::ResolvePath(path));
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
    // button closed it; the table is saved either way, except over a refused
    // file that the editor left as it found it.
    const CXYTable before = Lib().table;
    int mode = Lib().table.m_iMode;
    run(&mode);
    Lib().table.m_iMode = mode;
    if (Lib().refused && Lib().table == before) return;
    SaveEdited();
}
