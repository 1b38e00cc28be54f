// HLX frames, built and read without a port.
#include "hlx/Hlx.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A 'G' answer with the five fields at 3, 11, 19, 27 and 35.
std::string GReply(const char* v, const char* hz, const char* a, const char* w, const char* pf) {
    std::string r(41, ' ');
    r[0] = static_cast<char>(~'G');
    auto put = [&r](size_t at, const std::string& field) { r.replace(at, field.size(), field); };
    put(3, v);
    put(11, hz);
    put(19, a);
    put(27, w);
    put(35, pf);
    return r;
}

}  // namespace

TEST(HlxFrames, SetCommandAndAddressFrames) {
    setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma must not reach a frame
    EXPECT_EQ(hlx::EncodeSet(1, 220.0f, 50.0f), "S:1:220.0:0:50.00/");
    EXPECT_EQ(hlx::EncodeSet(1, 220.0f, 0.35f), "S:1:220.0:0:00.35/");
    EXPECT_EQ(hlx::EncodeSet(0, 5.0f, 9.999f), "S:0:005.0:0:10.00/");
    // Values that need more than their five characters, and digits that are not one, go nowhere.
    EXPECT_EQ(hlx::EncodeSet(1, 1234.5f, 0.35f), "");
    EXPECT_EQ(hlx::EncodeSet(1, 220.0f, 100.0f), "");
    EXPECT_EQ(hlx::EncodeSet(10, 220.0f, 50.0f), "");
    EXPECT_EQ(hlx::EncodeSet(-1, 220.0f, 50.0f), "");
    setlocale(LC_ALL, "C");

    EXPECT_EQ(hlx::EncodeCommand('O'), "O/");
    EXPECT_EQ(hlx::EncodeChangeAddress(7), "A:07/");
    EXPECT_EQ(hlx::EncodeChangeAddress(99), "A:99/");
    EXPECT_EQ(hlx::EncodeChangeAddress(100), "");
    EXPECT_TRUE(hlx::IsAck("F/", static_cast<uint8_t>(~'F')));
    EXPECT_FALSE(hlx::IsAck("F/", 'F'));
    EXPECT_FALSE(hlx::IsAck("", 0xFF));
}

TEST(HlxFrames, ReadingIsDecodedFromItsFieldsOrRefused) {
    setlocale(LC_ALL, "de_DE.UTF-8");
    hlx::Reading r;
    ASSERT_EQ(hlx::DecodeReading(Bytes(GReply("220.1", "50.00", "0.512", "112.6", "1.000")), r), hlx::Status::Ok);
    EXPECT_FLOAT_EQ(r.volts, 220.1f);
    EXPECT_FLOAT_EQ(r.hertz, 50.0f);
    EXPECT_FLOAT_EQ(r.amps, 0.512f);
    EXPECT_FLOAT_EQ(r.watts, 112.6f);
    EXPECT_FLOAT_EQ(r.pf, 1.0f);
    setlocale(LC_ALL, "C");

    const hlx::Reading before = r;
    std::string wrong = GReply("1", "2", "3", "4", "5");
    wrong[0] = 'G';  // an echo, not the complement
    EXPECT_EQ(hlx::DecodeReading(Bytes(wrong), r), hlx::Status::BadReply);
    EXPECT_EQ(hlx::DecodeReading(Bytes(GReply("1", "2", "3", "4", "5").substr(0, 40)), r), hlx::Status::NoReply);
    EXPECT_EQ(hlx::DecodeReading({}, r), hlx::Status::NoReply);
    EXPECT_EQ(r.volts, before.volts);  // a refused reply leaves the reading
}
