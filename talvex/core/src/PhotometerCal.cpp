// The heads' calibration and setting files: small text files of the program
// directory, written by the maker's calibration tools and read here with C
// formats in order, a field that does not match leaving its value as it was.
// Every file is opened for reading only, so an installed file that the user
// may not write is read like any other.
#include <locale.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>

#include "platform/message.h"
#include "platform/path.h"
#include "talvex/Photometer.h"
#include "talvex/TalvexEngine.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

// A path relative to the program directory made absolute, as the messages show it.
std::string FullPath(const std::string& relative) { return g_strAppPath + relative; }

// A calibration file read with scanf formats under the C numeric locale.
class CalFile {
public:
    explicit CalFile(const std::string& fullPath) {
        const std::string path = platform::ResolvePath(fullPath);
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) m_f = std::fopen(path.c_str(), "r");
    }
    ~CalFile() {
        if (m_f) std::fclose(m_f);
    }
    CalFile(const CalFile&) = delete;
    CalFile& operator=(const CalFile&) = delete;
    bool IsOpen() const { return m_f != nullptr; }
    // The fields converted, or EOF.
    int Scan(const char* fmt, ...) __attribute__((format(scanf, 2, 3))) {
        static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const locale_t old = uselocale(c);
        va_list ap;
        va_start(ap, fmt);
        const int n = std::vfscanf(m_f, fmt, ap);
        va_end(ap);
        uselocale(old);
        return n;
    }
    // One float into `target` only when it converted.
    void Float(const char* fmt, float& target) {
        float v = 0;
        if (Scan(fmt, &v) == 1) target = v;
    }

private:
    FILE* m_f = nullptr;
};

void Tell(const std::string& zh, const std::string& en, platform::MsgIcon icon,
          const std::string& captionZh = {}, const std::string& captionEn = {}) {
    platform::Message m;
    m.text = platform::Pick(g_bEnglish, zh, en);
    m.caption = platform::Pick(g_bEnglish, captionZh, captionEn);
    m.icon = icon;
    platform::ShowMessage(m);
}

// Seven lines "RefZero1: %f" ... "RefK34  : %f" into a reference set.
bool ReadGainFile(const std::string& relative, ReferenceSet& set) {
    CalFile f(FullPath(relative));
    if (!f.IsOpen()) return false;
    f.Float("RefZero1: %f\n", set.zero[0]);
    f.Float("RefZero2: %f\n", set.zero[1]);
    f.Float("RefZero3: %f\n", set.zero[2]);
    f.Float("RefZero4: %f\n", set.zero[3]);
    f.Float("RefK12  : %f\n", set.k12);
    f.Float("RefK23  : %f\n", set.k23);
    f.Float("RefK34  : %f\n", set.k34);
    return true;
}

bool ReadZelFluxFile(const std::string& relative, float& F) {
    CalFile f(FullPath(relative));
    if (!f.IsOpen()) return false;
    f.Float("K: %f\n", F);
    return true;
}

// The message of the two ZEL files, naming which of them was found.
void TellTwoFiles(bool gain, bool flux, const char* zhHead) {
    const std::string en = std::string("Can not find files!!\n\n") +
                           (gain ? "  1.Gain.cal find ." : "* 1.Gain.cal can not find.") + "\n" +
                           (flux ? "  2.Flux.cal find." : "* 2.Flux.cal can not find.");
    const std::string zh = std::string(zhHead) + (gain ? "  1.Gain.cal 找到." : "* 1.Gain.cal 未找到.") + "\n" +
                           (flux ? "  2.Flux.cal 找到." : "* 2.Flux.cal 未找到.");
    Tell(zh, en, platform::MsgIcon::Warning);
}

// CAL\Flux.cal into the flux calibration; false when the file is missing.
bool ReadRangeFluxFile(const std::string& fullPath, CPhotometer& p) {
    CalFile f(fullPath);
    if (!f.IsOpen()) return false;
    f.Scan("Flux:\n");
    f.Float("StaFlux:%f\n", p.m_fStaFlux[0]);
    f.Float("IntTime:%f\n", p.m_fCalIntTime[0]);
    f.Float("FluxK  :%f\n\n", p.m_fFluxK[0]);
    f.Float("StaFlux:%f\n", p.m_fStaFlux[1]);
    f.Float("FluxK  :%f\n", p.m_fFluxK[1]);
    int r = 0;
    if (f.Scan("Range  :%d\n\n", &r) == 1) p.m_nFluxRange[1] = r;
    f.Scan("LX:\n");
    f.Float("StaFlux:%f\n", p.m_fStaFlux[2]);
    f.Float("FluxK  :%f\n", p.m_fFluxK[2]);
    if (f.Scan("Range  :%d\n\n", &r) == 1) p.m_nFluxRange[2] = r;
    return true;
}

