// Builds the colour standards' table files of the program directory from the
// project's copy of the published CIE tables:
//   standard.ren  test-colour samples 1..15, 380..780 nm by 5 nm (81 values
//                 each, sample by sample), then 1125 zero triples
//   standard.xyz  CIE 1931 2-degree colour-matching functions, 380..780 nm by
//                 5 nm (81 triples), then 75 zero triples
//   stad1nm.xyz   the same functions by 1 nm (401 triples)
//   v_2.dat       CIE 1951 scotopic efficiency V'(lambda), 380..780 nm by 1 nm
// Usage: stdgen <data/cie folder> <program directory>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cietable.h"
#include "platform/atomicfile.h"
#include "platform/textfile.h"

using stdgen::CieTable;
using stdgen::ReadCieTable;

namespace {

void PutFloat(std::string& out, double v)
{
    const float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void Save(const std::string& path, const std::string& bytes)
{
    if (!platform::WriteFileAtomic(path, bytes)) throw std::runtime_error("cannot write " + path);
    std::cout << "stdgen: wrote " << path << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage =
        "usage: stdgen <cie table folder> <program directory>\n"
        "Writes the colour standards' tables standard.ren, standard.xyz, stad1nm.xyz\n"
        "and v_2.dat into the program directory from the published CIE tables.\n";
    if (const int exitCode = stdgen::CheckArguments(argc, argv, usage); exitCode >= 0) return exitCode;
    const std::string src = std::string(argv[1]) + "/";
    const std::string dst = std::string(argv[2]) + "/";
    try {
        const CieTable cmf = ReadCieTable(src + "cie1931_2deg_cmf_1nm.csv");
        const CieTable tcs = ReadCieTable(src + "cie13_3_test_colour_samples_1_14_5nm.csv");
        const CieTable tcs15 = ReadCieTable(src + "tcs15_5nm_two_decimals.csv");
        const CieTable scot = ReadCieTable(src + "cie1951_scotopic_vprime_1nm.csv");

        std::string ren;
        for (int k = 0; k < 15; ++k)
            for (int wl = 380; wl <= 780; wl += 5) PutFloat(ren, k < 14 ? tcs.At(wl, static_cast<size_t>(k)) : tcs15.At(wl, 0));
        for (int i = 0; i < 1125 * 3; ++i) PutFloat(ren, 0.0);
        Save(dst + "standard.ren", ren);

        std::string xyz;
        for (int wl = 380; wl <= 780; wl += 5)
            for (size_t c = 0; c < 3; ++c) PutFloat(xyz, cmf.At(wl, c));
        for (int i = 0; i < 75 * 3; ++i) PutFloat(xyz, 0.0);
        Save(dst + "standard.xyz", xyz);

        std::string xyz1;
        for (int wl = 380; wl <= 780; ++wl)
            for (size_t c = 0; c < 3; ++c) PutFloat(xyz1, cmf.At(wl, c));
        Save(dst + "stad1nm.xyz", xyz1);

        platform::TextFileWriter v2(dst + "v_2.dat");
        if (!v2.IsOpen()) throw std::runtime_error("cannot write " + dst + "v_2.dat");
        v2.Printf("NUM:%d\n", 401);
        for (int wl = 380; wl <= 780; ++wl) v2.Printf("%d %.10f\n", wl, scot.At(wl, 0));
        if (!v2.Commit()) throw std::runtime_error("cannot write " + dst + "v_2.dat");
        std::cout << "stdgen: wrote " << dst << "v_2.dat\n";
    } catch (const std::exception& e) {
        std::cerr << "stdgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
