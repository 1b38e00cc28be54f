// End-of-line scanning of received page data: counted lines, the return to
// control, zero fill, and the data that is kept.
#include "FaxPages.h"
#include "FaxTestEnv.h"
#include "fax/PageScan.h"
#include "fax/TiffFax.h"

#include <gtest/gtest.h>

using namespace fax;

namespace {

// The data of a page as a class 2.0 or class 1 modem passes it: first bit on
// the line in the least significant bit, RTC after the last line.
std::vector<uint8_t> LineOrder(const std::vector<uint8_t>& fileOrder, bool twoD) {
    std::vector<uint8_t> out;
    for (uint8_t b : fileOrder) out.push_back(ReverseBits(b));
    static const uint8_t kRtc2D[] = {0x00, 0x60, 0x00, 0x0C, 0x80, 0x01, 0x30, 0x00, 0x06, 0xC0};
    static const uint8_t kRtc1D[] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80};
    if (twoD) out.insert(out.end(), std::begin(kRtc2D), std::end(kRtc2D));
    else out.insert(out.end(), std::begin(kRtc1D), std::end(kRtc1D));
    return out;
}

// End-of-lines in data of file bit order.
int Eols(const std::vector<uint8_t>& data) {
    int zeros = 0, n = 0;
    for (uint8_t b : data)
        for (int i = 7; i >= 0; --i) {
            if (!((b >> i) & 1)) {
                ++zeros;
                continue;
            }
            if (zeros >= 11) ++n;
            zeros = 0;
        }
    return n;
}

struct Scanned {
    uint32_t lines = 0;
    std::vector<uint8_t> stored;  // in file order, as the engine writes it
};

Scanned Scan(const std::vector<uint8_t>& in, bool msbFirst, bool dropRtc, bool twoD) {
    EolScanner s(msbFirst, dropRtc, twoD);
    Scanned r;
    size_t i = 0;
    while (i < in.size() && !s.SeekFirst(in[i])) ++i;
    if (i == in.size()) return r;
    auto keep = [&](uint8_t b) { r.stored.push_back(msbFirst ? b : ReverseBits(b)); };
    r.stored = {0, 0};
    keep(in[i]);
    for (++i; i < in.size(); ++i) {
        bool eol = false;
        if (s.Next(in[i], eol)) keep(in[i]);
    }
    r.lines = s.Lines();
    return r;
}

// Writes the stored data as a page and decodes it with libtiff.
faxtest::Bitmap Decode(const faxsim::FaxTestEnv& env, const Scanned& s, bool twoD) {
    EXPECT_TRUE(faxtest::WriteRawPage(env.File("scan.tif"), s.stored, s.lines, 3, twoD));
    std::string error;
    auto pages = faxtest::DecodeFaxTiff(env.File("scan.tif"), &error);
    EXPECT_EQ(pages.size(), 1u) << error;
    return pages.empty() ? faxtest::Bitmap{} : pages[0];
}

}  // namespace

TEST(FaxPageScan, ReverseBits) {
    EXPECT_EQ(ReverseBits(0x01), 0x80);
    EXPECT_EQ(ReverseBits(0x10), 0x08);
    EXPECT_EQ(ReverseBits(0xC0), 0x03);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(ReverseBits(ReverseBits(static_cast<uint8_t>(b))), b);
}

TEST(FaxPageScan, CountsCodedLinesAndStopsAtTheReturnToControl) {
    faxsim::FaxTestEnv env;
    for (bool twoD : {false, true}) {
        SCOPED_TRACE(twoD ? "2-D" : "1-D");
        // Blank bands make two-dimensional lines of a single data bit.
        const faxtest::Bitmap page = faxtest::TestPage(100, 7);
        ASSERT_TRUE(faxtest::WriteFaxTiff(env.File("p.tif"), {page},
                                          {twoD ? faxtest::Coding::T4TwoD : faxtest::Coding::T4OneD}));
        const auto strip = faxtest::RawStrips(env.File("p.tif")).at(0);
        std::vector<uint8_t> line = LineOrder(strip, twoD);
        // Noise after the return to control is not page data.
        line.insert(line.end(), {0xFF, 0x13, 0x00, 0x80});
        const Scanned s = Scan(line, false, true, twoD);
        EXPECT_EQ(s.lines, 100u);
        EXPECT_TRUE(Decode(env, s, twoD) == page);
        // The stored data ends with one end-of-line of the return to control:
        // one end-of-line in front of every line, and that one.
        EXPECT_EQ(Eols(s.stored), 101);
        EXPECT_EQ(CountT4Lines(s.stored.data(), s.stored.size(), twoD), 100u);
    }
}

TEST(FaxPageScan, ClassTwoKeepsTheReturnToControlButCountsOnlyCodedLines) {
    faxsim::FaxTestEnv env;
    const faxtest::Bitmap page = faxtest::TestPage(60, 8);
    ASSERT_TRUE(faxtest::WriteFaxTiff(env.File("p.tif"), {page}, {faxtest::Coding::T4OneD}));
    auto strip = faxtest::RawStrips(env.File("p.tif")).at(0);
    // Class 2 data comes most significant bit first: the file's own order.
    static const uint8_t kRtcMsb[] = {0x00, 0x10, 0x01, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01};
    std::vector<uint8_t> in = strip;
    in.insert(in.end(), std::begin(kRtcMsb), std::end(kRtcMsb));
    const Scanned s = Scan(in, true, false, false);
    EXPECT_EQ(s.lines, 60u) << "the return to control adds no lines";
    EXPECT_EQ(std::vector<uint8_t>(s.stored.end() - 9, s.stored.end()),
              std::vector<uint8_t>(std::begin(kRtcMsb), std::end(kRtcMsb)));
    EXPECT_TRUE(Decode(env, s, false) == page);
}

TEST(FaxPageScan, ZeroFillKeepsTwoBytes) {
    // Bits in line order, packed first bit into bit 0.
    std::vector<uint8_t> in;
    int bit = 0;
    auto put = [&](const char* bits) {
        for (const char* c = bits; *c; ++c) {
            if (bit == 0) in.push_back(0);
            if (*c == '1') in.back() |= static_cast<uint8_t>(1 << bit);
            bit = (bit + 1) % 8;
        }
    };
    const char* eol = "000000000001";
    const char* white = "010011011" "00110101";  // white 1728, then white 0
    put(eol);
    put(white);
    while (bit != 0) put("0");
    for (int i = 0; i < 5 * 8; ++i) put("0");  // five zero bytes of fill
    put(eol);
    put(white);
    for (int i = 0; i < 6; ++i) put(eol);
    const Scanned s = Scan(in, false, true, false);
    int zeros = 0, most = 0;
    for (uint8_t b : s.stored) {
        zeros = b == 0 ? zeros + 1 : 0;
        most = std::max(most, zeros);
    }
    EXPECT_EQ(most, 2);
    EXPECT_EQ(s.lines, 2u);
}
