#pragma once
// The server's side of the measurement request socket: a listening socket that
// hands over one client at a time, each checked by its credentials, and the
// connection that reads one request and writes one reply.
#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "measpipe/MeasPipe.h"

namespace measpipe {

// Who is at the other end of a connection, as the kernel reports it.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Decides whether a peer may be served. The default serves processes of the
// server's own (effective) user only: the lamp is not for anyone else to drive.
using PeerCheck = std::function<bool(const PeerCredentials&)>;
bool SameUser(const PeerCredentials& peer);

// A request as read: a zeroed buffer one byte longer than the longest request,
// so that the text always ends inside it.
struct RequestBuffer {
    std::array<char, kMaxRequest + 1> bytes{};
    std::size_t length = 0;  // bytes received
    // The request as text: up to its first zero byte or the end of the bytes.
    std::string_view Text() const;
};

class MeasPipeConnection {
public:
    enum class Read {
        Ok,        // a request is in the buffer
        Closed,    // the peer went away before sending one
        TooLong,   // more than kMaxRequest bytes: not served
        TimedOut,  // nothing came in time
        Error,
    };

    explicit MeasPipeConnection(int fd, PeerCredentials peer);
    ~MeasPipeConnection();
    MeasPipeConnection(const MeasPipeConnection&) = delete;
    MeasPipeConnection& operator=(const MeasPipeConnection&) = delete;

    const PeerCredentials& Peer() const { return m_peer; }
    // Reads the one request (a timeout below 0 waits without limit).
    Read ReadRequest(RequestBuffer& request, int timeoutMs);
    // Sends the one reply as one message (an empty one is a message of length
    // 0); false when it could not be sent in time (the peer left, say).
    bool Reply(std::string_view bytes, int timeoutMs);
    // Ends a read or reply that waits, from any thread (the server stopping).
    void Shutdown();

private:
    int m_fd;
    PeerCredentials m_peer;
};

class MeasPipeListener {
public:
    MeasPipeListener();
    ~MeasPipeListener();  // closes the socket and removes its file
    MeasPipeListener(const MeasPipeListener&) = delete;
    MeasPipeListener& operator=(const MeasPipeListener&) = delete;

    // Creates the socket at a path: its folder is made when missing (mode 0700)
    // and must belong to this user and be closed to others; the socket file
    // gets mode 0600. A leftover socket file nobody listens on is replaced; a
    // live server on the path is left alone (false). On false, error says why.
    bool Open(const std::string& path, std::string& error);
    const std::string& Path() const { return m_path; }

    // Replaces the check of peers (tests inject one).
    void SetPeerCheck(PeerCheck check);

    // Waits for the next client that the peer check accepts; refused peers are
    // closed without a word and counted. nullptr when Stop was called or the
    // socket failed.
    std::unique_ptr<MeasPipeConnection> Accept();
    // Ends the current and every later Accept (any thread).
    void Stop();
    bool Stopped() const { return m_stopped.load(); }
    int RefusedPeers() const { return m_refused.load(); }

private:
    void Close();
    int m_fd = -1;
    int m_wake = -1;  // eventfd that Stop signals
    std::string m_path;
    // The socket file this listener made: a file put there later by another
    // server is not removed with it.
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    PeerCheck m_check;
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_refused{0};
};

// Makes the socket folder (mode 0700) when missing and checks that it is a real
// folder of this user that no one else may open; false with the reason.
bool PreparePipeDirectory(const std::string& dir, std::string& error);

}  // namespace measpipe
