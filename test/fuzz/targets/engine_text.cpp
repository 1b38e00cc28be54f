// The text files of Orvalux's engine and records: the instrument description,
// calibration, wavelength, stray-light and reference tables, option files and
// colour tables. Each reader runs on a fresh engine in a scratch program
// directory. A reader that refuses its file (returns 0) leaves the engine and
// the globals it fills as they were; where the engine writes the file too, a
// file read and written again reads back to the same file.
#include <cstring>
#include <memory>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "FuzzSupport.h"
#include "OptionFiles.h"
#include "SpecData.h"
#include "SpecEngine.h"
#include "StrayLight.h"
#include "Tristim.h"
#include "WLCorTable.h"
#include "calib/RawFiles.h"
#include "platform/appdir.h"

namespace {

using fuzz::Input;

// What a reader may touch: the engine's own bytes (its fixed tables and
// settings), the contents of its growing tables and the globals of its files.
template <class T>
void Append(std::string& out, const std::vector<T>& v) {
    const size_t n = v.size();
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    if (n) out.append(reinterpret_cast<const char*>(v.data()), n * sizeof(T));
}
void Append(std::string& out, const std::string& s) {
    out += s;
    out.push_back('\0');
}
template <class T>
void AppendRaw(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string EngineState(const CSpecEngine& e) {
    std::string s(reinterpret_cast<const char*>(&e), sizeof e);
    Append(s, e.m_arWLCorPix);
    Append(s, e.m_arWLCorWL);
    Append(s, e.m_arLineWL);
    for (const auto& n : e.m_arLineName) Append(s, n);
    Append(s, e.m_arModePheAD);
    Append(s, e.m_arModePheK);
    Append(s, e.m_arModePheHighAD);
    Append(s, e.m_arModePheHighK);
    Append(s, e.m_arDetectorWL);
    Append(s, e.m_arDetectorK);
    Append(s, e.m_arTimeTest);
    for (const auto& n : e.m_strAngleView) Append(s, n);
    for (const RTReference* r : {&e.m_RefTR, &e.m_RefTRDark, &e.m_RefTT}) {
        Append(s, r->name);
        Append(s, r->signal);
        Append(s, r->value);
    }
    Append(s, e.m_RT.m_Lamp.name);
    Append(s, e.m_RT.m_Lamp.wl);
    Append(s, e.m_RT.m_Lamp.value);
    Append(s, e.m_RrouSta.wl);
    Append(s, e.m_RrouSta.value);
    Append(s, e.m_RrouDark.wl);
    Append(s, e.m_RrouDark.value);
    Append(s, g_fDmat1);
    Append(s, g_fDmat2);
    Append(s, g_fDmatIR);
    AppendRaw(s, g_fWideBand1);
    AppendRaw(s, g_fWideBand2);
    AppendRaw(s, g_fWideBand3);
    AppendRaw(s, g_fRedFilter);
    for (int v : {g_bBW, g_iOkTime, g_iOkNum, g_iFailTime, g_iFailNum, g_bTRDarkLoaded})
        AppendRaw(s, v);
    for (float v : {g_fCalSmallADWL, g_fCalSmallAD, g_fWL1, g_fWL2}) AppendRaw(s, v);
    AppendRaw(s, GetScotopicCount());
    return s;
}

// The globals the readers fill, back to their start values for every input.
void ResetGlobals() {
    g_fDmat1.clear();
    g_fDmat2.clear();
    g_fDmatIR.clear();
    std::memset(g_fWideBand1, 0, sizeof g_fWideBand1);
    std::memset(g_fWideBand2, 0, sizeof g_fWideBand2);
    std::memset(g_fWideBand3, 0, sizeof g_fWideBand3);
    std::memset(g_fRedFilter, 0, sizeof g_fRedFilter);
    g_bBW = 0;
    g_iOkTime = g_iOkNum = g_iFailTime = g_iFailNum = 0;
    g_bTRDarkLoaded = 0;
    g_fWL1 = 380;
    g_fWL2 = 780;
}

using ReadFn = int (*)(CSpecEngine&, const std::string& path);
using WriteFn = int (*)(CSpecEngine&, const std::string& path);

struct EngineFile {
    const char* name;
    const char* file;  // relative to the program directory
    ReadFn read;
    WriteFn write;                  // null when the engine never writes the file
    std::vector<const char*> seeds;  // files of the source tree
    // 0 means refused, the engine as it was. Not for the standard-lamp data:
    // a table of the wrong unit is taken and only told (0), as the
    // calibration that reads it expects.
    bool zeroRefuses = true;
    // The standard-lamp table is read at any step and interpolated onto the
    // 0.1 nm grid; its own file must read again, but the interpolation on a
    // float grid may move a rounded digit each time.
    bool stable = true;
};

const std::string& Dir() { return fuzz::ScratchDir(); }

// A written file with its time stamps ("yyyy-mm-dd hh:mm" at a line's start)
// blanked: two writings a minute apart differ only there.
std::string WithoutStamps(std::string text) {
    static const char kShape[] = "dddd-dd-dd dd:dd";
    const size_t n = sizeof kShape - 1;
    for (size_t at = 0; at + n <= text.size(); at = text.find('\n', at) + 1) {
        bool stamp = true;
        for (size_t i = 0; i < n && stamp; ++i) {
            const char c = text[at + i];
            stamp = kShape[i] == 'd' ? (c >= '0' && c <= '9') : c == kShape[i];
        }
        if (stamp) text.replace(at, n, n, '#');
        if (text.find('\n', at) == std::string::npos) break;
    }
    return text;
}

std::unique_ptr<CSpecEngine> FreshEngine() {
    ResetGlobals();
    auto e = std::make_unique<CSpecEngine>();
    // A small instrument keeps the pixel-square matrices small.
    e->m_nPixNum = 64;
    return e;
}

void RunEngineFile(const EngineFile& f, Input in) {
    g_strAppPath = Dir();
    const std::string path = fuzz::WriteScratch(f.file, in);
    auto e = FreshEngine();
    const std::string before = EngineState(*e);
    if (!f.read(*e, path)) {
        if (f.zeroRefuses) fuzz::Check(EngineState(*e) == before, "a refused file changed the engine");
        return;
    }
    if (!f.write) return;
    // The files are text with the decimals the format gives, so the first
    // writing may round what the input held; from then on the engine's own
    // file reads and writes back to itself.
    std::string previous;
    for (int round = 0; round < 3; ++round) {
        fuzz::RemoveScratch(f.file);
        fuzz::Check(f.write(*e, path) == 1, "an accepted file cannot be written again");
        const std::string written = WithoutStamps(fuzz::ReadFileBytes(path));
        if (round == 2 && f.stable)
            fuzz::Check(written == previous, "the engine's own file read and written again differs");
        previous = written;
        fuzz::Check(f.read(*e, path) == 1, "the engine's own file is refused");
    }
}

void SeedEngineFile(const EngineFile& f, fuzz::SeedSink& sink) {
    for (const char* s : f.seeds) sink.AddSourceFile(s);
    if (!f.write) return;
    g_strAppPath = Dir();
    auto e = FreshEngine();
    const std::string path = fuzz::WriteScratch(f.file, std::string_view());
    if (f.write(*e, path) == 1) sink.Add("written", fuzz::ReadFileBytes(path));
}

#define READ(call) [](CSpecEngine & e, const std::string& p) -> int { return call; }

const std::vector<EngineFile>& EngineFiles() {
    static const std::vector<EngineFile> files = {
        {"set", "cal/set.dat", READ(e.ReadSetDat(p)), READ(e.WriteSetDat(p)),
         {"data/cal/set.dat", "test/orvalux/engine/engfiles/golden_set.dat"}},
        {"fluxk", "Cal/FluxK.dat", READ(e.ReadGainCal(p)), READ((void(p), e.WriteGainCal())), {"data/cal/FluxK.dat"}},
        {"flux", "cal/Flux.cal", READ(e.ReadFluxCal(p)), READ(e.WriteFluxCal(p)), {"data/cal/Flux.cal"}},
        {"pho", "cal/Pho.cal", READ(e.ReadPhoCal(p)), READ(e.WritePhoCal(p)), {"data/cal/Pho.cal"}},
        {"tmp", "Cal/TMP.dat", READ((void(p), e.ReadTmpCal(Dir()))), nullptr, {"data/cal/TMP.dat"}},
        {"modephe", "Cal/ModePhe.dat", READ((void(p), e.ReadModePhe(Dir()))), nullptr, {}},
        {"modephehigh", "Cal/ModePhe_high.dat", READ((void(p), e.ReadModePheHigh(Dir()))), nullptr, {}},
        {"detectork", "Cal/DetctorK.dat", READ((void(p), e.ReadDetectorK(Dir()))), nullptr, {}},
        {"angleview", "CAL/AngleView.dat", READ(e.ReadAngleView(p)), READ(e.WriteAngleView(p)), {}},
        {"mutitime", "MutiTime.dat", READ(e.ReadTimeTest(p)), READ(e.WriteTimeTest(p)), {}},
        {"badpixels", "Cal/badp.dat", READ(e.ReadBadPixels(p)), nullptr, {}},
        {"wavecor", "Cal/wavecor.dat", READ(e.ReadWlCorr(p)), READ(e.WriteWlCorr(p)),
         {"data/cal/wavecor.dat", "data/cal/wavecor_0.dat"}},
        {"wlcortable", "Cal/C2_wavecor_0.dat", READ(e.ReadWLCorTable(p)), nullptr, {}},
        {"wl", "WL.dat", READ(e.LoadStdLines(p)), nullptr, {"data/WL.dat"}},
        {"color", "CAL/Color.dat", READ(e.ReadColorDat(p)), nullptr, {"data/cal/Color.dat"}},
        {"stdlamp", "cal/Li_Stad_FULL2.cal", READ(e.ReadStdLampFile(p)), READ(e.WriteStdLampFile(p)),
         {"data/cal/Li_Stad_FULL2.cal", "data/cal/Li_I_Stad_FULL2.cal"}, true, false},
        {"uvcal", "cal/Li_Stad_FULL_U.cal", READ(e.ReadUVCal(p)), READ(e.WriteUVCal(p)), {}},
        {"attk", "CAL/Att_K.dat", READ((void(p), e.ReadAttK())), nullptr, {}},
        {"lampdata0", "lamp.dat", READ(e.ReadStdLampData(p, 0)), nullptr, {}, false},
        {"lampdata1", "lamp.dat", READ(e.ReadStdLampData(p, 1)), nullptr, {}, false},
        {"dmat1", "Cal/Dmat1.dat", READ((void(p), e.ReadDmat1())), nullptr, {}},
        {"dmat2", "Cal/Dmat2.dat", READ((void(p), e.ReadDmat2())), nullptr, {}},
        {"dmatir", "Cal/DmatIR.dat", READ((void(p), e.ReadDmatIR())), nullptr, {}},
        {"wideband", "Cal/WideBandTest.dat", READ((void(p), e.ReadWideBandTest())), nullptr, {}},
        {"redfilter", "Cal/RedFilter.dat", READ((void(p), e.ReadRedFilter())), nullptr, {}},
        {"crro", "CAL/Crro.pas", READ(e.ReadCorrectOption(p)), nullptr, {}},
        {"trref", "Ref/TR.ref", READ(e.ReadTRRef(p)), READ(e.WriteTRRef(p)), {}},
        {"trdarkref", "Ref/TRDark.ref", READ(e.ReadTRDarkRef(p)), READ(e.WriteTRDarkRef(p)), {}},
        {"ttref", "Ref/TT.ref", READ(e.ReadTTRef(p)), READ(e.WriteTTRef(p)), {}},
        {"lampfile", "Ref/lamp.dat", READ(e.ReadLampFile(p)), nullptr, {}},
        {"tou", "Ref/Trou.dat", READ(e.ReadTou(p)), nullptr, {}},
        {"rrousta", "Ref/RrouSta.dat", READ(e.ReadRrouSta(p)), nullptr, {}},
        {"rroudark", "Ref/RrouDark.dat", READ(e.ReadRrouDark(p)), nullptr, {}},
        {"trigtime", "Cal/TrigTime.dat", READ((void(e), ReadTrigTime(p))), nullptr, {}},
        {"scotopic", "v_2.dat", READ((void(e), LoadScotopicTable(p))), nullptr, {}},
        {"wlctable", "t.WLC",
         READ((void(e), [&] {
             CWLCorTable t;
             return t.ReadFile(p);
         }())),
         nullptr, {}},
    };
    return files;
}

#undef READ

// Readers of several files or of objects other than the engine.
void RunOptionFiles(Input in) {
    // "Orvalux.pas", "Cal\Ra.cal" and "mod.dat" set switches; nothing is refused.
    auto parts = fuzz::SplitParts(in, 3);
    fuzz::WriteScratch("Orvalux.pas", parts[0]);
    fuzz::WriteScratch("Cal/Ra.cal", parts[1]);
    fuzz::WriteScratch("mod.dat", parts[2]);
    auto e = FreshEngine();
    ReadOptionFiles(Dir(), *e);
}

std::string SdcmState(const CColorStandard& c) {
    std::string s;
    for (const auto& el : c.m_arSdcm) {
        Append(s, el.m_strName);
        for (float v : {el.m_fx, el.m_fy, el.m_fxs, el.m_fys, el.m_fg11, el.m_fg12, el.m_fg22}) AppendRaw(s, v);
    }
    return s;
}

void RunSdcm(Input in) {
    fuzz::WriteScratch("sdcm.dat", in);
    auto c = std::make_unique<CColorStandard>();
    const std::string before = SdcmState(*c);
    if (!c->ReadSdcm(Dir())) fuzz::Check(SdcmState(*c) == before, "a refused sdcm.dat changed the ellipses");
}

void RunColorStandard(Input in) {
    auto parts = fuzz::SplitParts(in, 2);
    fuzz::WriteScratch("standard.xyz2", parts[0]);
    fuzz::WriteScratch("Cal/uvstdspec.dat", parts[1]);
    auto c = std::make_unique<CColorStandard>();
    c->Load(Dir());
}

// The service pages' raw spectra: whatever the file holds, the counts come
// back with as many values as lines were asked for.
void RunRawFiles(Input in) {
    const std::string path = fuzz::WriteScratch("raw.xls", in);
    const int lines = in.empty() ? 0 : in[0] % 64 + 1;
    std::vector<float> counts, wl;
    if (calib::ReadRawXls(path, lines, &counts, &wl) != calib::RawRead::NotOpened)
        fuzz::Check(counts.size() == size_t(lines) && wl.size() <= size_t(lines), "raw spectrum of the wrong size");
    int read = -1;
    counts.clear();
    if (calib::ReadRawDat(path, lines, &counts, &read) != calib::RawRead::NotOpened)
        fuzz::Check(counts.size() == size_t(lines) && read >= 0 && read <= lines, "raw data of the wrong size");
}

void RunCallerCodes(Input in) {
    fuzz::WriteScratch("codes.ini", in);
    std::string a = "a", b = "b";
    CC_ReadCallerCodes(Dir(), &a, &b);
}

std::vector<fuzz::Reader> Table() {
    std::vector<fuzz::Reader> t;
    for (const EngineFile& f : EngineFiles())
        t.push_back({f.name, [&f](Input in) { RunEngineFile(f, in); },
                     [&f](fuzz::SeedSink& s) { SeedEngineFile(f, s); }});
    t.push_back({"optionfiles", RunOptionFiles, [](fuzz::SeedSink& s) {
                     s.Add("debug", fuzz::JoinParts({"DEBUG\r\n", "RaShowNeg:1\r\n", "Use_FluxLamp_SelfCal:1\r\n"}));
                 }});
    t.push_back({"sdcm", RunSdcm, [](fuzz::SeedSink& s) { s.AddSourceFile("data/sdcm.dat"); }});
    t.push_back({"colorstandard", RunColorStandard, nullptr});
    t.push_back({"rawfiles", RunRawFiles, [](fuzz::SeedSink& s) {
                     const std::string p = fuzz::ScratchDir() + "seed.xls";
                     if (calib::WriteRawXls(p, {1.5f, 2.5f, 3.5f}, {380.0, 381.0, 382.0}))
                         s.Add("written", fuzz::ReadFileBytes(p));
                 }});
    t.push_back({"callercodes", RunCallerCodes, [](fuzz::SeedSink& s) { s.AddSourceFile("data/codes.ini"); }});
    return t;
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
