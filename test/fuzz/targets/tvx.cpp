// Talvex's test document (".tvx", versions 0 to 2).
#include "ArchiveFuzz.h"
#include "talvex/LMDoc.h"

namespace {

std::vector<fuzz::Reader> Table() {
    return {
        {"tvx",
         [](fuzz::Input in) { fuzz::CheckSerialize<talvex::CLMDoc>(in); },
         [](fuzz::SeedSink& s) {
             // The first two seeds are stored documents. The third is serialized on the spot from
             // a document whose model name is non-ASCII, so mutations start from multi-byte text
             // too.
             s.AddSourceFile("test/fixtures/talvex/v0.tvx");
             s.AddSourceFile("test/fixtures/talvex/v1.tvx");
             talvex::CLMDoc d;
             d.m_strModel = "型号";
             fuzz::AddArchiveSeed(s, "written", d);
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
