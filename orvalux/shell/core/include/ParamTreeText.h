#pragma once
// The lines of the parameter tree for one result, in the interface language:
// the colorimetric group, the photometric and radiometric group, the
// electrical group and the system group, each with its value lines. Nothing
// here needs a window; the tree control shows what this returns.
#include <string>
#include <vector>

class CSpecData;

struct ParamTreeGroup {
    std::string title;
    std::vector<std::string> lines;
    friend bool operator==(const ParamTreeGroup&, const ParamTreeGroup&) = default;
};

// What the tree reads besides the result.
struct ParamTreeContext {
    int listType = 0;        // 0 flux, 1 intensity, 2 luminance, 6 illuminance
    int cri = 0;             // the option file's CRI switch
    int photonColumns = 0;   // the list shows the phosphor columns
    int edition = 0;         // the instrument's edition
    int haveLEDTMPCtrl = 0;  // an LED fixture temperature controller is fitted
};
// The context of the running program for a list of this type.
ParamTreeContext CurrentParamTreeContext(int listType);

// Empty when the result has no valid spectrum.
std::vector<ParamTreeGroup> BuildParamTree(const CSpecData& d, const ParamTreeContext& context);

// The groups as text: each title, then its lines indented by two blanks.
std::string DumpParamTree(const std::vector<ParamTreeGroup>& groups);
