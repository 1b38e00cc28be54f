#pragma once
// A fax station played by the test at the far end of a SimLine: it hears the
// frames and page data the engine's modem puts on the line and answers with
// whatever the script says, right or wrong.
#include "SimLine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace faxsim {

class ScriptedRemote {
public:
    ScriptedRemote(SimLine& line, int end) : m_line(line), m_end(end) {}

    // Rings the engine's modem.
    void Call();
    // The next thing the engine's side put on the line (false after `ms` without).
    bool Next(LineMsg& m, int ms = 20000);
    // The next HDLC transmission's frames, or none when something else (or nothing) came.
    std::vector<LineFrame> Frames(int ms = 20000);
    // The next high-speed data; `code` is its modulation (0 when something else came).
    std::vector<uint8_t> Data(int& code, int ms = 20000);
    void Send(std::vector<LineFrame> frames, int code = 3);
    void SendData(int code, std::vector<uint8_t> bytes);
    void Hangup();

    // A frame as the stations see it: address, control, FCF, FIF.
    static LineFrame Frame(uint8_t fcf, std::vector<uint8_t> fif = {}, bool final = true, bool good = true);
    // An identity frame: the identity last character first, padded with spaces to 20.
    static LineFrame Identity(uint8_t fcf, const std::string& id);

private:
    SimLine& m_line;
    int m_end;
};

}  // namespace faxsim
