#pragma once
// What the login decides for the whole run: the source model and port, the
// protocol it speaks (the model kind) and the limits its settings must keep.
#include <string>
#include <vector>

namespace rvzconsole {

// Setting limits of a family of sources.
struct DeviceLimits {
    float iMin150, iMax150;  // alarm current in the 0-150 V range, A
    float iMin300, iMax300;  // alarm current in the 0-300 V range, A
    float pMin, pMax;        // alarm power, W
    float uMin, uMax;        // voltage limits, V
    float fMin, fMax;        // frequency limits, Hz
    float kMin, kMax;        // external current factor
};

enum ModelKind : int {
    kKindUnknown = -1,
    kKindLetterFull = 0,     // letter protocol, full control (RVZ1010M, RVZ1020)
    kKindLetterReduced = 1,  // letter protocol, reduced control (RVZ1010, RVZ1005, RVZ1005M)
    kKindFramed = 2,         // framed protocol (RVZ1030, RVZ1060)
};

inline constexpr DeviceLimits kLetterLimits{0, 9.2f, 0, 4.6f, 0, 1010, 2, 300, 40, 65, 0.01f, 99.99f};
inline constexpr DeviceLimits kFramedLimits{0, 27, 0, 13.5f, 0, 3030, 2, 300, 45, 65, 0.01f, 99.99f};

// The decisions of one login.
struct ModelSetup {
    int kind = kKindUnknown;
    DeviceLimits letter = kLetterLimits;
    DeviceLimits framed = kFramedLimits;
    bool fiveDigits = false;  // the letter link writes the alarm current with five digits
};

// The model table applied to a login model; a model outside the table leaves
// the kind unknown and the limits as they were.
ModelSetup ApplyModelTable(const std::string& model, ModelSetup setup = {});

// The login's lists: the models (with the separator line) and the ports.
const std::vector<std::string>& LoginModels();
const std::vector<std::string>& LoginPorts();
inline constexpr const char* kDefaultModel = "RVZ1020";
bool IsSeparator(const std::string& model);

// The frame's title: model "(" port ")" ("(COM1)" when the login had no model).
std::string FrameTitle(const std::string& model, const std::string& port);

// The registry key under which the program keeps its profile, and its title.
inline constexpr const char* kRegistryKey = "应用程序向导生成的本地应用程序";
inline constexpr const char* kAppTitle = "RVZConsole";

}  // namespace rvzconsole

// The application's values, set once by the login.
extern std::string g_strLoginModel;
extern std::string g_strLoginPort;
extern int g_nModelKind;
extern rvzconsole::DeviceLimits g_LetterLimits;
extern rvzconsole::DeviceLimits g_FramedLimits;
// The interface language of RVZConsole's texts (nonzero English). The program
// speaks Chinese and reads no language file, so it stays 0 when it runs.
extern int g_bEnglish;
