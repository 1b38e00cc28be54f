// The decoders of the instruments' replies (AC sources, the framed sources,
// supplies, the ballast, the source meter) and plk's number conversions. A reply that a decoder refuses leaves
// its output as it was; what the project encodes decodes back to the same.
#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "bt2401/Bt2401.h"
#include "gvk/Gvk.h"
#include "hlx/Hlx.h"
#include "keithley/Keithley.h"
#include "plk.h"
#include "rvz/Rvz.h"
#include "rvzframe/RvzFrame.h"
#include "zj/Zj.h"

namespace {

using fuzz::Input;

// Runs the instruments' reply decoders on fuzz input and checks two properties. A refused reply
// must leave the output untouched: plain structures are filled with a marker pattern and compared
// byte for byte, while outputs with string members get known values field by field. Where an
// encoder exists for the coefficient block, the meter float or the parameter block, an accepted
// value is also encoded, decoded and encoded or compared again. Table holds the readers with seeds
// shaped like replies, several of them starting with the complement of the command byte.
template <class T>
bool SameBytes(const T& a, const T& b) {
    // Comparing bytes lets a NaN equal itself and tells 0 from -0. Padding counts too, and T must
    // be trivially copyable.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Outputs start from a recognisable value so that a write on refusal shows.
template <class Out>
Out Marked() {
    // Overwriting the whole object is only valid for trivially copyable types. A std::string
    // member would be corrupted, which is why the zj and rvz readers set their fields by hand.
    Out o;
    std::memset(static_cast<void*>(&o), 0x5A, sizeof o);
    return o;
}

// Decodes into a marked output; a refused reply must leave it marked.
// True when the decoder accepted the reply.
template <class Out, class Decode>
bool DecodeKeepsOnRefusal(Input in, Out& out, Decode decode) {
    out = Marked<Out>();
    const Out before = out;
    if (decode(in, out)) return true;
    // Even a partly written output fails here, unless the bytes written happen to equal the 0x5A
    // marker.
    fuzz::Check(SameBytes(out, before), "a refused reply changed the output");
    return false;
}

std::vector<fuzz::Reader> Table() {
    return {
        {"hlx",
         [](Input in) {
             hlx::Reading out;
             DecodeKeepsOnRefusal(in, out,
                                  [](Input r, hlx::Reading& o) { return hlx::DecodeReading(r, o) == hlx::Status::Ok; });
         },
         [](fuzz::SeedSink& s) {
             std::string r = "\xBD";  // the complement of 'B', then the reading
             r += "V220.0 F50.00 A1.000 W220.0 P1.000 ......";
             // Cut to the complement byte plus one reading; the dots are only filler to reach that
             // length.
             s.Add("reading", r.substr(0, hlx::kReadingBytes + 1));
         }},
        {"zj",
         [](Input in) {
             zj::Reading out;
             // The reading holds strings, so it cannot go through Marked; these values stand in
             // for the marker pattern.
             out.volts = 1, out.amps = 2, out.voltsText = "v", out.ampsText = "a";
             if (zj::DecodeReading(in, out) != zj::Status::Ok)
                 fuzz::Check(out.volts == 1 && out.amps == 2 && out.voltsText == "v" && out.ampsText == "a",
                             "a refused reading changed the output");
         },
         [](fuzz::SeedSink& s) { s.Add("reading", std::string("012.34V1.234A\r")); }},
        {"keithley",
         [](Input in) {
             const std::string line(fuzz::AsText(in));
             // 7.5 is exact in binary, so the equality test below has no rounding to allow for.
             float v = 7.5f;
             if (!keithley::DecodeValue(line, v)) fuzz::Check(v == 7.5f, "a refused value changed the output");
             std::string text = "kept";
             keithley::DecodeError(line, &text);
         },
         [](fuzz::SeedSink& s) {
             s.Add("value", std::string("+1.234567E-03,+2.0E+00\r"));
             s.Add("error", std::string("-113,\"Undefined header\"\r"));
             s.Add("noerror", std::string("0,\"No error\"\r"));
         }},
        {"gvkupload",
         [](Input in) {
             gvk::Coefficients out;
             if (!DecodeKeepsOnRefusal(in, out, [](Input r, gvk::Coefficients& o) {
                     return gvk::DecodeUpload(r, o) == gvk::Status::Ok;
                 }))
                 return;
             // The block as the project sends it decodes to the same coefficients.
             uint8_t block[gvk::kBlockBytes];
             // The two encoded blocks are compared with each other, not with the reply, so a reply
             // may differ from the project's own encoding and still pass. Comparing coefficients
             // with == would fail on a NaN.
             gvk::EncodeBlock(out, block);
             const gvk::Coefficients back = gvk::DecodeBlock(block);
             uint8_t again[gvk::kBlockBytes];
             gvk::EncodeBlock(back, again);
             fuzz::Check(std::memcmp(block, again, sizeof block) == 0, "a coefficient block does not encode back");
         },
         [](fuzz::SeedSink& s) {
             gvk::Coefficients c{};
             for (int g = 0; g < gvk::kGroups; ++g)
                 for (int r = 0; r < gvk::kRanges; ++r) {
                     // k varies only with the group and b only with the range: g = 1 and r = 1
                     // give 1.01 and 0.5.
                     c.k[g][r] = 1.0f + 0.01f * float(g);
                     c.b[g][r] = 0.5f * float(r);
                 }
             uint8_t block[gvk::kBlockBytes];
             gvk::EncodeBlock(c, block);
             // The operand is promoted to int before it is inverted, so the cast to char is needed
             // to keep the low byte: 'U' is 0x55 and gives 0xAA.
             std::string reply(1, char(~uint8_t('U')));
             reply.append(reinterpret_cast<const char*>(block), sizeof block);
             s.Add("upload", reply);
         }},
        {"gvkmeasure",
         [](Input in) {
             gvk::Measure out;
             DecodeKeepsOnRefusal(in, out,
                                  [](Input r, gvk::Measure& o) { return gvk::DecodeMeasure(r, o) == gvk::Status::Ok; });
         },
         [](fuzz::SeedSink& s) { s.Add("measure", std::string(gvk::kMeasureBytes + 1, '1')); }},
        {"rvz",
         [](Input in) {
             rvz::Reading out;
             out.alarm = 'x', out.volts = 3, out.voltsText = "v";
             if (rvz::DecodeReading(in, out) != rvz::Status::Ok)
                 fuzz::Check(out.alarm == 'x' && out.volts == 3 && out.voltsText == "v",
                             "a refused reading changed the output");
         },
         [](fuzz::SeedSink& s) { s.Add("reading", std::string("N220.0 1.000 220.0 1.000 ")); }},
        {"plk",
         [](Input in) {
             // Input shorter than four bytes leaves the rest zero, so the conversions below always
             // have four defined bytes.
             uint8_t b[4] = {};
             std::memcpy(b, in.data(), std::min<size_t>(in.size(), 4));
             // A meter float decoded and encoded again is the same number.
             const float f = plk_btof196(b);
             // Infinities and NaNs are left out of the round trip, but still reach plk_sZ and
             // plk_sFormat below.
             if (std::isfinite(f)) {
                 float g = f;
                 uint8_t c[4];
                 plk_fToB4(&g, &c[0], &c[1], &c[2], &c[3]);
                 const float back = plk_btof196(c);
                 fuzz::Check(std::memcmp(&f, &back, 4) == 0, "a meter float does not encode back to itself");
             }
             (void)plk_Tof(b);
             (void)plk_btof(b);
             (void)plk_bintoint(b);
             std::string text;
             // The count is 0 to 39 and so stays inside chars. In the seed, byte 4 is 5 and the
             // text ABCDE starts at byte 5.
             const int count = in.size() > 4 ? int(in[4] % 40) : 0;
             uint8_t chars[40] = {};
             // The count may exceed the bytes left in the input; the zeroed buffer supplies the
             // rest. With 7 input bytes and a count of 30, two characters come from the input and
             // 28 are zero.
             if (in.size() > 5) std::memcpy(chars, in.data() + 5, std::min<size_t>(in.size() - 5, 40));
             plk_sStringTo(&text, chars, count);
             plk_sZ(&text, f, count % 12);
             plk_sFormat(&text, f, count % 12);
         },
         [](fuzz::SeedSink& s) { s.Add("one", std::string("\x80\x00\x00\x00\x05" "ABCDE", 10)); }},
        {"rvzframe",
         // The first byte picks the command the reply answers.
         [](Input in) {
             static const uint8_t kCommands[] = {rvzframe::kReadVersion, rvzframe::kReadStatus,
                                                 rvzframe::kReadMeasure, rvzframe::kReadSlot};
             // subspan(1) below needs at least one byte, the one that picks the command.
             if (in.empty()) return;
             const uint8_t command = kCommands[in[0] % 4];
             std::vector<uint8_t> data = {0xAB};
             if (rvzframe::DecodeReply(in.subspan(1), command, data) != rvzframe::Status::Ok) return;
             fuzz::Check(data.size() <= rvzframe::kReplyRoom, "reply data past the reply's room");
             rvzframe::Measurement m;
             m.values.fill(7.0f);
             const auto before = m.values;
             // Tried on the data of any accepted reply, not just a measurement, so data of the
             // wrong length or kind reaches this decoder too.
             if (rvzframe::DecodeMeasurement(data, m) != rvzframe::Status::Ok)
                 fuzz::Check(std::memcmp(m.values.data(), before.data(), sizeof before) == 0,
                             "a refused measurement changed the output");
             // The fixed-size span needs this many bytes to exist. Longer data is allowed, and
             // only its first kParameterBytes are decoded.
             if (data.size() >= rvzframe::kParameterBytes) {
                 // A block decoded, encoded and decoded again encodes the same.
                 const auto p = rvzframe::DecodeParameterBlock(
                     std::span<const uint8_t, rvzframe::kParameterBytes>(data.data(), rvzframe::kParameterBytes));
                 // The first encoding may differ from the received bytes, so it serves as the
                 // reference for the second.
                 const auto once = rvzframe::EncodeParameterBlock(p);
                 const auto twice = rvzframe::EncodeParameterBlock(rvzframe::DecodeParameterBlock(once));
                 fuzz::Check(once == twice, "a parameter block does not encode back to itself");
             }
         },
         [](fuzz::SeedSink& s) {
             for (uint8_t k = 0; k < 4; ++k) {
                 // Must keep the order of the reader's own table, because k is stored as the
                 // seed's first byte and selects the command there.
                 static const uint8_t kCommands[] = {rvzframe::kReadVersion, rvzframe::kReadStatus,
                                                     rvzframe::kReadMeasure, rvzframe::kReadSlot};
                 // Body length by command: four bytes for each measured value, a whole parameter
                 // block for the slot, and four bytes for version and status.
                 const size_t n = k == 2 ? 4 * rvzframe::kMeasureValues : k == 3 ? rvzframe::kParameterBytes : 4;
                 std::vector<uint8_t> body(n, 0x11);
                 fuzz::Bytes seed = {k};
                 const auto frame = rvzframe::EncodeRequest(kCommands[k], body);
                 seed.insert(seed.end(), frame.begin(), frame.end());
                 s.Add("reply" + std::to_string(k), seed);
             }
         }},
        {"bt2401",
         [](Input in) {
             // Seven values, as many as the numbers in the seed line, whose second item is the
             // letter N.
             float v[7];
             for (float& f : v) f = 5.0f;
             if (bt2401::DecodeReading(in, v) != bt2401::Status::Ok)
                 for (float f : v) fuzz::Check(f == 5.0f, "a refused ballast reading changed the values");
         },
         [](fuzz::SeedSink& s) { s.Add("reading", std::string("0.98 N 220 110.5 0.350 38.50 1.00 0.950")); }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
