// Class 2 and class 2.0: the modem runs the T.30 procedure; the engine sets
// the session up with +F commands, dials or answers, and moves the page data.
#include "fax/FaxSession.h"
#include "fax/PageScan.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>

namespace fax {

namespace {

// DC1 and DC2 are the start signals of the data phase: class 2 sending waits for DC1, and
// receiving writes DC2 before the page data. DLE marks control characters inside that data.
constexpr uint8_t DLE = 0x10, ETX = 0x03, DC1 = 0x11, DC2 = 0x12, CAN = 0x18;

// The commands and reports in which the two classes differ.
struct ClassNames {
    const char* localId;     // command, up to the quoted identity
    const char* capQuery;
    const char* capSetting;  // template; VR, BR and DF are filled in
    const char* negotiated;  // report of the negotiated parameters
    const char* hangup;      // hang-up report
};
// CapabilitySetting counts its positions from '=', so the space before it does not shift them.
// Each value in the template must stay one character wide.
constexpr ClassNames kClass20{"AT+FLI=\"", "AT+FCC=?\r", "AT+FCC =0,0,0,2,0,0,0,0\r", "FCS", "FHS"};
constexpr ClassNames kClass2{"AT+FLID=\"", "AT+FDCC=?\r", "AT+FDCC=0,0,0,2,0,0,0,0\r", "FDCS", "FHNG"};

const ClassNames& Names(bool c20) { return c20 ? kClass20 : kClass2; }

bool Has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// The last digit of each of the first five comma-separated parameters (commas
// inside parentheses do not count); -1 where a parameter has none.
void ParameterDigits(const std::string& line, char last[5]) {
    // "(0,1),(0-5),2" leaves '1', '5', '2', -1, -1. In a list or range written in rising order the
    // last digit is the highest value, which is how Class2Setup uses it.
    std::fill(last, last + 5, static_cast<char>(-1));
    int param = 0, depth = 0;
    for (char c : line) {
        if (c == '(') ++depth;
        else if (c == ')') depth = depth > 0 ? depth - 1 : 0;
        else if (c == ',' && depth == 0) {
            // Stopping at the fifth parameter keeps param inside the array.
            if (++param >= 5) break;
        } else if (c >= '0' && c <= '9') {
            last[param] = c;
        }
    }
}

// The latest parameter in the range that has a digit wins, both ends included: '0', '2', -1 gives
// '2'. A list that stops short still yields a value, and -1 comes back when the range holds no
// digit.
char LastOf(const char d[5], int from, int to) {
    char r = -1;
    for (int i = from; i <= to; ++i)
        if (d[i] >= 0) r = d[i];
    return r;
}

// The first value of a report ("+FCS:1,5,..." gives '1'); -1 when there is none.
char FirstDigit(const std::string& line) {
    for (char c : line)
        if (c >= '0' && c <= '9') return c;
    return -1;
}

}  // namespace

// A data byte equal to DLE goes out twice; sent once, it would make the modem read the next byte
// as a control code. Real control pairs such as DLE ETX therefore go through WriteByte instead.
void CFaxSession::SendDataByte(uint8_t b) {
    WriteByte(b);
    if (b == DLE) WriteByte(b);
}

// Local identity and capability query, shared by sending and receiving.
int CFaxSession::Class2Setup(bool c20, bool sending) {
    const ClassNames& n = Names(c20);
    WaitQuiet();
    if (c20) {
        // Class 2.0 reports the negotiated parameters when this is switched on, and the loops that
        // send and receive look for those FCS lines.
        SendCommand("AT+FNR=1,1,1,1\r");
        if (!WaitFor("OK", 5)) return kIdentFailed;
    }
    // The identity goes inside quotes: anything that could close them or end
    // the command line is left out.
    std::string id;
    for (char c : m_s.localId)
        if (c >= 0x20 && c <= 0x7E && c != '"' && id.size() < kMaxLocalId) id.push_back(c);
    SendCommand(std::string(n.localId) + id + "\"\r");
    if (!WaitFor("OK", 3)) return kIdentFailed;
    if (!sending) WaitQuiet();
    SendCommand(n.capQuery);
    std::string line;
    // The list of values comes ahead of its OK, so it is read first. Without the list the setup
    // fails, while the result of waiting for the OK is ignored.
    if (!ReadLine(line, 64, 35)) return kIdentFailed;
    LogLine(line);
    WaitFor("OK", 2);
    char d[5];
    ParameterDigits(line, d);
    // These members outlast the call and hold the modem's limits for CapabilitySetting. DF is the
    // fifth value of the list, hence the search up to index 4.
    m_vr = d[0];
    m_br = d[1];
    m_df = LastOf(d, 2, 4);
    return CapabilitySetting(c20, sending);
}

// Fills the template with what the session wants, held to the limits that Class2Setup stored. When
// sending, resolution and encoding follow m_page, so the page to be sent must already be loaded;
// when receiving, they follow the modem's limits and the twoD setting.
int CFaxSession::CapabilitySetting(bool c20, bool sending) {
    std::string cmd = Names(c20).capSetting;
    const size_t eq = cmd.find('=');
    // Values 1, 2 and 5 of the list: VR, BR, DF.
    const size_t vrAt = eq + 1, brAt = eq + 3, dfAt = eq + 9;
    // A parameter the modem did not list counts as '0', the lowest value.
    const char modemVr = m_vr >= 0 ? m_vr : '0';
    const char modemBr = m_br >= 0 ? m_br : '0';
    const char modemDf = m_df >= 0 ? m_df : '0';

    cmd[vrAt] = sending ? (m_page.Fine() ? '1' : '0') : modemVr;
    // The connect speed as a BR digit (2400 per step), kept inside the
    // digits a class 2 modem knows whatever speed was stored.
    const int speedDigit = std::clamp(static_cast<int>(m_s.connectSpeed / 2400) - 1, 0, 5);
    // Digits compare as characters in rising order, so min picks the slower speed: 14400 gives 6 -
    // 1 = 5, and a modem limit of '3' turns that into '3'. A speed below 2400 gives -1, which the
    // clamp lifts to 0.
    cmd[brAt] = std::min(static_cast<char>('0' + speedDigit), modemBr);
    if (!sending) {
        // Receiving offers '1' at most, even to a modem that lists more, because ReceiveClass2x
        // sets t4Options for the values 0 and 1.
        cmd[dfAt] = m_s.twoD ? std::min(modemDf, '1') : '0';
    } else if (m_page.T6()) {
        // The page goes out in the encoding it is stored in, so a modem that does not list that
        // encoding ends the attempt here, before dialling.
        if (modemDf < '3') return kRemoteCannotDecode;
        cmd[dfAt] = '3';
    } else if (m_page.TwoD()) {
        if (modemDf < '1') return kRemoteCannotDecode;
        cmd[dfAt] = '1';
    } else {
        cmd[dfAt] = '0';
    }
    SendCommand(cmd);
    if (!WaitFor("OK", 3)) return kIdentFailed;
    return kDone;
}

// Sets the modem up, answers, then asks for one page per AT+FDR. The order within a page is fixed:
// CONNECT, DC2, page data, FET report, OK.
int CFaxSession::ReceiveClass2x(bool c20) {
    const ClassNames& n = Names(c20);
    if (int r = Class2Setup(c20, false); r != kDone) return r;

    SendCommand("AT+FAA=0\r");
    if (!WaitFor("OK", 5)) return kAnswerSetupFailed;
    SendCommand("AT+FCR=1\r");
    if (!WaitFor("OK", 5)) return kAnswerSetupFailed;

    // "W" waits for a ring and looks for an abort between waits; with another value the call is
    // answered at once.
    if (m_s.phoneOrAnswer == "W") {
        while (!WaitFor("RING", 3))
            if (Aborted()) return kAborted;
    }
    SendCommand("");
    SendCommand("ATA\r");

    std::string line;
    int64_t answerWait = 0;
    for (;;) {
        if (!NextLine(line, 35, answerWait)) return kNoFaxConnection;
        LogLine(line);
        if (Has(line, n.hangup)) return kHangupInReceive;
        if (Has(line, n.negotiated)) {
            char d[5];
            // Parsing from the colon keeps the report's name out of the values.
            // "+FDCS:1,3,0,2,1,0,0,0" gives '1', '3', '0', '2', '1': fine resolution, and DF '1'
            // sets t4Options to 1.
            ParameterDigits(line.substr(line.find(':') == std::string::npos ? 0 : line.find(':')), d);
            m_writer.page.yResolution = d[0] == '1' ? kYResFine : kYResNormal;
            const char df = LastOf(d, 2, 4);
            if (df == '0') m_writer.page.t4Options = 0;
            if (df == '1') m_writer.page.t4Options = 1;
        } else if (Has(line, "OK")) {
            break;
        }
    }
    m_log.Printf("\nabout to receive fax\n");

    unsigned page = 1;
    for (;;) {
        SendCommand("AT+FDR\r");
        int64_t connectWait = 0;
        for (;;) {
            if (!NextLine(line, 35, connectWait)) return kNoReceiveResponse;
            LogLine(line);
            if (Has(line, n.hangup)) return kHangupInReceive;
            if (Has(line, n.negotiated)) {
                // The resolution can change from page to page, and odd values count as fine. The
                // encoding keeps what was negotiated when the call was answered.
                const char d = FirstDigit(line);
                m_writer.page.yResolution = (d >= 0 && (d - '0') % 2 == 1) ? kYResFine : kYResNormal;
            } else if (Has(line, "CONNECT")) {
                break;
            }
        }
        m_log.Printf("\nAwaiting page %u\n", page);
        // The modem holds the page data back until it gets DC2.
        WriteByte(DC2);
        if (int r = ReceivePageData(c20 ? PageMode::Class20 : PageMode::Class2); r != kDone) return r;

        int64_t reportWait = 0;
        for (;;) {
            if (!NextLine(line, 20, reportWait)) return kNoResponseAfterPage;
            LogLine(line);
            // An OK before the FET report leaves unknown what follows the page, so it ends the
            // session with an error code.
            if (Has(line, "OK")) return kOkForEop;
            if (Has(line, n.hangup)) return kHangupInReceive;
            if (Has(line, "FET")) break;
        }
        const std::string fet = line;
        if (!WaitFor("OK", 5)) return kNoOkAfterEop;
        // The FET value tells what comes next: 0 another page, 1 a new document, for which the
        // count restarts at 1, and 2 nothing more.
        if (Has(fet, "0")) {
            m_log.Printf("\nPage %u successfully received\n", page);
            ++page;
        } else if (Has(fet, "1")) {
            m_log.Printf("Page %u successfully received : end of document\n", page);
            m_log.Printf("\nNext fax awaited\n");
            page = 1;
        } else if (Has(fet, "2")) {
            m_log.Printf("\nFinal page %u successfully received\n", page);
            // One more AT+FDR lets the modem finish the call; it answers with the hang-up report
            // and then OK, in that order.
            SendCommand("AT+FDR\r");
            if (!WaitFor(n.hangup, 5)) return kNoFinalConfirm;
            if (!WaitFor("OK", 5)) return kNoOkAfterEop;
            SendCommand("");
            SendCommand("ATH0\r");
            WaitFor("OK", 2);
            return kDone;
        } else {
            return kBadEopReport;
        }
    }
}

// Sends the pages from m_page on, one AT+FDT each. A stripOffset of 0 after ReadAhead means that
// no page is left.
int CFaxSession::SendClass2x(bool c20) {
    const ClassNames& n = Names(c20);
    if (!DialableNumber()) return kNoDialResponse;
    if (int r = Class2Setup(c20, true); r != kDone) return r;

    WaitQuiet();
    SendCommand("ATD" + m_s.phoneOrAnswer + "\r");

    std::string line;
    int64_t dialWait = 0;
    for (;;) {
        if (!NextLine(line, 100, dialWait)) return kNoDialResponse;
        LogLine(line);
        if (Has(line, "NO DIALTONE")) return kNoDialtone;
        if (Has(line, "BUSY")) return kBusy;
        if (Has(line, "NO ANSWER")) return kNoAnswer;
        if (Has(line, "NO CARRIER")) return kNoCarrier;
        if (Has(line, n.hangup)) return kHangupInSetup;
        if (Has(line, n.negotiated)) {
            char d[5];
            ParameterDigits(line, d);
            // DF is the last of the five values. A stored page is not recoded, so a 2D page needs
            // '1' and a T.6 page '3'; a 1D page passes with whatever was agreed.
            const char df = LastOf(d, 0, 4);
            if ((m_page.TwoD() && df != '1') || (m_page.T6() && df != '3')) return kRemoteCannotDecode;
        } else if (Has(line, "OK")) {
            break;
        }
    }

    WaitQuiet();
    unsigned page = 1;
    for (;;) {
        if (!m_file.Seek(m_page.stripOffset)) return kReadFailed;
        m_log.Printf("\nAbout to send page %u\n", page);
        SendCommand("AT+FDT\r");
        int64_t transmitWait = 0;
        for (;;) {
            if (!NextLine(line, 30, transmitWait)) return kHangupInSetup;
            LogLine(line);
            if (Has(line, n.hangup)) return kHangupInSetup;
            if (Has(line, "CONNECT")) break;
        }
        if (!c20) {
            // The modem says with DC1 that it takes data; it has as long to
            // say so as it had to answer the command.
            const int64_t deadline = Now() + 30000;
            for (;;) {
                if (!WaitInputUntil(deadline)) return kHangupInSetup;
                if (ReadByte() == DC1) break;
            }
        }

        const FaxPageInfo current = m_page;
        uint64_t left = current.stripByteCount;
        bool last = false;
        while (left > 0 && !last) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, m_buffer.size()));
            long got = m_file.Read(m_buffer.data(), want);
            if (got < 0) got = 0;
            if (static_cast<size_t>(got) < want) last = true;
            left -= static_cast<uint64_t>(got);
            m_log.Printf("\nSending %u bytes", static_cast<unsigned>(got));
            for (long i = 0; i < got; ++i) {
                uint8_t b = m_buffer[static_cast<size_t>(i)];
                // Fill order 1 keeps the first pixel in the high bit, while the line takes the low
                // bit first, so 0x01 goes out as 0x80.
                if (current.fillOrder == 1) b = ReverseBits(b);
                SendDataByte(b);
                // A class 2.0 modem can cancel in the middle of a page. One waiting input byte is
                // taken per byte sent, and a byte other than CAN is dropped.
                if (c20 && m_port.InputCount() > 0 && ReadByte() == CAN) {
                    WriteByte(DLE);
                    WriteByte(ETX);
                    WaitFor("OK", 5);
                    return kModemCancelledPage;
                }
            }
        }
        if (c20) {
            // Neither table holds a byte equal to DLE, so WriteByte can send them without
            // doubling.
            static const uint8_t kRtc2D[] = {0x00, 0x60, 0x00, 0x0C, 0x80, 0x01, 0x30, 0x00, 0x06, 0xC0};
            static const uint8_t kRtc1D[] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80};
            if (current.T6()) {
            } else if (current.TwoD()) {
                for (uint8_t b : kRtc2D) WriteByte(b);
            } else {
                for (uint8_t b : kRtc1D) WriteByte(b);
            }
        } else {
            WriteByte(DLE);
            WriteByte(ETX);
        }

        // ReadAhead moves m_page on to the next page, so it must come after the data above is sent
        // and before `more` is worked out.
        ReadAhead();
        const int64_t drain = Now() + 30000;
        while (m_port.OutputCount() > 0 && Now() < drain) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool more = m_page.stripOffset != 0;

        if (c20) {
            m_log.Printf("\nRTC transmitted\n");
            // Class 2.0 takes the end of page inside the data stream: DLE '.' ends the document
            // and DLE ',' announces another page.
            if (!more) {
                WriteByte(DLE);
                WriteByte('.');
                m_log.Printf("\nEnd of document transmitted <DLE><eop>\n");
                if (!WaitFor("OK", 30)) return kNoFinalConfirm;
                SendCommand("ATH0\r");
                WaitFor("OK", 2);
                return kDone;
            }
            WriteByte(DLE);
            WriteByte(',');
            m_log.Printf("\nEnd of page %u transmitted <DLE><mps>\n", page);
        } else {
            m_log.Printf("\n<DLE><ETX> transmitted\n");
            // Class 2 answers twice: once for the data closed by DLE ETX, and once for the AT+FET
            // command that says what follows.
            if (!WaitFor("OK", 30)) return kNoResponseAfterPage;
            if (!more) {
                SendCommand("AT+FET=2\r");
                m_log.Printf("\nEnd of document transmitted\n");
                if (!WaitFor("OK", 30)) return kNoFinalConfirm;
                SendCommand("ATH0\r");
                WaitFor("OK", 2);
                return kDone;
            }
            SendCommand("AT+FET=0\r");
            m_log.Printf("\nEnd of page %u transmitted\n", page);
        }
        ++page;
        int64_t confirmWait = 0;
        // Both classes meet here for the OK that confirms the page before the next AT+FDT.
        for (;;) {
            if (!NextLine(line, 30, confirmWait)) return kNoResponseAfterPage;
            LogLine(line);
            if (Has(line, n.hangup)) return kHangupInSetup;
            if (Has(line, "OK")) break;
        }
        if (Aborted()) return kAborted;
    }
}

}  // namespace fax
