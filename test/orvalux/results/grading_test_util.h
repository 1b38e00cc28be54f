/*
 * Lets a test write exact file contents, watch the messages raised while they are used, and read
 * results back as bytes. Bytes chains its calls into one string for WriteFileBytes, while the
 * recorder, folder and locale helpers act by scope, from construction to destruction.
 */
#pragma once
// Helpers of the results tests: archive bytes built by hand from the layouts,
// a recording message sink and a scratch folder.
#include <platform/message.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Little-endian archive bytes, written independently of the archive writer.
struct Bytes {
    std::string b;
    Bytes& str(const std::string& s) {  // the short (< 255) length prefix only
        b += static_cast<char>(s.size());
        b += s;
        return *this;
    }
    Bytes& i32(int32_t v) {
        // Shifting the unsigned value gives the lowest byte first on any host, and -1 becomes four
        // FF bytes.
        for (int k = 0; k < 4; ++k) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
        return *this;
    }
    Bytes& f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(static_cast<int32_t>(u));
    }
    Bytes& raw(const std::string& s) {
        b += s;
        return *this;
    }
};

struct MessageRecorder {
    std::vector<std::string> texts;
    platform::MessageSink prev;
    MessageRecorder() {
        // The sink captures this, so a recorder must stay where it was built, and nested recorders
        // must end in reverse order to restore the right sink.
        prev = platform::SetMessageSink([this](const platform::Message& m) {
            texts.push_back(m.text);
            return platform::kIdOk;
        });
    }
    ~MessageRecorder() { platform::SetMessageSink(prev); }
};

struct ScratchDir {
    std::string path;
    ScratchDir() {
        char tmpl[] = "/tmp/orva_results_XXXXXX";
        const char* p = mkdtemp(tmpl);
        EXPECT_NE(p, nullptr);
        path = p ? p : "/tmp";
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& rel) const { return path + "/" + rel; }
};

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct GermanLocale {
    GermanLocale() { EXPECT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 missing: run scripts/setup.sh"; }
    ~GermanLocale() { setlocale(LC_ALL, "C"); }
};
