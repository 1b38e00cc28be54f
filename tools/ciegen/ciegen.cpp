// ciegen: writes the colour calculator's table files from the published CIE tables.
//
//   ciegen <folder of the CIE CSV tables> <output folder>
//
// Output (both in the output folder, each written through a temporary file):
//   Calc_color.xyz  11300 bytes of little-endian floats:
//                   x̄ ȳ z̄ at 380..780 nm by 5 nm (81 rows),
//                   wavelength S0 S1 S2 at 380..780 nm by 10 nm (41 rows),
//                   test-colour samples 1..15 at 380..780 nm by 5 nm (81 rows of 15),
//                   x̄ ȳ z̄ at 380..780 nm by 1 nm (401 rows);
//   xy001.ex        40001 lines "wavelength x y", the spectral locus at 380..780 nm by
//                   0.01 nm, interpolated linearly between the 1 nm functions.
//
// Every table must be complete: a missing row, a short row or a text that is not a
// number stops the generator with a message and exit code 1, and nothing is written.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/atomicfile.h"

namespace {

struct Table {
    int columns = 0;                            // value columns after the wavelength
    std::map<int, std::vector<double>> rows;    // by whole nanometre
};

std::string g_error;

bool Fail(const std::string& what) {
    if (g_error.empty()) g_error = what;
    return false;
}

bool ParseNumber(const char* b, const char* e, double& v) {
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
    if (b == e) return false;
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, v);  // locale-independent
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// Reads a CSV table with one header line; every row must hold the wavelength and
// exactly `columns` values.
bool ReadCsv(const std::string& path, int columns, Table& t) {
    std::string text;
    if (!platform::ReadWholeFile(path, text)) return Fail("cannot read " + path);
    t.columns = columns;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1 || line.empty()) continue;  // header, blank line
        std::vector<double> values;
        const char* p = line.data();
        const char* e = p + line.size();
        while (true) {
            const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(e - p)));
            const char* fe = comma ? comma : e;
            double v;
            if (!ParseNumber(p, fe, v))
                return Fail(path + ":" + std::to_string(lineNo) + ": not a number");
            values.push_back(v);
            if (!comma) break;
            p = comma + 1;
        }
        if (int(values.size()) != columns + 1)
            return Fail(path + ":" + std::to_string(lineNo) + ": expected " + std::to_string(columns + 1) +
                        " columns");
        double wl = values[0];
        if (wl != std::floor(wl) || wl < 0 || wl > 10000)
            return Fail(path + ":" + std::to_string(lineNo) + ": wavelength is not a whole nanometre");
        values.erase(values.begin());
        t.rows[int(wl)] = std::move(values);
    }
    return true;
}

const std::vector<double>* Row(const Table& t, int nm, const std::string& name) {
    auto it = t.rows.find(nm);
    if (it == t.rows.end()) {
        Fail(name + ": no row at " + std::to_string(nm) + " nm");
        return nullptr;
    }
    return &it->second;
}

void PutFloat(std::string& out, double v) {
    float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back(char((bits >> (8 * i)) & 0xFF));
}

void PutFixed(std::string& out, double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: ciegen <CIE table folder> <output folder>\n"
        "Writes Tristim's tables Calc_color.xyz and xy001.ex into the output folder\n"
        "(the program directory) from the published CIE tables of the table folder.\n";
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string in = argv[1];
    std::string out = argv[2];
    if (!in.empty() && in.back() != '/') in += '/';
    if (!out.empty() && out.back() != '/') out += '/';

    Table cmf, day, tcs, tcs15;
    bool ok = ReadCsv(in + "cie1931_2deg_cmf_1nm.csv", 3, cmf) &&
              ReadCsv(in + "cie_daylight_components_s0_s1_s2.csv", 3, day) &&
              ReadCsv(in + "cie13_3_test_colour_samples_1_14_5nm.csv", 14, tcs) &&
              ReadCsv(in + "tcs15_5nm_two_decimals.csv", 1, tcs15);

    std::string xyz;
    xyz.reserve(11300);
    // 5 nm colour-matching functions: the 1 nm table at every fifth nanometre.
    for (int nm = 380; ok && nm <= 780; nm += 5) {
        const auto* r = Row(cmf, nm, "colour-matching functions");
        if (!r) { ok = false; break; }
        for (double v : *r) PutFloat(xyz, v);
    }
    for (int nm = 380; ok && nm <= 780; nm += 10) {
        const auto* r = Row(day, nm, "daylight components");
        if (!r) { ok = false; break; }
        PutFloat(xyz, nm);
        for (double v : *r) PutFloat(xyz, v);
    }
    for (int nm = 380; ok && nm <= 780; nm += 5) {
        const auto* r = Row(tcs, nm, "test-colour samples 1-14");
        const auto* r15 = r ? Row(tcs15, nm, "test-colour sample 15") : nullptr;
        if (!r || !r15) { ok = false; break; }
        for (double v : *r) PutFloat(xyz, v);
        PutFloat(xyz, (*r15)[0]);
    }
    std::vector<double> x1(401), y1(401), z1(401);
    for (int k = 0; ok && k <= 400; ++k) {
        const auto* r = Row(cmf, 380 + k, "colour-matching functions");
        if (!r) { ok = false; break; }
        x1[k] = (*r)[0];
        y1[k] = (*r)[1];
        z1[k] = (*r)[2];
        for (double v : *r) PutFloat(xyz, v);
    }
    if (ok && xyz.size() != 11300) ok = Fail("internal: Calc_color.xyz has " + std::to_string(xyz.size()) + " bytes");

    std::string locus;
    if (ok) {
        locus.reserve(40001 * 26);
        for (int i = 0; i <= 40000; ++i) {
            int k = i / 100;
            double f = (i % 100) / 100.0;
            int k1 = k < 400 ? k + 1 : k;
            double X = x1[k] + f * (x1[k1] - x1[k]);
            double Y = y1[k] + f * (y1[k1] - y1[k]);
            double Z = z1[k] + f * (z1[k1] - z1[k]);
            double sum = X + Y + Z;
            if (!(sum > 0)) {
                ok = Fail("colour-matching functions add up to zero at " + std::to_string(380 + k) + " nm");
                break;
            }
            PutFixed(locus, 380.0 + 0.01 * i, 2);
            locus += ' ';
            PutFixed(locus, X / sum, 6);
            locus += ' ';
            PutFixed(locus, Y / sum, 6);
            locus += "\r\n";
        }
    }

    if (ok && !platform::WriteFileAtomic(out + "Calc_color.xyz", xyz)) ok = Fail("cannot write " + out + "Calc_color.xyz");
    if (ok && !platform::WriteFileAtomic(out + "xy001.ex", locus)) ok = Fail("cannot write " + out + "xy001.ex");
    if (!ok) {
        std::fprintf(stderr, "ciegen: %s\n", g_error.c_str());
        return 1;
    }
    std::printf("ciegen: wrote %sCalc_color.xyz and %sxy001.ex\n", out.c_str(), out.c_str());
    return 0;
}
