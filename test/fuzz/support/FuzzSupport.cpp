/*
 * Feeds each fuzz input to one reader of a table, or writes the table's seeds and ends the
 * process. InitTable runs first: it installs the message sink, then returns for fuzzing or exits
 * after a seed run. RunTable then handles one input per call and leaves the chosen reader's name
 * in g_current, which Fail prints. Readers that need files go through the scratch helpers, and the
 * folder is created by the first call of ScratchDir.
 */
#include "FuzzSupport.h"

#include <stdlib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/message.h"

namespace fuzz {
namespace {

// Set before a reader's run or seeds function is called, so "?" in a failure means no reader had
// been picked yet. It borrows the name pointer of the table entry, so the table must outlive it.
const char* g_current = "?";
constexpr std::string_view kPartBreak = "\n--\n";

class FolderSink : public SeedSink {
public:
    FolderSink(std::string folder, int selector) : m_folder(std::move(folder)), m_selector(selector) {}
    void Add(const std::string& name, std::string_view data) override {
        std::string bytes;
        // Has to agree with the pick in RunTable: reader 2 of 5 gets byte 2, and 2 % 5 is 2 again.
        // A selector of -1 stands for a table of one reader, whose inputs carry no such byte.
        if (m_selector >= 0) bytes.push_back(static_cast<char>(m_selector));
        bytes.append(data);
        std::string file = m_prefix + name;
        for (char& c : file)
            if (c == '/' || c == '\\') c = '_';  // type names such as "QW9830/30A"
        // An existing file of that name is overwritten, so names must differ within one reader;
        // the prefix keeps readers apart.
        std::ofstream out(m_folder + "/" + file, std::ios::binary);
        out << bytes;
        if (!out) {
            std::fprintf(stderr, "cannot write the seed %s\n", file.c_str());
            std::exit(1);
        }
        ++m_count;
    }
    void SetPrefix(std::string p) { m_prefix = std::move(p); }
    int Count() const { return m_count; }

private:
    std::string m_folder, m_prefix;
    int m_selector;
    int m_count = 0;
};

}  // namespace

void Fail(const char* what) {
    std::fprintf(stderr, "\n*** fuzz property failed in reader '%s': %s\n", g_current, what);
    std::fflush(stderr);
    std::abort();
}

void SeedSink::AddSourceFile(const std::string& relative) {
    // The two strings are joined without a separator. A missing file reads as empty, which is why
    // one test covers both cases.
    std::string bytes = ReadFileBytes(std::string(ORVA_SOURCE_DIR) + relative);
    if (bytes.empty()) {
        std::fprintf(stderr, "seed file missing or empty: %s\n", relative.c_str());
        std::exit(1);
    }
    Add(std::filesystem::path(relative).filename().string(), bytes);
}

const std::string& ScratchDir() {
    // Never destroyed: the exit handler below still needs it.
    static const std::string& dir = *new std::string([] {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        // A finding ends the process without exit handlers: the folders of
        // processes that are gone are cleared by the next one.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("orva_fuzz_", 0) != 0) continue;
            const long pid = std::atol(name.c_str() + 10);
            // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone
            // means it is gone; EPERM would be a live process of another user, whose folder stays.
            // The test for pid > 0 skips names without a number, for which atol gives 0, and kill
            // would then address the whole process group.
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
        }
        std::string d = base + "/orva_fuzz_" + std::to_string(::getpid()) + "/";
        // Process ids are reused, so a folder of this very id can be left from an earlier run.
        std::filesystem::remove_all(d, ec);
        std::filesystem::create_directories(d + "config");
        ::setenv("XDG_CONFIG_HOME", (d + "config").c_str(), 1);
        // Removed at exit, also when a finding ends the process through abort
        // (libFuzzer's death callback runs exit handlers only on a clean end).
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return d;
    }());
    return dir;
}

static std::string ScratchPath(const std::string& relative) {
    std::string r = relative;
    for (char& c : r)
        if (c == '\\') c = '/';
    return ScratchDir() + r;
}

std::string WriteScratch(const std::string& relative, std::string_view data) {
    const std::string path = ScratchPath(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Fail("cannot write a scratch file");
    // An empty view may hold a null pointer, so nothing is written for it, but the file still
    // exists with length 0.
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return path;
}

std::string WriteScratch(const std::string& relative, Input data) { return WriteScratch(relative, AsText(data)); }

void RemoveScratch(const std::string& relative) {
    std::error_code ec;
    std::filesystem::remove(ScratchPath(relative), ec);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string_view> SplitParts(Input in, size_t n) {
    std::string_view text = AsText(in);
    std::vector<std::string_view> parts;
    // Stops after n - 1 breaks, so the last part keeps any further ones: "a\n--\nb\n--\nc" with n
    // = 2 gives "a" and "b\n--\nc". The views point into the input and are valid only as long as
    // it is.
    while (parts.size() + 1 < n) {
        size_t at = text.find(kPartBreak);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + kPartBreak.size());
    }
    parts.push_back(text);
    parts.resize(n);
    return parts;
}

std::string JoinParts(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(kPartBreak);
        out += parts[i];
    }
    return out;
}

void InitTable(const std::vector<Reader>& table) {
    // Questions the readers ask (and messages they show) are answered at once.
    platform::SetMessageSink([](const platform::Message&) { return int(platform::kIdOk); });
    const char* folder = std::getenv("ORVA_FUZZ_SEEDS");
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    int total = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        g_current = table[i].name;
        // The position in the table becomes the selector byte, so reordering entries changes which
        // reader an existing seed reaches.
        FolderSink sink(folder, table.size() > 1 ? static_cast<int>(i) : -1);
        sink.SetPrefix(std::string(table[i].name) + "-");
        if (table[i].seeds) table[i].seeds(sink);
        total += sink.Count();
    }
    std::printf("%d seeds written to %s\n", total, folder);
    std::exit(0);
}

int RunTable(const std::vector<Reader>& table, const uint8_t* data, size_t size) {
    Input in(data, size);
    size_t pick = 0;
    if (table.size() > 1) {
        if (in.empty()) return 0;
        // Every byte value names a reader: with 3 entries, 7 picks entry 1. A table of one passes
        // its input on whole, even when empty.
        pick = in[0] % table.size();
        in = in.subspan(1);
    }
    g_current = table[pick].name;
    table[pick].run(in);
    return 0;
}

}  // namespace fuzz
