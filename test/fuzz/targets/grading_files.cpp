// The grading tables of Orvalux: level tables (".sta"), parameter class sets
// (".NCL"), white zone sets (".WCL") and the report options ("op.dat").
#include "ArchiveFuzz.h"
#include "LevelTable.h"
#include "NewLEDClass.h"
#include "OptionData.h"
#include "WhiteZoneSet.h"

namespace {

// Registers four archive formats, each with a check that runs on the fuzz input and a seeder that
// supplies valid starting files. Three of them use CheckSerialize directly, while the class set
// spells out how it is created, read and written. Seeds come from shipped data files, from small
// objects filled in here and written through the archive code, or from both.
std::vector<fuzz::Reader> Table() {
    return {
        {"level",
         [](fuzz::Input in) { fuzz::CheckSerialize<CLevelTable>(in); },
         [](fuzz::SeedSink& s) {
             s.AddSourceFile("data/Class/LED_LEVEL_1.sta");
             CLevelTable t;
             t.AppendLimit(3);
             t.AppendLimit(15);
             t.m_arLimit[1].m_nCount = 3;
             fuzz::AddArchiveSeed(s, "written", t);
         }},
        {"ncl",
         [](fuzz::Input in) {
             // The reader hands back the result of Serialize, so a refused archive is reported to
             // CheckArchiveReader, which also gets a factory for fresh objects and a writer.
             fuzz::CheckArchiveReader(
                 in, [] { return std::make_unique<CNewLEDClass>(); },
                 [](CNewLEDClass& c, platform::ArchiveReader& ar) { return c.Serialize(ar); },
                 [](const CNewLEDClass& c) { return fuzz::WriteArchive(c); });
         },
         [](fuzz::SeedSink& s) {
             s.AddSourceFile("data/Class/New.NCL");
             CNewLEDClass c;
             c.m_arChannel = {22, 3};
             c.m_arClass.push_back(c.MakeNewClass());
             c.m_arClass.push_back(c.MakeNewClass());
             fuzz::AddArchiveSeed(s, "written", c);
         }},
        {"wcl",
         [](fuzz::Input in) { fuzz::CheckSerialize<CWhiteZoneSet>(in); },
         [](fuzz::SeedSink& s) {
             s.AddSourceFile("data/Class/White_ANSI.WCL");
             CWhiteZoneSet w;
             CWhiteZone z;
             // Two characters but six bytes in UTF-8, so the seed holds a name whose byte length
             // differs from its character count.
             z.m_strName = "区域";
             // The two coordinate lists have equal length, three values in each; keep them so when
             // adding a point.
             z.m_arX = {0.3f, 0.32f, 0.31f};
             z.m_arY = {0.3f, 0.31f, 0.33f};
             w.m_arZone.push_back(z);
             fuzz::AddArchiveSeed(s, "written", w);
         }},
        {"op",
         [](fuzz::Input in) { fuzz::CheckSerialize<COptionData>(in); },
         [](fuzz::SeedSink& s) { fuzz::AddArchiveSeed(s, "default", COptionData()); }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
