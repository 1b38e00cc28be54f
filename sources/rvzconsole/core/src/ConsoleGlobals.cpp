/*
 * Keeps the login choice, model kind and device limits as process-wide values, and maps a model
 * name to its kind and limits. The login lists supply the names that ApplyModelTable matches by
 * exact text, so a name changed in one place must change in the other. ApplyModelTable edits its
 * own copy and returns it, without touching the globals.
 */
#include "rvzconsole/ConsoleGlobals.h"

#include <algorithm>

std::string g_strLoginModel;
std::string g_strLoginPort;
int g_nModelKind = rvzconsole::kKindUnknown;
rvzconsole::DeviceLimits g_LetterLimits = rvzconsole::kLetterLimits;
rvzconsole::DeviceLimits g_FramedLimits = rvzconsole::kFramedLimits;
int g_bEnglish = 0;

namespace rvzconsole {
namespace {

const std::string kSeparator(24, '-');

}  // namespace

ModelSetup ApplyModelTable(const std::string& model, ModelSetup s) {
    if (model == "RVZ1010M") {
        s.kind = kKindLetterFull;
    } else if (model == "RVZ1020") {
        s.kind = kKindLetterFull;
        s.letter.iMax150 = 18.4f;
        s.letter.iMax300 = 9.2f;
        // Relative to the limit passed in, while the currents are set outright: 100 becomes 200,
        // and passing the result in again gives 400.
        s.letter.pMax *= 2;
        s.fiveDigits = true;
    } else if (model == "RVZ1010" || model == "RVZ1005" || model == "RVZ1005M") {
        s.kind = kKindLetterReduced;
    } else if (model == "RVZ1030 V200(65)" || model == "RVZ1030 V200(400)") {
        s.kind = kKindFramed;
        s.framed.fMax = model.find("(400)") != std::string::npos ? 400 : 65;
        s.framed.pMax = 3030;
    } else if (model == "RVZ1060 V200(65)" || model == "RVZ1060 V200(400)") {
        s.kind = kKindFramed;
        s.framed.fMax = model.find("(400)") != std::string::npos ? 400 : 65;
        s.framed.pMax = 6060;
        s.framed.iMax150 = 54;
        s.framed.iMax300 = 27;
    }
    // A name that no branch matches, the separator row included, returns the setup as it came in.
    return s;
}

const std::vector<std::string>& LoginModels() {
    static const std::vector<std::string> models = {
        "RVZ1005",          "RVZ1010",           "RVZ1005M",         "RVZ1010M",          "RVZ1020", kSeparator,
        "RVZ1030 V200(65)", "RVZ1030 V200(400)", "RVZ1060 V200(65)", "RVZ1060 V200(400)"};
    return models;
}

const std::vector<std::string>& LoginPorts() {
    static const std::vector<std::string> ports = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    return ports;
}

// One hyphen is enough to match, so a selectable model name must not contain one.
bool IsSeparator(const std::string& model) { return model.find('-') != std::string::npos; }

std::string FrameTitle(const std::string& model, const std::string& port) {
    return model + "(" + port + ")";
}

}  // namespace rvzconsole
