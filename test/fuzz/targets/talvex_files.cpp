// Talvex's ballast files: "limit.set" (the ranges the ballast may be set to),
// "btsta.dat" (lamp types with their rated entries) and "GBsta.dat" (the lamp
// data rows). A refused file leaves the tables as they were; an accepted one
// stays inside the tables' bounds.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "talvex/LampSupply.h"

namespace {

using fuzz::Input;
using talvex::CLampSupply;

// The tables as bytes, floats by their bits, so that two states compare exactly.
std::string Tables(const CLampSupply& s) {
    std::string out;
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    put(&s.m_fL, sizeof s.m_fL);
    for (const auto& t : s.m_types) {
        out += t.name;
        out.push_back('\0');
        for (const auto& e : t.entries) put(&e, sizeof e);
        out.push_back('\n');
    }
    for (const auto& r : s.m_gbRows) put(&r, sizeof r);
    return out;
}

const char kGoodBt[] =
    "Power(W)  Current(A)   Us(V)\r\nLimit:0.1\r\nTYPE Number:2\r\nT8\r\nNum:2\r\n36 0.43 103\r\n"
    "18 0.37 59\r\nT5\r\nNum:1\r\n28 0.17 167\r\n";
const char kGoodGb[] = "Power(W) Us(V) I(A) R\r\nNum:2\r\n36 103 0.43 239\r\n18 59 0.37 159\r\n";
const char kGoodLimits[] = "VOL    RANGE(V):0 600\r\nFREQ   RANGE(kHz):20 30\r\nCURR   RANGE(mA):0 450\r\n";

// A supply whose tables hold the good files, reading from the scratch folder.
void Prepared(CLampSupply& s) {
    s.m_strDir = fuzz::ScratchDir();
    fuzz::WriteScratch("btsta.dat", std::string_view(kGoodBt));
    fuzz::WriteScratch("GBsta.dat", std::string_view(kGoodGb));
    fuzz::Check(s.ReadBTsta() == 1 && s.ReadGBsta() == 1, "the good ballast tables are refused");
}

void RunLimits(Input in) {
    CLampSupply s;
    fuzz::WriteScratch("limit.set", in);
    if (s.ReadLimitSet(fuzz::ScratchDir()) != 1) {
        fuzz::Check(s.m_fVolMin == 0 && s.m_fVolMax == 600 && s.m_fFreqMin == 20 && s.m_fFreqMax == 30 &&
                        s.m_fCurrMin == 0 && s.m_fCurrMax == 600,
                    "a refused limit.set left other limits than the defaults");
        return;
    }
    fuzz::Check(s.m_fVolMin <= s.m_fVolMax && s.m_fFreqMin <= s.m_fFreqMax && s.m_fCurrMin <= s.m_fCurrMax,
                "an accepted limit.set holds a range whose ends are reversed");
}

// Reads the input as `file` into a supply that holds the good tables: a
// refused file leaves them as they were, an accepted one passes `bounded`.
void RunTableFile(const char* file, int (CLampSupply::*read)(), Input in, void (*bounded)(const CLampSupply&)) {
    CLampSupply s;
    Prepared(s);
    const std::string before = Tables(s);
    fuzz::WriteScratch(file, in);
    if ((s.*read)() != 1) {
        fuzz::Check(Tables(s) == before, "a refused ballast table changed the tables");
        return;
    }
    bounded(s);
}

void RunBtsta(Input in) {
    RunTableFile("btsta.dat", &CLampSupply::ReadBTsta, in, [](const CLampSupply& s) {
        fuzz::Check(s.m_types.size() <= size_t(CLampSupply::kMaxTypes), "more lamp types than the table holds");
        for (const auto& t : s.m_types) {
            fuzz::Check(t.entries.size() <= size_t(CLampSupply::kMaxEntries), "more entries than a type holds");
            fuzz::Check(t.name.size() <= 3 * CLampSupply::kMaxLampName, "a lamp name past its bound");
        }
    });
}

void RunGbsta(Input in) {
    RunTableFile("GBsta.dat", &CLampSupply::ReadGBsta, in, [](const CLampSupply& s) {
        fuzz::Check(s.m_gbRows.size() <= size_t(CLampSupply::kMaxDataRows), "more data rows than the table holds");
    });
}

std::vector<fuzz::Reader> Table() {
    return {
        {"limits", RunLimits,
         [](fuzz::SeedSink& s) {
             s.Add("good", std::string_view(kGoodLimits));
             s.Add("reversed", std::string_view("VOL    RANGE(V):0 600\nFREQ   RANGE(kHz):30 20\n"));
         }},
        {"btsta", RunBtsta,
         [](fuzz::SeedSink& s) {
             s.Add("good", std::string_view(kGoodBt));
             s.Add("short", std::string_view("Power(W)  Current(A)   Us(V)\nLimit:0.1\nTYPE Number:2\nT8\nNum:3\n36 0.43 103\n"));
         }},
        {"gbsta", RunGbsta, [](fuzz::SeedSink& s) { s.Add("good", std::string_view(kGoodGb)); }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
