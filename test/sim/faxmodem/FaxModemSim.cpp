/*
 * Simulates a fax modem driven by AT commands on m_pty, with calls and pages passed to another
 * station as LineMsg messages over a SimLine. One thread runs it: Run gathers characters into a
 * line, ExecuteLine splits that into commands, and Extended and the call and page methods carry
 * them out, blocking that thread while they wait. A class 2 or 2.0 call goes Ring, Answer,
 * Session, then a Page and a PageAck for each page, so both ends must take their steps in that
 * order. The command log, data blocks, dialled number and confirmation hook are shared with other
 * threads under m_mutex.
 */
#include "FaxModemSim.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace faxsim {

namespace {

constexpr uint8_t DLE = 0x10, ETX = 0x03, DC1 = 0x11, DC2 = 0x12, SUB = 0x1A, CAN = 0x18;
constexpr int kCallWaitMs = 20000;  // how long the simulator waits for the far end

// Mirrors the bit order: bit i moves to bit 7 - i, so 0x01 becomes 0x80 and 0x06 becomes 0x60.
uint8_t Reverse(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= static_cast<uint8_t>(0x80 >> i);
    return r;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values, hence the cast through unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Integers of a "a,b,c" list; missing values stay 0.
std::array<int, 8> ParseList(const std::string& s) {
    std::array<int, 8> v{};
    size_t i = 0, k = 0;
    // "1,,3" gives 1,0,3 and five zeros. Values after the eighth are ignored, and so is anything
    // between a number and the next comma.
    while (i < s.size() && k < v.size()) {
        int n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
        v[k++] = n;
        while (i < s.size() && s[i] != ',') ++i;
        ++i;
    }
    return v;
}

// Writes all eight values, zeros included, in the form ParseList reads.
std::string SessionText(const std::array<int, 8>& s) {
    std::string t;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i) t.push_back(',');
        t.append(std::to_string(s[i]));
    }
    return t;
}

}  // namespace

FaxModemSim::FaxModemSim(SimLine& line, int end, FaxModemOptions options)
    : m_line(line), m_end(end), m_o(std::move(options)) {
    // Started in the body, when all members have been constructed, because Run uses them at once.
    m_thread = std::thread([this] { Run(); });
}

FaxModemSim::~FaxModemSim() {
    // The flag must be set before the join, since Run leaves its loop only when it sees it. The
    // join keeps the thread from outliving the members it uses.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

std::vector<std::string> FaxModemSim::Commands() const {
    // The caller gets a copy, so the modem's thread may go on appending once the lock is released.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<std::vector<uint8_t>> FaxModemSim::DataBlocks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks;
}

std::string FaxModemSim::Dialled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dialled;
}

void FaxModemSim::OnPageConfirmed(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onConfirmed = std::move(hook);
}

void FaxModemSim::Settle() {
    // The modem's thread has found the line empty three times in a row after
    // dealing with everything that came.
    m_idle = 0;
    // Gives up after 300 rounds of 10 ms, about 3 seconds, without telling the caller that the
    // modem was still busy.
    for (int i = 0; m_idle < 3 && i < 300; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void FaxModemSim::Record(std::vector<uint8_t>&& block) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.push_back(std::move(block));
}

// Waits up to `ms` for one byte, in slices of 20 ms so that a stop is noticed soon. False means
// time-out or stop; `b` is then unchanged.
bool FaxModemSim::ReadDte(uint8_t& b, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stop) {
        int r = m_pty.ReadByte(20);
        if (r >= 0) {
            b = static_cast<uint8_t>(r);
            return true;
        }
        if (std::chrono::steady_clock::now() > until) return false;
    }
    return false;
}

void FaxModemSim::Respond(const std::string& text) {
    // The delay comes before every response, so a command with several response lines is held up
    // several times.
    if (m_o.answerDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_o.answerDelayMs));
    m_pty.Write("\r\n" + (m_o.lowerCase ? [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }(text) : text) + "\r\n");
}

