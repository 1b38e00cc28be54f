// Photometric and auxiliary calibration files of the engine: photometer gains,
// flux and luminance factors, temperature points, linearity and detector
// tables, field-angle names, the timed-test list, trigger times, bad pixels.
#include <algorithm>

#include "AppGlobals.h"
#include "EngineText.h"
#include "platform/textfile.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/path.h"

using platform::FormatC;
using platform::ShowMessage2;

namespace {
// The time stamp goes after the last value in the flux and photometric files. Their readers stop
// before it, so it only informs people.
const char* const kDateFormat = "%Y-%m-%d %I:%M";
// Largest count ReadTimeTest accepts, so a damaged file cannot ask for a huge vector.
constexpr int kMaxTimeTest = 100000;
}  // namespace

// A missing file sets neutral defaults (zeros 0, gain ratios 10, correction factor 0) and returns
// 0. With a file present, a field changes only when its line matches, and the result is 1 even if
// some lines did not.
int CSpecEngine::ReadGainCal(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) {
        std::fill(m_fZero, m_fZero + 4, 0.0f);
        m_fK12 = m_fK23 = m_fK34 = 10.0f;
        m_fCorrectAD = 15000.0f;
        m_fCorrectK = 0.0f;
        m_fModeFluxK = m_fModeFluxK2 = 1.0f;
        ShowMessage2(g_bEnglish, "文件读取失败!", "Open the file fail!");
        return 0;
    }
    // Values are scanned into locals first, so a line that does not match leaves the member as it
    // was.
    float v = 0, w = 0;
    static const char* const kZeroRead[4] = {"Zero1:%f\n", "Zero2:%f\n", "Zero3:%f\n", "Zero4:%f\n"};
    for (int i = 0; i < 4; ++i)
        if (in.Scan(kZeroRead[i], &v)) m_fZero[i] = v;
    if (in.Scan("K12:%f\n", &v)) m_fK12 = v;
    if (in.Scan("K23:%f\n", &v)) m_fK23 = v;
    if (in.Scan("K34:%f\n", &v)) m_fK34 = v;
    // AD and k belong together: both are taken or neither is.
    if (in.Scan("\ncorrect:AD=%f  k=%f\n", &v, &w)) {
        m_fCorrectAD = v;
        m_fCorrectK = w;
    }
    return 1;
}

// Labels and line order must stay those of ReadGainCal, which scans them in sequence. The
// instrument block comes last, after everything that reader asks for. m_fModeFluxK and
// m_fModeFluxK2 are not written.
int CSpecEngine::SaveGainCal(const std::string& sn) {
    std::string t;
    static const char* const kZeroWrite[4] = {"Zero1:%10.6f\n", "Zero2:%10.6f\n", "Zero3:%10.6f\n",
                                              "Zero4:%10.6f\n"};
    for (int i = 0; i < 4; ++i) t += FormatC(kZeroWrite[i], m_fZero[i]);
    t += FormatC("K12:%10.6f\nK23:%10.6f\nK34:%10.6f\n", m_fK12, m_fK23, m_fK34);
    t += FormatC("\ncorrect:AD=%f  k=%f\n", m_fCorrectAD, m_fCorrectK);
    t += "\n\n" + InstrumentBlock(sn);
    return engine_text::WriteText(AppFile("Cal\\FluxK.dat"), t) ? 1 : 0;
}

// SaveGainCal shows no message itself; this wrapper saves under the engine's own serial number and
// tells the operator the outcome.
int CSpecEngine::WriteGainCal() {
    if (!SaveGainCal(m_strSN)) {
        ShowMessage2(g_bEnglish, "保存失败!", "Fail!");
        return 0;
    }
    ShowMessage2(g_bEnglish, "保存成功!", "Succeed!");
    return 1;
}

