// The parameter tree's lines against golden dumps in both languages, at the
// boundaries of its number formats: colour temperature, radiant flux in W or
// mW, the intensity's measuring condition, efficacy without power, the UV
// lines, the ambient temperature and the editions that show it.
//
// ORVA_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AppGlobals.h"
#include "ParamTreeText.h"
#include "run_fixture.h"

namespace {

// Builds the parameter tree for a table of cases and compares the joined text with a stored file
// for each language. Every case pairs a context with a function that alters a fresh base record,
// so cases do not influence each other. Dump puts a "== " line before each case, and the
// comparison uses these lines to name the case in which a difference lies. Adding, renaming or
// reordering cases changes the text and calls for new golden files.
struct TreeCase {
    const char* name;
    ParamTreeContext context;
    void (*change)(CSpecData&);
};

// Completes the first made-up result with values the cases do not set themselves, so that their
// lines have something to show.
CSpecData Base() {
    CSpecData d = MakeResult(0);
    d.m_fdC = 0.0012f;
    d.m_fPur = 12.34f;
    d.m_fRedRatio = 10.0f;
    d.m_fGreenRatio = 70.0f;
    d.m_fBlueRatio = 20.0f;
    // The values run from 70 to 84, all different, so an exchanged index changes the dump.
    for (int k = 0; k < 15; ++k) d.m_fRi[k] = 70.0f + float(k);
    d.m_strFilter = "ND10";
    d.m_strAngle = "1.5";
    d.m_fEnvT = 25.0f;
    return d;
}

// Limits are tested from both sides: Tc at 999.9, 1000 and 1000.1 K, the distance at 0.316 and
// 0.317 m, the start at 300 and 299 nm. The lambdas capture nothing, which lets them convert to
// the plain function pointer.
const TreeCase kCases[] = {
    {"flux, Tc 999.9 K, 0.5 W, CRI", {0, 1, 0, 3, 0}, [](CSpecData& d) {
         d.m_fCCT = 999.9f;
         d.m_fRad = 0.5f;
     }},
    {"Tc exactly 1000 K", {0, 0, 0, 0, 0}, [](CSpecData& d) { d.m_fCCT = 1000.0f; }},
    {"Tc 1000.1 K, 1.5 W", {0, 0, 0, 0, 0}, [](CSpecData& d) {
         d.m_fCCT = 1000.1f;
         d.m_fRad = 1.5f;
     }},
    {"Tc 100000 K, P 0", {0, 0, 0, 0, 0}, [](CSpecData& d) {
         d.m_fCCT = 100000.0f;
         // Zero power tests the efficacy line, where a division would have no result.
         d.m_fP = 0;
     }},
    {"intensity at 0.316 m", {1, 0, 0, 0, 0}, [](CSpecData& d) { d.m_fDistance = 0.316f; }},
    {"intensity at 0.317 m, 2 W/sr", {1, 0, 0, 0, 0}, [](CSpecData& d) {
         d.m_fDistance = 0.317f;
         d.m_fRad = 2.0f;
     }},
    {"intensity at 0.1 m", {1, 0, 0, 0, 0}, [](CSpecData& d) { d.m_fDistance = 0.1f; }},
    {"illuminance", {6, 0, 0, 0, 0}, [](CSpecData&) {}},
    {"luminance", {2, 0, 0, 0, 0}, [](CSpecData&) {}},
    {"start 300 nm, edition 2", {0, 0, 0, 2, 0}, [](CSpecData& d) { d.m_fSpect1 = 300.0f; }},
    {"start 299 nm, 101 deg, typical mode, trigger out, fixture", {0, 0, 0, 3, 1}, [](CSpecData& d) {
         d.m_fSpect1 = 299.0f;
         d.m_fUVA = 0.012345f;
         d.m_fEnvT = 101.0f;
         d.m_iMode = 2;
         d.m_strMuster = "Patt1";
         d.m_bTrig = 1;
         d.m_iTrigMode = 1;
         d.m_fLEDT = 45.125f;
         d.m_iBin = 1;
         d.m_bCoolOn = 0;
     }},
    {"phosphor columns without their values", {0, 0, 1, 0, 0}, [](CSpecData& d) { d.m_fSpect1 = 400.0f; }},
    {"relative mode, no electrical values", {0, 0, 0, 0, 0}, [](CSpecData& d) {
         d.m_iLamp = 1;
         d.m_bElecValid = 0;
     }},
    {"no valid colour", {0, 0, 0, 0, 0}, [](CSpecData& d) {
         d.m_bColorValid = 0;
         d.m_bPhValid = 0;
     }},
    {"no spectrum", {0, 0, 0, 0, 0}, [](CSpecData& d) { d.m_bSpecValid = 0; }},
};

std::string Dump() {
    std::string out;
    for (const TreeCase& c : kCases) {
        CSpecData d = Base();
        c.change(d);
        out.append("== ").append(c.name).append("\n");
        out.append(DumpParamTree(BuildParamTree(d, c.context)));
    }
    return out;
}

TEST(ParamTreeText, MatchesTheGoldenDumpsInBothLanguages) {
    for (int english : {1, 0}) {
        // Must come before Dump, which builds the texts in the language set at that moment.
        g_bEnglish = english;
        const std::string file = std::string(RUNDOC_GOLDEN_DIR) + (english ? "param_tree_en.txt" : "param_tree_zh.txt");
        const std::string dump = Dump();
        // The temporary stream is closed at the end of this statement, so the comparison below
        // reads the new file and passes. Check the difference in the golden files by eye after an
        // update.
        if (std::getenv("ORVA_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << dump;
        std::ifstream in(file, std::ios::binary);
        std::stringstream golden;
        golden << in.rdbuf();
        // The first line that differs, with the case it belongs to.
        std::istringstream got(dump), want(golden.str());
        std::string a, b, currentCase;
        // Runs over the golden lines. A dump that ends early shows up as "<end>", and the first
        // difference stops the test because the lines after it may merely be shifted.
        for (int line = 1; std::getline(want, b); ++line) {
            if (b.rfind("== ", 0) == 0) currentCase = b;
            if (!std::getline(got, a)) a = "<end>";
            ASSERT_EQ(a, b) << file << ":" << line << " in " << currentCase;
        }
        // Catches a dump longer than the golden text. A golden file that cannot be opened reads as
        // empty and is reported here too.
        EXPECT_FALSE(std::getline(got, a)) << file << ": more lines than the golden dump: " << a;
    }
    g_bEnglish = 1;
}

}  // namespace