void FaxModemSim::Run() {
    std::string line;
    while (!m_stop) {
        int b = m_pty.ReadByte(10);
        if (b < 0) {
            // The line is looked at only when no character has come for 10 ms; commands from the
            // host go first.
            PollLine();
            ++m_idle;
            continue;
        }
        m_idle = 0;
        // Carriage return ends a command. Line feeds and other control characters are dropped, as
        // are characters beyond 256, though the shortened line is still executed.
        if (b == '\r') {
            ExecuteLine(line);
            line.clear();
        } else if (b >= 0x20 && line.size() < 256) {
            line.push_back(static_cast<char>(b));
        }
    }
}

// Calls and hang-ups that come while the modem waits for commands.
void FaxModemSim::PollLine() {
    LineMsg::Kind kind;
    // During a call the messages stay queued for the methods that wait for them, such as
    // ReceivePage; taking them here would lose pages.
    if (!m_inCall && m_line.Peek(m_end, kind)) {
        LineMsg m;
        m_line.Receive(m_end, m, 0);
        if (m.kind == LineMsg::Ring) {
            m_ring = m;
            m_ringing = true;
            // Sets the last ring back to the clock's epoch, so that the first RING needn't wait
            // for the interval.
            m_lastRing = {};
        } else if (m.kind == LineMsg::Hangup) {
            m_ringing = false;
        }
    }
    if (m_ringing && !m_o.deaf) {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastRing > std::chrono::milliseconds(m_o.ringIntervalMs)) {
            Respond("RING");
            m_lastRing = now;
        }
    }
}

void FaxModemSim::ExecuteLine(const std::string& raw) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Logged before the tests below, so even a deaf modem shows what it was sent.
        m_commands.push_back(raw);
    }
    if (m_o.deaf) return;
    // Spaces outside quotes mean nothing to the modem.
    std::string cmd;
    bool quoted = false;
    for (char c : raw) {
        if (c == '"') quoted = !quoted;
        if (c != ' ' || quoted) cmd.push_back(c);
    }
    // `up` has the same length as `cmd`, so one index serves both: commands are recognised in
    // `up`, while dial strings and identities are cut from `cmd` with their case kept.
    std::string up = Upper(cmd);
    if (m_o.deafUntilReset && !m_reset) {
        // Until a line starts with ATZ the modem gives neither echo nor result.
        if (up.rfind("ATZ", 0) != 0) return;
        m_reset = true;
    }
    if (m_echo) m_pty.Write(raw + "\r");
    if (up.empty()) return;
    if (up.rfind("AT", 0) != 0) {
        Final("ERROR");
        return;
    }
    size_t i = 2;
    std::string final = "OK";
    // Several commands may share a line. In "ATE0+FCLASS=2", E takes the 0, then the plus sign
    // takes the rest up to a semicolon or the end. An error stops the line, but the commands
    // before it keep their effect.
    while (i < up.size()) {
        const char c = up[i++];
        // No digits count as 0, so "ATE" switches the echo off like "ATE0".
        auto number = [&] {
            int n = 0;
            while (i < up.size() && std::isdigit(static_cast<unsigned char>(up[i]))) n = n * 10 + (up[i++] - '0');
            return n;
        };
        switch (c) {
            case 'H':
                number();
                // The far end is told only if there is a call to end; a plain ATH on an idle modem
                // sends nothing.
                if (m_inCall || m_ringing) m_line.Send(Other(), LineMsg(LineMsg::Hangup));
                m_inCall = m_ringing = false;
                m_callOver = false;
                break;
            case 'E': m_echo = number() != 0; break;
            case 'X':
            case 'V':
            // Read past and accepted, with no effect on the simulation.
            case 'Q': number(); break;
            case '&':
                // Skips the letter after the ampersand; its number follows, as in &C1.
                if (i < up.size()) ++i;
                number();
                break;
            case 'Z':
                number();
                m_echo = true;
                m_class.assign(1, '0');
                break;
            case 'A':
                // Answering and dialling send their own results, so the rest of the line is not
                // executed.
                if (Class1()) Answer1();
                else Answer();
                return;
            case 'D':
                // Everything after the D is taken as the number: "ATDT123" records "T123".
                Dial(cmd.substr(i));
                return;
            case '+': {
                size_t end = up.find(';', i);
                // `i` is already past the plus sign, so the cut starts one earlier and the text
                // handed to Extended keeps it.
                std::string ext = cmd.substr(i - 1, end == std::string::npos ? std::string::npos : end - i + 1);
                i = end == std::string::npos ? up.size() : end + 1;
                if (!Extended(ext, final)) {
                    Final("ERROR");
                    return;
                }
                if (final.empty()) return;  // the command gave its own result
                break;
            }
            default: Final("ERROR"); return;
        }
    }
    Final(final);
}