// Fills three slots: 0 and 1 from the "Flux:" part, 2 from the "LX:" part. The labels repeat, so
// only the position in the file tells which slot a value belongs to.
int CSpecEngine::ReadFluxCal(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) {
        ShowMessage2(g_bEnglish, "未找到定标文件Flux.cal,\n请在测试前先定标\r\n" + path,
                     "Open the file 'Flux.cal' fail!\r\n" + path);
        // Without a file the factors become 1, so no factor from an earlier file stays in use.
        for (int i = 0; i < 3; ++i) {
            m_fFluxK[i] = 1.0f;
            m_fStaFlux[i] = 100.0f;
            m_fCalIntTime[i] = 100.0f;
            m_iFluxRange[i] = 0;
        }
        return 0;
    }
    float v = 0;
    int r = 0;
    // Only moves past the heading; its result is not needed.
    in.Scan("Flux:\n");
    if (in.Scan("StaFlux:%f\n", &v)) m_fStaFlux[0] = v;
    // Only slot 0 has an integration time, and only slots 1 and 2 have a range. Reading a file
    // therefore leaves m_iFluxRange[0], m_fCalIntTime[1] and m_fCalIntTime[2] unchanged.
    if (in.Scan("IntTime:%f\n", &v)) m_fCalIntTime[0] = v;
    if (in.Scan("FluxK  :%f\n\n", &v)) m_fFluxK[0] = v;
    if (in.Scan("StaFlux:%f\n", &v)) m_fStaFlux[1] = v;
    if (in.Scan("FluxK  :%f\n", &v)) m_fFluxK[1] = v;
    if (in.Scan("Range  :%d\n\n", &r)) m_iFluxRange[1] = r;
    in.Scan("LX:\n");
    if (in.Scan("StaFlux:%f\n", &v)) m_fStaFlux[2] = v;
    if (in.Scan("FluxK  :%f\n", &v)) m_fFluxK[2] = v;
    if (in.Scan("Range  :%d\n", &r)) m_iFluxRange[2] = r;
    return 1;
}

// Mirrors the scan order of ReadFluxCal, including the two blanks in "FluxK  :". Change a label or
// the order in both places, or the value is no longer read back.
int CSpecEngine::WriteFluxCal(const std::string& path) {
    std::string t = "Flux:\n";
    t += FormatC("StaFlux:%.3f\nIntTime:%.3f\nFluxK  :%.9f\n\n", m_fStaFlux[0], m_fCalIntTime[0], m_fFluxK[0]);
    t += FormatC("StaFlux:%.3f\nFluxK  :%.8f\nRange  :%d\n\n", m_fStaFlux[1], m_fFluxK[1], m_iFluxRange[1]);
    t += "LX:\n";
    t += FormatC("StaFlux:%.3f\nFluxK  :%.8f\nRange  :%d\n", m_fStaFlux[2], m_fFluxK[2], m_iFluxRange[2]);
    t += engine_text::NowText(kDateFormat) + "\n\n" + InstrumentBlock();
    if (!engine_text::WriteText(platform::ResolvePath(path), t)) {
        ShowMessage2(g_bEnglish, "不能创建文件.", "Can't creat file.");
        return 0;
    }
    return 1;
}

// Unlike ReadFluxCal, a missing file sets no defaults here: the message is shown and the present
// factors stay.
int CSpecEngine::ReadPhoCal(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) {
        ShowMessage2(g_bEnglish, "未找到相对亮度定标文件.", "Can't creat file.");
        return 0;
    }
    float v = 0;
    in.Scan("Phose:\n");
    // Three blocks with the same labels follow each other; the block's place gives the index.
    for (int i = 0; i < 3; ++i) {
        if (in.Scan("StaPho :%f\n", &v)) m_fStaPho[i] = v;
        if (in.Scan("PhoTime:%f\n", &v)) m_fPhoTime[i] = v;
        if (in.Scan("PhoseK :%f\n\n", &v)) m_fPhoseK[i] = v;
    }
    return 1;
}

