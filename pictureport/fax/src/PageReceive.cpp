// Reception of one page of T.4 data after CONNECT: the data is unescaped,
// scanned for end-of-lines, stored in file bit order and closed with the
// page's directory.
#include "fax/FaxSession.h"
#include "fax/PageScan.h"

namespace fax {

namespace {
constexpr uint8_t DLE = 0x10, ETX = 0x03, SUB = 0x1A;
}

bool CFaxSession::FlushPageBuffer() {
    m_log.Printf("writing %u bytes\n", static_cast<unsigned>(m_fill));
    const bool ok = m_file.Write(m_buffer.data(), m_fill);
    m_fill = 0;
    return ok;
}

int CFaxSession::ReceivePageData(PageMode mode) {
    const bool class2 = mode == PageMode::Class2;
    const bool class1 = mode == PageMode::Class1;
    // Class 2 modems pass the first bit on the line in the byte's most
    // significant bit and the return to control with the data.
    EolScanner scan(class2, !class2, m_writer.page.t4Options == 1);
    const int64_t firstWait = class1 ? 6000 : 10000;
    const int64_t eolWait = 10000;

    const int64_t start = Now();
    uint8_t b = 0;
    for (;;) {
        if (!WaitInputUntil(start + firstWait)) return kNoPageData;
        b = ReadByte();
        if (scan.SeekFirst(b)) break;
    }
    if (!m_file.Seek(m_writer.dataStart)) return kWriteFailed;
    m_buffer[0] = 0;
    m_buffer[1] = 0;
    m_buffer[2] = class2 ? b : ReverseBits(b);
    m_fill = 3;
    int64_t deadline = Now() + firstWait;
    m_log.Printf("Receiving data .... \n\n");

    auto take = [&](uint8_t data) {
        bool eol = false;
        const bool store = scan.Next(data, eol);
        if (eol) deadline = Now() + eolWait;
        if (!store) return true;
        m_buffer[m_fill++] = class2 ? data : ReverseBits(data);
        if (m_fill == m_buffer.size()) return FlushPageBuffer();
        return true;
    };

    bool afterDle = false;
    for (;;) {
        if (!WaitInputUntil(deadline)) return kNoPageData;
        b = ReadByte();
        if (afterDle) {
            afterDle = false;
            if (b == ETX) break;
            if (b == SUB && mode == PageMode::Class20) {
                // <DLE><SUB> stands for two DLE data bytes.
                if (!take(DLE)) return kWriteFailed;
                b = DLE;
            } else if (b != DLE) {
                continue;  // an unknown escape is dropped with its DLE
            }
        } else if (b == DLE) {
            afterDle = true;
            continue;
        }
        if (!take(b)) return kWriteFailed;
    }
    if (!FlushPageBuffer()) return kWriteFailed;
    m_writer.page.imageLength = scan.Lines();
    m_log.Printf("\n<dle><etx> detected after %u lines\n", static_cast<unsigned>(scan.Lines()));
    if (WriteTiffPage(m_file, m_writer) == 0) return kWriteFailed;
    return kDone;
}

}  // namespace fax