// Returns false for a command that is unknown or not valid in the current class, which the caller
// turns into ERROR. An emptied `final` means that the result has been sent and the command line is
// finished.
bool FaxModemSim::Extended(const std::string& ext, std::string& final) {
    const std::string up = Upper(ext);
    auto is = [&](const char* name) {
        const size_t n = std::char_traits<char>::length(name);
        // The name must be followed by nothing, '=' or '?', so "+FLI" doesn't match "+FLID=...".
        return up.compare(0, n, name) == 0 && (up.size() == n || up[n] == '=' || up[n] == '?');
    };
    auto arg = [&]() -> std::string {
        size_t eq = ext.find('=');
        return eq == std::string::npos ? std::string() : ext.substr(eq + 1);
    };
    if (is("+FCLASS")) {
        const std::string a = arg();
        if (a == "?") Respond(m_o.classes);
        else if (up == "+FCLASS?") Respond(m_class);
        else {
            bool known = false;
            size_t p = 0;
            // The added comma closes the last entry. Whole entries are compared: with "0,1,2.0" a
            // request for 2 is refused.
            const std::string list = m_o.classes + ",";
            while (p < list.size()) {
                size_t q = list.find(',', p);
                if (list.substr(p, q - p) == a) known = true;
                p = q + 1;
            }
            if (!known) return false;
            m_class = a;
        }
        return true;
    }
    if (is("+FNR") || is("+FAA") || is("+FCR")) return true;
    if (is("+FLI") || is("+FLID")) {
        std::string a = arg();
        // Strips one pair of quotes; the length test keeps a single quote character from counting
        // as both.
        if (a.size() >= 2 && a.front() == '"' && a.back() == '"') a = a.substr(1, a.size() - 2);
        m_localId = a;
        return true;
    }
    if (is("+FCC") || is("+FDCC") || is("+FDIS")) {
        const std::string a = arg();
        if (a == "?") Respond(m_o.capabilities);
        else m_caps = ParseList(a);
        return true;
    }
    // A command that class 1 doesn't know falls through to the tests below.
    if (Class1() && Class1Command(up, arg(), final)) return true;
    if (Class2x() && is("+FDT")) {
        final.clear();
        SendPage(C20());
        return true;
    }
    if (Class2x() && is("+FDR")) {
        final.clear();
        ReceivePage(C20());
        return true;
    }
    if (Class2x() && is("+FET")) {
        final.clear();
        PostPage(ParseList(arg())[0]);
        return true;
    }
    return false;
}

void FaxModemSim::Dial(const std::string& number) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dialled = number;
    }
    // A preset result ends the call before anything goes on the line, so the far end never rings.
    if (!m_o.dialResult.empty()) {
        Final(m_o.dialResult);
        return;
    }
    if (Class1()) {
        Dial1();
        return;
    }
    const LineMsg ring = Station(LineMsg::Ring);
    m_line.Send(Other(), ring);
    LineMsg answer;
    if (!m_line.Receive(m_end, answer, kCallWaitMs) || answer.kind != LineMsg::Answer) {
        Final("NO ANSWER");
        return;
    }
    m_inCall = true;
    // The session: the lower of what the two stations set (the sender's
    // coding only where the receiver can decode it).
    for (size_t k = 0; k < m_session.size(); ++k) m_session[k] = std::min(m_caps[k], answer.caps[k]);
    // Fixed at 2 whatever the two stations have set.
    m_session[3] = 2;
    LineMsg session(LineMsg::Session);
    session.caps = m_session;
    // The answering station learns the caller's identity from this text and reports it in Answer.
    session.text = ring.text;
    m_line.Send(Other(), session);
    ReportCall(C20() ? "+FCI:" : "+FCSI:", answer.text);
}

