// Stray-light matrices, the infrared matrix, the wide-band and red-filter
// tables, and the correction switches of "CAL\Crro.pas". The matrices are large
// text files (2048 x 2048 numbers), parsed straight from one buffer.
#include "StrayLight.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "AppGlobals.h"
#include "EngineText.h"
#include "SpecEngine.h"
#include "platform/path.h"

std::vector<float> g_fDmat1;
std::vector<float> g_fDmat2;
std::vector<float> g_fDmatIR;
float g_fWideBand1[kWideBandRows], g_fWideBand2[kWideBandRows], g_fWideBand3[kWideBandRows],
    g_fWideBand4[kWideBandRows];
float g_fRedFilter[kWideBandRows][2];
int g_bBW = 0;

namespace {

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += size_t(r);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return ok;
}

inline bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v'; }

}  // namespace

bool ReadNumberFile(const std::string& resolvedPath, std::vector<float>& values, size_t count) {
    std::string text;
    if (!ReadFileBytes(resolvedPath, text)) return false;
    std::vector<float> out(count);
    const char* p = text.data();
    const char* end = p + text.size();
    for (size_t i = 0; i < count; ++i) {
        while (p < end && IsBlank(*p)) ++p;
        if (p < end && *p == '+') ++p;  // from_chars takes no plus sign
        auto [next, ec] = std::from_chars(p, end, out[i], std::chars_format::general);
        if (next == p || (ec != std::errc() && ec != std::errc::result_out_of_range)) return false;
        p = next;
    }
    values = std::move(out);
    return true;
}

// A matrix of n x n numbers in file order at the start of its table. A pixel
// count the table cannot hold, or a file with fewer numbers, is refused as a
// missing file: the flag is cleared and the previous table stays.
int CSpecEngine::ReadMatrix(const char* relative, std::vector<float>& table, int n, int& flag) {
    const int room = &table == &g_fDmatIR ? kDmatIRSize : kDmatSize;
    std::vector<float> values;
    if (n < 1 || n > room || !ReadNumberFile(AppFile(relative), values, size_t(n) * size_t(n))) {
        flag = 0;
        return 0;
    }
    if (table.size() != size_t(room) * size_t(room)) table.assign(size_t(room) * size_t(room), 0.0f);
    std::copy(values.begin(), values.end(), table.begin());
    flag = 1;
    return 1;
}

int CSpecEngine::ReadDmat1() { return ReadMatrix("Cal\\Dmat1.dat", g_fDmat1, m_nPixNum, m_bDmat1); }
int CSpecEngine::ReadDmat2() { return ReadMatrix("Cal\\Dmat2.dat", g_fDmat2, m_nPixNum, m_bDmat2); }
int CSpecEngine::ReadDmatIR() { return ReadMatrix("Cal\\DmatIR.dat", g_fDmatIR, kDmatIRSize, m_bDmatIR); }

int CSpecEngine::ReadWideBandTest() {
    std::vector<float> v;
    if (!ReadNumberFile(AppFile("Cal\\WideBandTest.dat"), v, size_t(kWideBandRows) * 4)) {
        m_bWideBand = 0;
        return 0;
    }
    for (int i = 0; i < kWideBandRows; ++i) {
        g_fWideBand1[i] = v[size_t(i) * 4];
        g_fWideBand2[i] = v[size_t(i) * 4 + 1];
        g_fWideBand3[i] = v[size_t(i) * 4 + 2];
        g_fWideBand4[i] = v[size_t(i) * 4 + 3];
    }
    m_bWideBand = 1;
    return 1;
}

int CSpecEngine::ReadRedFilter() {
    std::vector<float> v;
    if (!ReadNumberFile(AppFile("Cal\\RedFilter.dat"), v, size_t(kWideBandRows) * 2)) return 0;
    for (int i = 0; i < kWideBandRows; ++i) {
        g_fRedFilter[i][0] = v[size_t(i) * 2];
        g_fRedFilter[i][1] = v[size_t(i) * 2 + 1];
    }
    return 1;
}

int CSpecEngine::ReadCorrectOption(const std::string& path) {
    engine_text::Scanner in;
    m_bStrayLight = 0;
    g_bBW = 0;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    char word[256] = "";
    if (in.Scan("CRROECT:%255s\n", word)) m_bStrayLight = std::strcmp(word, "ON") == 0;
    if (in.Scan("BW:%255s\n", word)) g_bBW = std::strcmp(word, "ON") == 0;
    return 1;
}