void FluxDefaults(CPhotometer& p) {
    for (int i = 0; i < 3; ++i) {
        p.m_fStaFlux[i] = 100.0f;
        p.m_fCalIntTime[i] = 100.0f;
        p.m_fFluxK[i] = 1.0f;
        p.m_nFluxRange[i] = 0;
    }
}

}  // namespace

int CPhotometer::LoadTempCal() {
    int ok = 1;
    {
        CalFile f(FullPath("temp.sta"));
        m_nTempCount = 0;
        if (!f.IsOpen()) {
            Tell("文件\"temp.sta\"未找到！\n\n请与澄栖公司联系!", "file temp.sta can not find!",
                 platform::MsgIcon::Error, "打开文件", "Open file");
            ok = 0;
        } else {
            // Pairs up to the end pair -123, -123, the end of the file, a line
            // that is no pair, or the room of the table.
            while (m_nTempCount < kMaxTempPairs) {
                float r = 0, t = 0;
                if (f.Scan("%f %f\n", &r, &t) != 2) break;
                if (r == -123.0f && t == -123.0f) break;
                m_fTempR[m_nTempCount] = r;
                m_fTempT[m_nTempCount] = t;
                ++m_nTempCount;
            }
        }
    }
    CalFile f(FullPath("temcal.dat"));
    if (!f.IsOpen()) {
        m_fTempOffset = 0.0f;
        Tell("文件\"temcal.dat\"未找到!\n\n请与澄栖公司联系", "File temcal.dat can not find!", platform::MsgIcon::Error);
        return 0;
    }
    f.Float("%f\n", m_fTempOffset);
    return ok;
}

bool CPhotometer::ReadZel50Files(float* a, float* b, float* e) {
    {
        CalFile f(FullPath("Gaincal.dat"));
        if (!f.IsOpen()) {
            Tell("Gaincal.dat文件未找到，不能与ZEL-50通讯光通量!", "file Gaincal.dat can not find!",
                 platform::MsgIcon::Error);
            return false;
        }
        long password = 0;
        f.Scan("password%ld\n", &password);
        f.Float("%f\n", m_fG0);
        float k[3] = {m_fK1, m_fK2, m_fK3};
        const int n = f.Scan("%f %f %f\n", &k[0], &k[1], &k[2]);
        if (n >= 1) m_fK1 = k[0];
        if (n >= 2) m_fK2 = k[1];
        if (n >= 3) m_fK3 = k[2];
    }
    {
        CalFile f(FullPath("fluxzero.dat"));
        if (!f.IsOpen()) {
            Tell("fluxzero.dat文件未找到，不能与ZEL-50通讯光通量!", "File fluxzero.dat can not find!",
                 platform::MsgIcon::Error);
            return false;
        }
        float z[4] = {m_fZ[0], m_fZ[1], m_fZ[2], m_fZ[3]};
        const int n = f.Scan("%f %f %f %f\n", &z[0], &z[1], &z[2], &z[3]);
        for (int i = 0; i < n && i < 4; ++i) m_fZ[i] = z[i];
    }
    {
        CalFile f(FullPath("fluxcal5.dat"));
        if (!f.IsOpen()) {
            Tell("fluxcal5.dat文件未找到，不能与ZEL-50通讯光通量!", "File fluxcal5.dat can not find!",
                 platform::MsgIcon::Error);
            return false;
        }
        // Nine rows of nine numbers that the reading does not use, then KF.
        for (int i = 0; i < 81; ++i) {
            float unused = 0;
            f.Scan(i % 9 == 8 ? "%f\n" : "%f", &unused);
        }
        f.Float("%f", m_fKF);
    }
    if (m_bOldZel50) {
        CalFile f(FullPath("temcal.dat"));
        if (!f.IsOpen()) {
            Tell("文件\"temcal.dat\"未找到!\n\n请与澄栖公司联系", "file temcal.dat can not find!",
                 platform::MsgIcon::Error);
            return false;
        }
        float c = 0, d = 0;
        f.Scan("%f %f\n", a, b);
        f.Scan("%f %f\n", &c, &d);
        f.Scan("%f", e);
    }
    return true;
}

