// The data files of the colour libraries: the chromaticity correction table
// ("CXY.dat") and the correction sets (".ccd").
#include "ArchiveFuzz.h"
#include "CXYTable.h"
#include "ColorPhCorrect.h"

namespace {

// Each reader pairs a name with a check of one input and a function that makes starting inputs;
// both kinds here go through the archive helpers.
std::vector<fuzz::Reader> Table() {
    return {
        {"cxy",
         [](fuzz::Input in) { fuzz::CheckSerialize<CXYTable>(in); },
         [](fuzz::SeedSink& s) {
             CXYTable t;
             // Archived before the first Add, so this seed holds a table without rows; the same
             // object then grows into the second seed.
             fuzz::AddArchiveSeed(s, "empty", t);
             t.Add("点 1", 0.31f, 0.32f, 0.3127f, 0.329f, 0.01f, 1);
             t.Add("P2", 0.41f, 0.39f, 0.4476f, 0.4074f, 0.02f, 0);
             fuzz::AddArchiveSeed(s, "two", t);
         }},
        {"ccd",
         [](fuzz::Input in) { fuzz::CheckSerialize<CColorPhCorrectListData>(in); },
         [](fuzz::SeedSink& s) {
             CColorPhCorrectListData l;
             fuzz::AddArchiveSeed(s, "empty", l);
             CColorPhCorrectData d;
             d.m_strName = "校正 1";
             d.m_fdx = 0.001f;
             d.m_strPower = "10W";
             l.Add(d);
             // A default record follows the filled one, so the seed has both kinds in one list.
             l.Add(CColorPhCorrectData());
             l.m_iUse = 1;
             l.m_iSelect = 1;
             fuzz::AddArchiveSeed(s, "two", l);
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
