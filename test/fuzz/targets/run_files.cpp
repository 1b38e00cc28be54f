// The run file (".orva": the list of results with its options and grading
// tables) and the single-result ".les" file.
#include <memory>

#include "ArchiveFuzz.h"
#include "RunFile.h"
#include "SpecDataList.h"
#include "sample_grading.h"

namespace {

// Checks the run file and the single-result file by reading fuzz input as an archive and writing
// back what was accepted. Sample builds a repeatable result from an index and a spectrum length,
// and the seeders use it for a list of two results and for a short and a long single result. The
// list goes straight through CheckSerialize, while a single result takes a detour through a
// scratch file and LoadLesFile.
CSpecData Sample(int i, size_t points) {
    CSpecData d;
    d.Reset();
    d.m_bElecValid = d.m_bPhValid = d.m_bSpecValid = 1;
    d.m_fU = 220.0f + float(i);
    d.m_fPh = 100.0f * float(i + 1);
    d.m_fx = 0.31f + 0.01f * float(i);
    d.m_fy = 0.33f;
    // The points span 400 in total: 41 points are 10 apart, 5 are 100 apart. The test also keeps
    // one point from dividing by zero and none from wrapping the unsigned subtraction.
    d.m_fInterval = points > 1 ? 400.0f / float(points - 1) : 1.0f;
    d.m_arSpectrum.resize(points);
    // Values repeat within 0 to 0.99; for i = 1 and k = 20, 141 % 100 gives 0.41.
    for (size_t k = 0; k < points; ++k) d.m_arSpectrum[k] = float((k * 7 + size_t(i)) % 100) / 100.0f;
    d.m_strModel = "型号-" + std::to_string(i);
    d.m_strRemark = std::string(300, 'r');  // past the one-byte length prefix
    d.m_fRi[3] = 55.5f;
    return d;
}

std::vector<fuzz::Reader> Table() {
    return {
        {"orva",
         [](fuzz::Input in) { fuzz::CheckSerialize<CSpecDataList>(in); },
         [](fuzz::SeedSink& s) {
             CSpecDataList empty;
             fuzz::AddArchiveSeed(s, "empty", empty);
             CSpecDataList list;
             FillGrading(list);
             for (int i = 0; i < 2; ++i) list.Add(Sample(i, 41));
             fuzz::AddArchiveSeed(s, "two", list);
         }},
        {"les",
         [](fuzz::Input in) {
             // Through the file, as the program opens one.
             fuzz::CheckArchiveReader(
                 in, [] { return std::make_unique<CSpecData>(); },
                 [](CSpecData& d, platform::ArchiveReader& ar) {
                     // LoadLesFile takes a path, so all the bytes left in the archive are copied
                     // out and written to a file first.
                     std::vector<uint8_t> data(ar.Remaining());
                     ar.ReadBytes(data.data(), data.size());
                     return LoadLesFile(fuzz::WriteScratch("one.les", fuzz::Input(data)), d) == 1;
                 },
                 [](const CSpecData& d) { return fuzz::WriteArchive(d); });
         },
         [](fuzz::SeedSink& s) {
             fuzz::AddArchiveSeed(s, "short", Sample(0, 5));
             fuzz::AddArchiveSeed(s, "full", Sample(1, 401));
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