// Writes the three blocks in the order ReadPhoCal scans them, with nine decimals for the factor
// and three for the other values.
int CSpecEngine::WritePhoCal(const std::string& path) {
    std::string t = "Phose:\n";
    for (int i = 0; i < 3; ++i)
        t += FormatC("StaPho :%.3f\nPhoTime:%.3f\nPhoseK :%.9f\n\n", m_fStaPho[i], m_fPhoTime[i], m_fPhoseK[i]);
    t += engine_text::NowText(kDateFormat) + "\n\n" + InstrumentBlock();
    if (!engine_text::WriteText(platform::ResolvePath(path), t)) {
        ShowMessage2(g_bEnglish, "不能保存文件.", "Can't save file.");
        return 0;
    }
    return 1;
}

// The directory is joined without a separator, so dir must be empty or end with one. The same
// holds for the other functions here that take a dir.
int CSpecEngine::ReadTmpCal(const std::string& dir) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(dir + "Cal\\TMP.dat"))) {
        ShowMessage2(g_bEnglish, "TMP.dat 文件读取失败!", "'TMP.dat' can't open!");
        return 0;
    }
    static const char* const kPoint[3] = {"R1:%f AD1:%d\n", "R2:%f AD2:%d\n", "R3:%f AD3:%d\n"};
    for (int i = 0; i < 3; ++i) {
        float r = 0;
        int ad = 0;
        // A point is taken only when both its resistance label and its AD label match, so the two
        // arrays stay paired.
        if (in.Scan(kPoint[i], &r, &ad)) {
            m_fTmpR[i] = r;
            m_iTmpAD[i] = ad;
        }
    }
    return 1;
}

// Pairs "%f %f" up to a pair "-1 -1" or the end of the file. A table longer
// than maxPairs is refused whole and the previous one stays.
int CSpecEngine::ReadPairTable(const std::string& path, std::vector<float>& a, std::vector<float>& b,
                               size_t maxPairs) {
    // Both columns are read into locals and moved over at the end, so a and b keep equal lengths.
    // An empty file counts as success and empties both.
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    std::vector<float> x, y;
    float u = 0, v = 0;
    // A last number without a partner is dropped: "1 2 3" yields the single pair 1, 2.
    while (in.Float(u) && in.Float(v)) {
        // Both values must be -1 to end the table; a pair such as "-1 5" is data.
        if (u == -1.0f && v == -1.0f) break;
        // Tested after the end mark, so exactly maxPairs pairs followed by "-1 -1" are still
        // accepted.
        if (x.size() >= maxPairs) return 0;
        x.push_back(u);
        y.push_back(v);
    }
    a = std::move(x);
    b = std::move(y);
    return 1;
}

int CSpecEngine::ReadModePhe(const std::string& dir) {
    // size_t(-1) is the largest size_t, which means no limit on the number of pairs.
    return ReadPairTable(dir + "Cal\\ModePhe.dat", m_arModePheAD, m_arModePheK, size_t(-1));
}

int CSpecEngine::ReadModePheHigh(const std::string& dir) {
    return ReadPairTable(dir + "Cal\\ModePhe_high.dat", m_arModePheHighAD, m_arModePheHighK, size_t(-1));
}

// Limits the table to kDetectorPoints because it is also copied into the m_dDetectorWL and
// m_dDetectorK arrays. Entries from m_nDetectorNum on may be left from an earlier table, so loops
// must stop at that count.
int CSpecEngine::ReadDetectorK(const std::string& dir) {
    if (!ReadPairTable(dir + "Cal\\DetctorK.dat", m_arDetectorWL, m_arDetectorK, kDetectorPoints)) return 0;
    m_nDetectorNum = int(m_arDetectorWL.size());
    for (int i = 0; i < m_nDetectorNum; ++i) {
        m_dDetectorWL[i] = m_arDetectorWL[size_t(i)];
        m_dDetectorK[i] = m_arDetectorK[size_t(i)];
    }
    return 1;
}

