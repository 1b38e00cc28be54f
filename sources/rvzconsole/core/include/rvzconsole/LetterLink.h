#pragma once
// RVZConsole's link to a source on the letter protocol (kinds 0 and 1): the
// operations the main view uses. Each is one whole transaction and returns 1
// on success, 0 on failure; an error the source reports ('E' and a code) is
// shown by the link itself.
#include "rvzconsole/Parameter.h"

namespace rvzconsole {

// The last 'G' reading: voltage, current, power and power factor (negative
// values read as 0) and the alarm code.
struct LetterReading {
    float voltage = 0, current = 0, power = 0, pf = 0;
    char alarm = 0;
};

class ILetterLink {
public:
    virtual ~ILetterLink() = default;
    virtual int SetParamD(const Parameter& p) = 0;   // 'D': the whole set into slot p.m_iSettingsM (0..2)
    virtual int SetParamT(const Parameter& p) = 0;   // 'T': output and alarm values while the output runs
    virtual int SendZValue(const Parameter& p) = 0;  // 'Z': external current factor and switches
    virtual int StartOutput() = 0;                   // 'S'
    virtual int Reset() = 0;                         // 'R'
    virtual int ReadValues(LetterReading& out) = 0;  // 'G'
    virtual int SetRemote(int enter) = 0;            // 'M' (enter) / 'E'
};

}  // namespace rvzconsole
