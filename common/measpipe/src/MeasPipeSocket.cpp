/*
 * Builds Unix socket addresses and moves whole messages through a socket under a time limit. Both
 * transfer directions use non-blocking calls and leave the waiting to one poll loop, so a peer
 * that stalls cannot hold the caller past that wait. Credentials must be switched on for a
 * receiving socket before an empty message can be told from the end of the connection.
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "Socket.h"

namespace measpipe::detail {

bool FillAddress(const std::string& path, sockaddr_un& addr, socklen_t& length) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // One byte stays free for the closing zero: with a 108-byte sun_path the longest path is 107
    // bytes. An embedded zero would cut the name short.
    if (path.empty() || path.size() >= sizeof addr.sun_path || path.find('\0') != std::string::npos) {
        return false;
    }
    std::memcpy(addr.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

int WaitFor(int fd, short events, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so a wait resumed after a signal gets just the time left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = ms < 0 ? 0 : static_cast<int>(ms);
        }
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, left);
        // Errors and hang-ups also count as ready; the following recvmsg or send reports them.
        if (n > 0) {
            return 1;
        }
        if (n == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

bool PassCredentials(int fd) {
    int one = 1;
    return setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &one, sizeof one) == 0;
}

Received ReceiveMessage(int fd, char* buffer, std::size_t capacity, int timeoutMs) {
    Received r;
    for (;;) {
        int ready = WaitFor(fd, POLLIN, timeoutMs);
        if (ready <= 0) {
            r.error = ready == 0 ? ETIMEDOUT : errno;
            return r;
        }
        iovec io{buffer, capacity};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // MSG_TRUNC makes the result the full message length, so 300 bytes into a 256-byte buffer
        // give 300.
        ssize_t n = recvmsg(fd, &msg, MSG_TRUNC | MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            r.error = errno;
            return r;
        }
        r.length = static_cast<std::size_t>(n);
        // Every message, an empty one too, carries the sender's credentials;
        // the end of the connection carries nothing.
        r.message = n > 0 || (msg.msg_controllen > 0 && CMSG_FIRSTHDR(&msg) != nullptr);
        return r;
    }
}

int SendMessage(int fd, const char* bytes, std::size_t length, int timeoutMs) {
    for (;;) {
        // Tries first and waits only when the socket is full; MSG_NOSIGNAL turns a vanished peer
        // into EPIPE instead of a signal.
        ssize_t n = send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT | MSG_EOR);
        if (n >= 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return errno;
        }
        int ready = WaitFor(fd, POLLOUT, timeoutMs);
        if (ready <= 0) {
            return ready == 0 ? ETIMEDOUT : errno;
        }
    }
}

}  // namespace measpipe::detail