int CPhotometer::LoadGainFluxCal() {
    const bool gain = ReadGainFile("Gain.cal", m_RefA);
    const bool flux = ReadZelFluxFile("Flux.cal", m_RefA.F);
    if (gain && flux) return 1;
    TellTwoFiles(gain, flux, "未找到对仪器定标文件,\n请与澄栖公司联系!!\n\n");
    return 0;
}

int CPhotometer::LoadZEL700Cal() {
    {
        CalFile f(FullPath("def\\Cal\\TMP.dat"));
        if (!f.IsOpen()) {
            Tell("TMP.dat 文件读取失败!", "'TMP.dat' can't open!", platform::MsgIcon::Info);
            return 0;
        }
        float r = 0;
        int ad = 0;
        if (f.Scan("R1:%f AD1:%d\n", &r, &ad) == 2) m_fR1 = r, m_nAD1 = ad;
        if (f.Scan("R2:%f AD2:%d\n", &r, &ad) == 2) m_fR2 = r, m_nAD2 = ad;
        if (f.Scan("R3:%f AD3:%d\n", &r, &ad) == 2) m_fR3 = r, m_nAD3 = ad;
    }
    const bool gain = ReadGainFile("def\\Cal\\Gain_V.cal", m_RefA);
    const bool flux = ReadZelFluxFile("def\\Cal\\Flux.cal", m_RefA.F);
    if (gain && flux) return 1;
    TellTwoFiles(gain, flux, "未找到仪器定标文件,\n请与澄栖公司联系!!\n\n");
    return 0;
}

int CPhotometer::LoadRangeCal() {
    // The engine keeps its own copies for the ORVA-2000 readings; its readers
    // say when a file is missing, so the reads below stay silent.
    const std::string gainPath = g_strAppPath + "\\CAL\\FluxK.dat";
    const std::string fluxPath = g_strAppPath + "CAL\\Flux.cal";
    g_SpecEngine.ReadGainCal(gainPath);
    g_SpecEngine.ReadFluxCal(fluxPath);

    CalFile f(FullPath("\\CAL\\FluxK.dat"));
    if (!f.IsOpen()) {
        for (float& z : m_fZero) z = 0.0f;
        m_fK12 = m_fK23 = m_fK34 = 10.0f;
    } else {
        f.Float("Zero1:%f\n", m_fZero[0]);
        f.Float("Zero2:%f\n", m_fZero[1]);
        f.Float("Zero3:%f\n", m_fZero[2]);
        f.Float("Zero4:%f\n", m_fZero[3]);
        f.Float("K12:%f\n", m_fK12);
        f.Float("K23:%f\n", m_fK23);
        f.Float("K34:%f\n", m_fK34);
    }
    if (!ReadRangeFluxFile(fluxPath, *this)) FluxDefaults(*this);
    return 1;
}

int CPhotometer::LoadFluxCal(const std::string& path) {
    if (!ReadRangeFluxFile(path, *this)) {
        FluxDefaults(*this);
        platform::Message m;
        m.text = platform::Pick(g_bEnglish, "未找到定标文件Flux.cal,\n请在测试前先定标.", "Open the file 'Flux.cal' fail!");
        m.icon = g_bEnglish ? platform::MsgIcon::Info : platform::MsgIcon::None;
        platform::ShowMessage(m);
    }
    return 1;
}

int CPhotometer::LoadRefGain() {
    m_RefB.F = 1.0f;
    {
        CalFile f(FullPath("Ph.cal"));
        if (!f.IsOpen())
            Tell("Can not find " + FullPath("Ph.cal"), "Can not find " + FullPath("Ph.cal"), platform::MsgIcon::None);
        else
            f.Float("F: %f", m_RefB.F);
    }
    if (!ReadGainFile("Gain.cal", m_RefB))
        Tell("Can not find " + FullPath("Gain.cal"), "Can not find " + FullPath("Gain.cal"), platform::MsgIcon::None);
    return 1;
}

}  // namespace talvex
