// FormatTool's reader of the ".ZELB" result files of another family of
// instruments. A refused file leaves the record as it was.
#include <cstring>

#include "FuzzSupport.h"
#include "formattool/ZelbResult.h"
#include "platform/archive.h"

namespace {

// Flattens the record to bytes so that two states compare by their bits. Comparing floats with ==
// would call a record holding NaN different from itself.
std::string State(const CZelbResult& r) {
    std::string s;
    auto raw = [&s](const auto& v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); };
    raw(r.m_iVersion), raw(r.m_iKind), raw(r.m_fStep), raw(r.m_fStart), raw(r.m_fEnd);
    s.append(reinterpret_cast<const char*>(r.m_arSpectrum.data()), r.m_arSpectrum.size() * sizeof(float));
    for (float v : {r.m_fx, r.m_fy, r.m_fu, r.m_fv, r.m_fTc, r.m_fDom, r.m_fPur, r.m_fPeak, r.m_fHW, r.m_fRed,
                    r.m_fRa, r.m_fPh, r.m_fEta, r.m_fU, r.m_fI, r.m_fP, r.m_fPF, r.m_fSphereTemp, r.m_fRad, r.m_fScale,
                    r.m_fduv})
        raw(v);
    raw(r.m_fRi);
    raw(r.m_iLampNumber);
    // The zero byte keeps the two strings apart: without it, "ab" with "c" and "a" with "bc" would
    // give the same state.
    s += r.m_strLampType + '\0' + r.m_strDate;
    return s;
}

std::vector<fuzz::Reader> Table() {
    return {
        {"zelb",
         [](fuzz::Input in) {
             CZelbResult r;
             const std::string before = State(r);
             platform::ArchiveReader ar(fuzz::ToBytes(in));
             // Only a refusal is compared with the state taken beforehand; for an accepted file,
             // the reader merely has to get through the input.
             if (r.Serialize(ar) != ZelbStatus::Ok)
                 fuzz::Check(State(r) == before, "a refused file changed the record");
         },
         [](fuzz::SeedSink& s) {
             // The newest layout's opening: its tag and a result of kind 1.
             for (int v : {0, CZelbResult::kVersionCount - 1}) {
                 platform::ArchiveWriter ar;
                 ar.WriteString(CZelbResult::kVersionTags[v]);
                 ar.WriteInt32(1);
                 // The floats are step 1, start 380 and end 780, which calls for (780 - 380) / 1 +
                 // 1 = 401 spectrum values. The first and the last version tag both get this same
                 // body.
                 for (int i = 0; i < 3; ++i) ar.WriteFloat(i == 0 ? 1.0f : i == 1 ? 380.0f : 780.0f);
                 for (int i = 0; i < 401; ++i) ar.WriteFloat(float(i % 50));
                 for (int i = 0; i < 60; ++i) ar.WriteFloat(0.5f);
                 s.Add(CZelbResult::kVersionTags[v], ar.Data());
             }
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