// The count is checked before the names are read, and members change only when all names were
// found, so count and names always match after a call that succeeds.
int CSpecEngine::ReadAngleView(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    int n = 0;
    if (!in.Scan("Num:%d\n", &n) || n < 0 || n > kMaxAngleView) return 0;
    std::vector<std::string> names(static_cast<size_t>(n));
    for (auto& s : names)
        if (!in.Word(s)) return 0;
    m_nAngleView = n;
    std::copy(names.begin(), names.end(), m_strAngleView);
    return 1;
}

int CSpecEngine::WriteAngleView(const std::string& path) {
    const int n = std::clamp(m_nAngleView, 0, kMaxAngleView);
    std::string t = FormatC("Num:%d\n", n);
    for (int i = 0; i < n; ++i) t += m_strAngleView[i] + "\n";
    // The note tells the user to keep blanks and Chinese characters out of the names. It stands
    // after the last name, where ReadAngleView no longer reads.
    t += "\n\n注意:每行的名称中间不能有空格,不要出现汉字,取中英文通用的名称!\n";
    return engine_text::WriteText(platform::ResolvePath(path), t) ? 1 : 0;
}

// A missing file switches the timed test off but keeps the list of times. A file with a wrong
// heading, count or number changes neither.
int CSpecEngine::ReadTimeTest(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) {
        m_iTimeTest = 0;
        return 0;
    }
    int timeTest = 0, n = 0;
    if (!in.Scan("TimeTest:%d\n", &timeTest) || !in.Scan("NUM:%d\n", &n) || n < 0 || n > kMaxTimeTest) return 0;
    std::vector<int> values(static_cast<size_t>(n));
    for (int& v : values)
        if (!in.Int(v)) return 0;
    m_iTimeTest = timeTest;
    m_arTimeTest = std::move(values);
    return 1;
}

// Writes the list size as NUM, followed by one time per line, which is what ReadTimeTest counts
// on.
int CSpecEngine::WriteTimeTest(const std::string& path) {
    std::string t = FormatC("TimeTest:%d\nNUM:%d\n", m_iTimeTest, int(m_arTimeTest.size()));
    for (int v : m_arTimeTest) t += FormatC("%d\n", v);
    return engine_text::WriteText(platform::ResolvePath(path), t) ? 1 : 0;
}

// Fills the four trigger globals. A missing file returns 0 and leaves them alone; a line that does
// not match keeps its old value.
int ReadTrigTime(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    int v = 0;
    if (in.Scan("OkTime:%d\n", &v)) g_iOkTime = v;
    if (in.Scan("OkNum:%d\n", &v)) g_iOkNum = v;
    if (in.Scan("FailTime:%d\n", &v)) g_iFailTime = v;
    if (in.Scan("FailNum:%d\n", &v)) g_iFailNum = v;
    return 1;
}

int CSpecEngine::ReadBadPixels(const std::string& path) {
    engine_text::Scanner in;
    // A missing file, or one whose count or indices do not fit, means no bad pixels.
    m_nBadPix = 0;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    int n = 0;
    if (!in.Scan("NUM:%d\n", &n) || n < 0 || n > kMaxBadPix) return 0;
    std::vector<int> pix(static_cast<size_t>(n));
    // One index outside 0 .. kMaxPix - 1 rejects the whole list. An index beyond the present
    // detector's pixel count is accepted here and skipped later by RepairBadPixels.
    for (int& p : pix)
        if (!in.Int(p) || p < 0 || p >= kMaxPix) return 0;
    int time = 0;
    // The TIME line is optional; without it m_iBadPixTime keeps its value.
    if (in.Scan(" TIME:%d\n", &time)) m_iBadPixTime = time;
    std::copy(pix.begin(), pix.end(), m_iBadPix);
    // Set last, after the indices are in place, so a rejected file leaves the count at 0.
    m_nBadPix = n;
    return 1;
}