// A call or an answer: this station's identity and session settings.
LineMsg FaxModemSim::Station(LineMsg::Kind kind) const {
    LineMsg m(kind);
    // An identity set by +FLI or +FLID goes before the one from the options.
    m.text = m_localId.empty() ? m_o.id : m_localId;
    m.caps = m_caps;
    return m;
}

// Class 2 and 2.0: the call is connected; the far station's identity and the session.
void FaxModemSim::ReportCall(const char* idReport, const std::string& remoteId) {
    Respond(C20() ? "+FCO" : "+FCON");
    Respond(idReport + ("\"" + remoteId + "\""));
    Respond((C20() ? "+FCS:" : "+FDCS:") + SessionText(m_session));
    Final("OK");
}

// The call being answered: rung already, or (answering at once) still on its way.
bool FaxModemSim::TakeCall() {
    if (!m_ringing) {
        LineMsg m;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCallWaitMs);
        // Short waits of 20 ms let the loop see m_stop. Messages other than a ring are taken off
        // the line and dropped.
        while (!m_ringing && std::chrono::steady_clock::now() < until && !m_stop)
            if (m_line.Receive(m_end, m, 20) && m.kind == LineMsg::Ring) {
                m_ring = m;
                m_ringing = true;
            }
        if (!m_ringing) {
            Final("NO CARRIER");
            return false;
        }
    }
    // Stops PollLine from sending more RINGs for a call that has been taken.
    m_ringing = false;
    return true;
}

void FaxModemSim::Answer() {
    if (!Class2x()) {
        Final("ERROR");
        return;
    }
    if (!TakeCall()) return;
    m_line.Send(Other(), Station(LineMsg::Answer));
    LineMsg session;
    // Dial works out the session and sends it after receiving the answer, so the Answer message
    // has to go first.
    if (!m_line.Receive(m_end, session, kCallWaitMs) || session.kind != LineMsg::Session) {
        Final("NO CARRIER");
        return;
    }
    m_inCall = true;
    // Clears the mark an earlier call may have left; otherwise the first +FDR would report the end
    // of the call.
    m_callOver = false;
    m_session = session.caps;
    ReportCall(C20() ? "+FTI:" : "+FTSI:", session.text);
}

// Class 2 and 2.0, sending: +FDT. The page data runs up to the terminator.
void FaxModemSim::SendPage(bool class20) {
    if (!m_inCall) {
        Final("ERROR");
        return;
    }
    Respond("CONNECT");
    if (!class20) {
        const uint8_t xon = DC1;
        m_pty.Write(&xon, 1);
    }
    bool cancelled = false;
    if (class20 && m_o.cancelPage) {
        const uint8_t can = CAN;
        m_pty.Write(&can, 1);
        // The host may still be sending, so the data is read and recorded up to its terminator,
        // but no page goes on the line.
        cancelled = true;
    }
    std::vector<uint8_t> raw, data;
    // Stays -1 until a class 2.0 terminator gives the post-page code: ',' is 0, ';' is 1 and '.'
    // is 2.
    int post = -1;
    bool dle = false;
    uint8_t b;
    while (ReadDte(b, kCallWaitMs)) {
        raw.push_back(b);
        if (dle) {
            dle = false;
            // A doubled DLE is one data byte. A DLE followed by anything not listed here is
            // dropped together with that byte.
            if (b == DLE) data.push_back(DLE);
            else if (b == ETX) break;
            else if (class20 && b == ',') { post = 0; break; }
            else if (class20 && b == ';') { post = 1; break; }
            else if (class20 && b == '.') { post = 2; break; }
        } else if (b == DLE) {
            dle = true;
        } else {
            data.push_back(b);
        }
    }
    Record(std::move(raw));
    if (cancelled) {
        Final("OK");
        return;
    }
    if (!class20) {
        // A class 2 modem ends the page with the return to control itself.
        static const uint8_t kRtc1D[] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80};
        static const uint8_t kRtc2D[] = {0x00, 0x60, 0x00, 0x0C, 0x80, 0x01, 0x30, 0x00, 0x06, 0xC0};
        // The ending follows the coding in m_session[4]: 1 and 0 have their own, and with any
        // other value the data stays as it is.
        if (m_session[4] == 1) data.insert(data.end(), std::begin(kRtc2D), std::end(kRtc2D));
        else if (m_session[4] == 0) data.insert(data.end(), std::begin(kRtc1D), std::end(kRtc1D));
    }
    // Kept for PostPage, which runs at once in class 2.0 and on the later +FET in class 2.
    m_page = std::move(data);
    if (class20 && post >= 0) {
        PostPage(post);
        return;
    }
    Final("OK");  // class 2: the post-page message follows with +FET
}

