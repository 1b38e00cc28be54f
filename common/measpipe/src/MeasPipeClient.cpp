#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "Socket.h"
#include "measpipe/MeasPipe.h"

namespace measpipe {

namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

MeasPipeReply Failed(int error) {
    MeasPipeReply r;
    r.error = error;
    return r;
}

}  // namespace

std::string MeasPipeReply::Text() const {
    auto zero = bytes.find('\0');
    return zero == std::string::npos ? bytes : bytes.substr(0, zero);
}

MeasPipeReply MeasPipeRequest(std::string_view request, const MeasPipeCall& call) {
    if (request.size() > (call.raw ? kMaxReply : kMaxRequest)) {
        return Failed(EMSGSIZE);
    }
    std::string message(request);
    if (!call.raw) {
        // The text, its zero byte, and zeros up to the message's fixed size (a
        // text of the full size has no room for its zero byte).
        message.resize(kMaxRequest, '\0');
    }
    const std::string path = call.path.empty() ? PipePath(call.name) : call.path;
    sockaddr_un addr{};
    socklen_t length = 0;
    if (!detail::FillAddress(path, addr, length)) {
        return Failed(ENAMETOOLONG);
    }
    Fd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (fd.get() < 0 || !detail::PassCredentials(fd.get())) {
        return Failed(errno);
    }
    // A busy server keeps this client in its queue: the connection waits at
    // most the connect time (the kernel's send time-out bounds a connect).
    timeval tv{};
    if (call.connectTimeoutMs >= 0) {
        tv.tv_sec = call.connectTimeoutMs / 1000;
        tv.tv_usec = (call.connectTimeoutMs % 1000) * 1000;
        if (tv.tv_sec == 0 && tv.tv_usec == 0) {
            tv.tv_usec = 1;
        }
    }
    setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    while (connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        if (errno == EINTR) {
            continue;
        }
        return Failed(errno == EAGAIN || errno == EINPROGRESS ? ETIMEDOUT : errno);
    }
    // Only a server of this user may take the request and answer it.
    ucred cred{};
    socklen_t credLength = sizeof cred;
    if (getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &credLength) != 0 || cred.uid != geteuid()) {
        return Failed(EACCES);
    }
    if (int e = detail::SendMessage(fd.get(), message.data(), message.size(), call.connectTimeoutMs); e != 0) {
        return Failed(e == EPIPE ? ECONNRESET : e);
    }
    std::vector<char> buffer(kMaxReply);
    detail::Received r = detail::ReceiveMessage(fd.get(), buffer.data(), buffer.size(), call.replyTimeoutMs);
    if (r.error != 0) {
        return Failed(r.error);
    }
    if (!r.message) {
        return Failed(ECONNRESET);
    }
    if (r.length > buffer.size()) {
        return Failed(EMSGSIZE);
    }
    MeasPipeReply reply;
    reply.bytes.assign(buffer.data(), r.length);
    return reply;
}

}  // namespace measpipe
