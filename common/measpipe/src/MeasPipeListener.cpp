/*
 * Runs the listening end of a local message socket. Open prepares the folder, clears a dead socket
 * file, binds and listens; Accept then waits on the socket and a wake-up event together and hands
 * out a connection for each peer that passes the check. The connection reads a request into a
 * zeroed buffer and sends the reply. Stop may come from another thread, but Open and destruction
 * change plain descriptors and must not overlap with Accept or Stop.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Socket.h"
#include "measpipe/MeasPipeListener.h"

namespace measpipe {

namespace {

// Clients that wait while another is served.
constexpr int kBacklog = 16;

// "/run/a/b" gives "/run/a", "/b" gives "/", and a bare name gives the current folder.
std::string ParentOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// True when a server answers on the path (a leftover file has none).
bool SomeoneListens(const sockaddr_un& addr, socklen_t length) {
    // Non-blocking, so that a live server with a full queue cannot hold up this probe.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return true;  // cannot tell: leave the file alone
    }
    // Only a refused connection proves the file is dead. Any other failure, such as a full queue,
    // counts as live, because the caller deletes the file on false.
    bool live = connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 || errno != ECONNREFUSED;
    close(fd);
    return live;
}

}  // namespace

bool SameUser(const PeerCredentials& peer) { return peer.uid == geteuid(); }

std::string_view RequestBuffer::Text() const {
    // A request of the full 80 bytes may have no zero byte; the text is then all 80.
    std::size_t n = length < kMaxRequest ? length : kMaxRequest;
    std::string_view all(bytes.data(), n);
    auto zero = all.find('\0');
    return zero == std::string_view::npos ? all : all.substr(0, zero);
}

MeasPipeConnection::MeasPipeConnection(int fd, PeerCredentials peer) : m_fd(fd), m_peer(peer) {}

MeasPipeConnection::~MeasPipeConnection() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

MeasPipeConnection::Read MeasPipeConnection::ReadRequest(RequestBuffer& request, int timeoutMs) {
    request.bytes.fill('\0');
    request.length = 0;
    // The last byte of the buffer is never written: the text always ends inside.
    detail::Received r = detail::ReceiveMessage(m_fd, request.bytes.data(), kMaxRequest, timeoutMs);
    if (r.error == ETIMEDOUT) {
        return Read::TimedOut;
    }
    if (r.error != 0) {
        return Read::Error;
    }
    // A message flag of false means the peer closed; an empty message is a request of length 0 and
    // is returned as Ok.
    if (!r.message) {
        return Read::Closed;
    }
    // The reported length can exceed the room given, which is how an oversized request shows. The
    // buffer is wiped and length stays 0, so its cut-off start cannot be taken for a request.
    if (r.length > kMaxRequest) {
        request.bytes.fill('\0');
        return Read::TooLong;
    }
    request.length = r.length;
    return Read::Ok;
}

bool MeasPipeConnection::Reply(std::string_view bytes, int timeoutMs) {
    return detail::SendMessage(m_fd, bytes.data(), bytes.size(), timeoutMs) == 0;
}

// The descriptor stays open until the destructor, so a thread still waiting on it never meets a
// number that has been reused.
void MeasPipeConnection::Shutdown() { shutdown(m_fd, SHUT_RDWR); }

MeasPipeListener::MeasPipeListener() : m_check(SameUser) {}

MeasPipeListener::~MeasPipeListener() { Close(); }

void MeasPipeListener::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
        // Only the file this listener bound is removed.
        struct stat st {};
        if (lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino) unlink(m_path.c_str());
    }
    if (m_wake >= 0) {
        close(m_wake);
        m_wake = -1;
    }
}

bool MeasPipeListener::Open(const std::string& path, std::string& error) {
    // Without this, reopening the same path would find this listener's own socket alive and
    // refuse. It also means that a failed Open leaves the listener closed.
    Close();
    sockaddr_un addr{};
    socklen_t length = 0;
    if (!detail::FillAddress(path, addr, length)) {
        error = "socket path too long: " + path;
        return false;
    }
    if (!PreparePipeDirectory(ParentOf(path), error)) {
        return false;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link at the path is rejected as not a socket.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + " exists and is not a socket";
            return false;
        }
        if (SomeoneListens(addr, length)) {
            error = "another server listens on " + path;
            return false;
        }
        unlink(path.c_str());
    }
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("cannot create the socket: ") + std::strerror(errno);
        return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        // The error text is built before close, which may change errno.
        error = "cannot bind " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    // The folder is closed to others already; the file is too, whatever the
    // umask was.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd, kBacklog) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        close(fd);
        unlink(path.c_str());
        return false;
    }
    // From bind onwards each failure has to remove the new file as well as close the descriptor.
    // The members are set only once every step has succeeded.
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = std::string("cannot create the wake-up event: ") + std::strerror(errno);
        close(fd);
        unlink(path.c_str());
        return false;
    }
    struct stat bound {};
    // Device and inode identify this very file, so Close can tell it from one that later takes the
    // same path.
    lstat(path.c_str(), &bound);
    m_fd = fd;
    m_wake = wake;
    m_path = path;
    m_dev = bound.st_dev;
    m_ino = bound.st_ino;
    m_stopped = false;
    return true;
}

// An empty function falls back to SameUser, so Accept can call m_check without testing it.
void MeasPipeListener::SetPeerCheck(PeerCheck check) { m_check = check ? std::move(check) : PeerCheck(SameUser); }

std::unique_ptr<MeasPipeConnection> MeasPipeListener::Accept() {
    while (m_fd >= 0 && !m_stopped) {
        pollfd p[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return nullptr;
        }
        // The event is not read, so it stays signalled and later calls return at once too, until
        // Open creates a new one.
        if (m_stopped || (p[1].revents & POLLIN) != 0) {
            return nullptr;
        }
        if ((p[0].revents & (POLLERR | POLLNVAL)) != 0) {
            return nullptr;
        }
        // The client may have gone since poll returned. As the listening socket does not block,
        // that gives an error and another wait instead of a hang that Stop could not end.
        int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return nullptr;
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred;
        PeerCredentials peer{cred.pid, cred.uid, cred.gid};
        // The kernel's answer must be complete before the check sees it. A peer whose socket
        // cannot be set up for credentials is counted as refused too.
        if (!known || !m_check(peer) || !detail::PassCredentials(fd)) {
            ++m_refused;
            close(fd);
            continue;
        }
        return std::make_unique<MeasPipeConnection>(fd, peer);
    }
    return nullptr;
}

void MeasPipeListener::Stop() {
    // Set before the event is written, so Accept also sees it when it is between two waits.
    m_stopped = true;
    if (m_wake >= 0) {
        eventfd_write(m_wake, 1);
    }
}

}  // namespace measpipe