void FaxModemSim::PostPage(int post) {
    LineMsg page(LineMsg::Page);
    page.code = post;
    page.bytes = std::move(m_page);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; a second +FET
    // then sends an empty page.
    m_page.clear();
    m_line.Send(Other(), page);
    LineMsg ack;
    // Blocks until the far end's host has fetched the page with +FDR. Without an acknowledgement
    // the call counts as ended, and the host gets a hang-up report before OK.
    if (!m_line.Receive(m_end, ack, kCallWaitMs) || ack.kind != LineMsg::PageAck) {
        m_inCall = false;
        Respond(C20() ? "+FHS:02" : "+FHNG:2");
        Final("OK");
        return;
    }
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so that the hook runs without the lock and may itself call Commands or
        // DataBlocks. It runs on the modem's thread, before the host gets its result, and so must
        // not destroy the modem.
        hook = m_onConfirmed;
    }
    if (hook) hook(++m_pagesConfirmed);
    if (!C20()) Respond("+FPTS:1");
    Final("OK");
}

// Class 2 and 2.0, receiving: +FDR.
void FaxModemSim::ReceivePage(bool class20) {
    if (!m_inCall) {
        Final("ERROR");
        return;
    }
    // The page before was the last, so this +FDR gets the hang-up report instead of a page, and
    // the call is closed.
    if (m_callOver) {
        m_inCall = m_callOver = false;
        Respond(class20 ? "+FHS:00" : "+FHNG:0");
        Final("OK");
        return;
    }
    LineMsg page;
    if (!m_line.Receive(m_end, page, kCallWaitMs) || page.kind != LineMsg::Page) {
        m_inCall = false;
        Respond(class20 ? "+FHS:02" : "+FHNG:2");
        Final("OK");
        return;
    }
    Respond("CONNECT");
    uint8_t b = 0;
    // The host asks for the data with DC2; other characters are skipped. After 5 seconds without a
    // byte the page is sent anyway.
    while (ReadDte(b, 5000) && b != DC2) {
    }
    std::vector<uint8_t> out;
    out.reserve(page.bytes.size() + 64);
    for (size_t k = 0; k < page.bytes.size(); ++k) {
        // Class 2 delivers the bits mirrored. The DLE tests work on the mirrored byte: 0x08 in the
        // page becomes 0x10 and must be doubled.
        const uint8_t d = class20 ? page.bytes[k] : Reverse(page.bytes[k]);
        // With dleSub two DLEs in a row are sent as 10 1A instead of 10 10 10 10, and the second
        // one is skipped.
        if (d == DLE && class20 && m_o.dleSub && k + 1 < page.bytes.size() && page.bytes[k + 1] == DLE) {
            out.push_back(DLE);
            out.push_back(SUB);
            ++k;
        } else if (d == DLE) {
            out.push_back(DLE);
            out.push_back(DLE);
        } else {
            out.push_back(d);
        }
    }
    out.push_back(DLE);
    out.push_back(ETX);
    m_pty.Write(out.data(), out.size());
    Respond(class20 ? "+FPS:1,0,0,0,0" : "+FPTS:1");
    Respond((class20 ? "+FET:" : "+FET:") + std::to_string(page.code));
    Final("OK");
    // Sent after the results, so the sending side's PostPage waits until the host has been given
    // the whole page.
    m_line.Send(Other(), LineMsg(LineMsg::PageAck));
    // Code 2 means that no page follows; the hang-up is reported at the next +FDR.
    if (page.code == 2) m_callOver = true;
}

}  // namespace faxsim
