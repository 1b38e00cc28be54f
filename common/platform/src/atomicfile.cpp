#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

AtomicFile::~AtomicFile() { Abort(); }

bool AtomicFile::Open(const std::string& path, unsigned mode) {
    Abort();
    m_path = path;
    m_tmp = path + ".tmpXXXXXX";
    m_mode = mode;
    m_fd = mkstemp(m_tmp.data());
    m_ok = m_fd >= 0;
    if (!m_ok) m_tmp.clear();
    return m_ok;
}

bool AtomicFile::Write(const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (m_ok && n > 0) {
        const ssize_t w = ::write(m_fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            m_ok = false;
            break;
        }
        p += w;
        n -= size_t(w);
    }
    return m_ok;
}

bool AtomicFile::Commit(bool toDisk) {
    if (m_fd < 0) return false;
    bool ok = m_ok;
    if (ok && toDisk && ::fsync(m_fd) != 0) ok = false;
    // mkstemp creates 0600; the caller says what the finished file may be.
    if (ok && ::fchmod(m_fd, mode_t(m_mode)) != 0) ok = false;
    if (::close(m_fd) != 0) ok = false;
    m_fd = -1;
    if (ok && !toDisk) ::unlink(m_path.c_str());
    if (ok && std::rename(m_tmp.c_str(), m_path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(m_tmp.c_str());
        m_tmp.clear();
        return false;
    }
    m_tmp.clear();
    if (toDisk) {
        // The rename itself lives in the folder: flush it too, or a power cut
        // right after the save can still bring back the old file.
        const size_t slash = m_path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : m_path.substr(0, slash);
        const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

void AtomicFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_tmp.empty()) ::unlink(m_tmp.c_str());
    m_tmp.clear();
    m_ok = false;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode, bool toDisk) {
    AtomicFile file;
    return file.Open(path, mode) && file.Write(bytes.data(), bytes.size()) && file.Commit(toDisk);
}

std::string SetAsideRefusedFile(const std::string& path) {
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + ".refused" + (n > 1 ? std::to_string(n) : std::string());
        // A hard link never replaces an existing name; where the file system
        // has none, a rename to a name that is still free.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (::access(aside.c_str(), F_OK) == 0) continue;
        return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

namespace {

// One presized read of the whole file: no stream buffers and no growing copies,
// which for a run file of 10 000 results would cost more than the parsing.
template <class Buffer>
bool ReadAll(const std::string& path, Buffer& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    Buffer out;
    out.resize(size_t(st.st_size));
    size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == out.size()) out.resize(out.size() + 65536);  // the file grew meanwhile
        const ssize_t r = ::read(fd, out.data() + got, out.size() - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (r == 0) break;
        got += size_t(r);
    }
    ::close(fd);
    if (!ok) return false;
    out.resize(got);
    bytes = std::move(out);
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) { return ReadAll(path, bytes); }

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) { return ReadAll(path, bytes); }

}  // namespace platform
