// The library's exports: thin wrappers over the one calculator.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "ColorCalculator.h"
#include "Tristim.h"
#include "platform/appdir.h"
#include "platform/profile.h"

namespace {
// Kept as an array so that sizeof counts the text and its ending zero: 13 characters + 1 = 14
// bytes.
const char kVersion[] = "V1.08 2012.11";
}

std::string TristimProgramDir() {
    Dl_info info{};
    // Looking up this function's own address yields the module that contains it, so
    // "/opt/a/libx.so" gives "/opt/a/". A failed lookup or a path without '/' falls through to the
    // platform's folder.
    if (dladdr(reinterpret_cast<void*>(&TristimProgramDir), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        auto slash = path.rfind('/');
        if (slash != std::string::npos) return path.substr(0, slash + 1);
    }
    return platform::ProgramDir();
}

bool CC_ReadCallerCodes(const std::string& programDir, std::string* code1, std::string* code2) {
    std::string dir = programDir;
    // An empty folder stays empty, which leaves the relative name "codes.ini" rather than one at
    // the root.
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    platform::Profile ini(dir + "codes.ini");
    // Both keys must exist before either output is written, so a false return leaves the caller's
    // strings unchanged.
    if (!ini.HasKey("Tristim", "Code1") || !ini.HasKey("Tristim", "Code2")) return false;
    if (code1) *code1 = ini.GetString("Tristim", "Code1", "");
    if (code2) *code2 = ini.GetString("Tristim", "Code2", "");
    return true;
}

void CC_GetVer(std::string* ver) {
    if (ver) *ver = kVersion;
}

int CC_Init(std::string code1, std::string code2, std::string dir) {
    return TheCalculator().Init(code1, code2, std::move(dir));
}

extern "C" {

// No length is passed: the buffer must have room for all 14 bytes.
void CC_GetVer_ASCII(char* buffer) {
    if (buffer) std::memcpy(buffer, kVersion, sizeof kVersion);
}

int CC_Init_ASCII(const char* code1, const char* code2, const char* dir) {
    // A std::string must not be built from a null pointer, so null arguments become empty strings.
    return CC_Init(code1 ? code1 : "", code2 ? code2 : "", dir ? dir : "");
}

int CC_CalcColor(float* wl, float* spec, int n, CC_ColorResult* result, int useXY, float x, float y) {
    return TheCalculator().CalcColor(wl, spec, n, result, useXY, x, y);
}

int CC_CalcChromaticity(float x, float y, CC_ColorResult* result) {
    return TheCalculator().CalcChromaticity(x, y, result);
}

float CC_GetV(float wavelength) { return TheCalculator().GetV(wavelength); }

// Reads what the last calculation left in the shared calculator, so fetch it before starting
// another.
float CC_GetCDI() { return TheCalculator().GetCDI(); }

}  // extern "C"
