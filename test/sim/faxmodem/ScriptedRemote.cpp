/*
 * Plays one end of the line for a test: it takes messages from the queue of its own end, m_end,
 * and puts ring, HDLC, data and hang-up messages into the queue of the other, 1 - m_end.
 */
#include "ScriptedRemote.h"

namespace faxsim {

void ScriptedRemote::Call() {
    LineMsg m(LineMsg::Ring);
    m.text = "REMOTE";
    m_line.Send(1 - m_end, m);
}

bool ScriptedRemote::Next(LineMsg& m, int ms) { return m_line.Receive(m_end, m, ms); }

std::vector<LineFrame> ScriptedRemote::Frames(int ms) {
    LineMsg m;
    // A message of another kind has been taken from the queue all the same, so a later Next does
    // not see it.
    if (!Next(m, ms) || m.kind != LineMsg::Hdlc) return {};
    return m.frames;
}

std::vector<uint8_t> ScriptedRemote::Data(int& code, int ms) {
    LineMsg m;
    code = 0;
    if (!Next(m, ms) || m.kind != LineMsg::Data) return {};
    code = m.code;
    return m.bytes;
}

void ScriptedRemote::Send(std::vector<LineFrame> frames, int code) {
    LineMsg m(LineMsg::Hdlc);
    m.code = code;
    m.frames = std::move(frames);
    m_line.Send(1 - m_end, std::move(m));
}

void ScriptedRemote::SendData(int code, std::vector<uint8_t> bytes) {
    LineMsg m(LineMsg::Data);
    m.code = code;
    m.bytes = std::move(bytes);
    m_line.Send(1 - m_end, std::move(m));
}

void ScriptedRemote::Hangup() { m_line.Send(1 - m_end, LineMsg(LineMsg::Hangup)); }

LineFrame ScriptedRemote::Frame(uint8_t fcf, std::vector<uint8_t> fif, bool final, bool good) {
    LineFrame f;
    f.bytes.reserve(3 + fif.size());
    f.bytes.push_back(0xFF);
    f.bytes.push_back(final ? 0x13 : 0x03);
    f.bytes.push_back(fcf);
    for (uint8_t b : fif) f.bytes.push_back(b);
    f.good = good;
    return f;
}

LineFrame ScriptedRemote::Identity(uint8_t fcf, const std::string& id) {
    std::vector<uint8_t> fif(20, ' ');
    // For the identity "12", fif[19] becomes '1' and fif[18] '2', with spaces before them;
    // characters after the 20th are dropped.
    for (size_t i = 0; i < id.size() && i < 20; ++i) fif[19 - i] = static_cast<uint8_t>(id[i]);
    return Frame(fcf, fif, false);
}

}  // namespace faxsim
