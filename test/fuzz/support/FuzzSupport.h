#pragma once
// What every fuzz target shares: a table of readers that one input picks from,
// a scratch program directory on a memory file system, a message sink that
// answers every question with OK, property checks that abort (libFuzzer keeps
// the input that aborted), and the seed corpus each target writes of itself.
//
// A target is a table of Reader entries and one ORVA_FUZZ_TABLE line. With more
// than one entry the first byte of an input picks the reader (modulo the
// table's size) and the rest is the reader's data; seeds carry that byte.
// New entries go at the end of a table: the inputs kept under
// test/fuzz/corpus/<target> (findings replayed by CI) pick theirs by position.
//
// Seeds: run a target with ORVA_FUZZ_SEEDS=<folder> and it writes its seeds
// there (files made by the project's own writers, and the fixtures named in
// its table) and exits, so the corpus follows the formats as they change.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;
using Input = std::span<const uint8_t>;

// Seeds of one reader; Add takes the reader's data (without the selector byte).
class SeedSink {
public:
    virtual ~SeedSink() = default;
    virtual void Add(const std::string& name, std::string_view data) = 0;
    void Add(const std::string& name, const Bytes& data) {
        Add(name, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    // The file of the source tree (relative to its top) as one seed; a missing
    // file fails the seed run, so a moved fixture is noticed.
    void AddSourceFile(const std::string& relative);
};

struct Reader {
    const char* name;
    std::function<void(Input)> run;
    std::function<void(SeedSink&)> seeds;
};

// Dispatch and seeding of a table; called from the macro below.
int RunTable(const std::vector<Reader>& table, const uint8_t* data, size_t size);
void InitTable(const std::vector<Reader>& table);

// Aborts with the reader's name and what failed.
[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// A scratch program directory (trailing '/'), made once per process on
// /dev/shm when it exists; g_strAppPath-style globals are pointed at it by
// the targets that need them. XDG_CONFIG_HOME points into it too.
const std::string& ScratchDir();
// Writes bytes to ScratchDir() + relative (folders made; '\\' taken as '/').
// Returns the full path. No flush to disk: the scratch folder is thrown away.
std::string WriteScratch(const std::string& relative, Input data);
std::string WriteScratch(const std::string& relative, std::string_view data);
void RemoveScratch(const std::string& relative);
std::string ReadFileBytes(const std::string& path);  // empty when missing

inline std::string_view AsText(Input in) { return {reinterpret_cast<const char*>(in.data()), in.size()}; }
inline Bytes ToBytes(Input in) { return Bytes(in.begin(), in.end()); }

// Splits an input into up to `n` parts at the byte sequence "\n--\n" (the
// seeds join several files that way); missing parts are empty.
std::vector<std::string_view> SplitParts(Input in, size_t n);
std::string JoinParts(const std::vector<std::string>& parts);

}  // namespace fuzz

#define ORVA_FUZZ_TABLE(tableFunction)                                        \
    static const std::vector<::fuzz::Reader>& OrvaFuzzTable() {               \
        static const std::vector<::fuzz::Reader> table = tableFunction();     \
        return table;                                                         \
    }                                                                         \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                      \
        ::fuzz::InitTable(OrvaFuzzTable());                                   \
        return 0;                                                             \
    }                                                                         \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        return ::fuzz::RunTable(OrvaFuzzTable(), data, size);                 \
    }
