#pragma once
// Helpers shared by the server's and the client's side of the socket.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <string>

namespace measpipe::detail {

// The address of a socket path; false when the path does not fit.
bool FillAddress(const std::string& path, sockaddr_un& addr, socklen_t& length);

// Waits until fd is ready for `events` (poll flags): 1 ready, 0 time is up,
// -1 failed (errno set). A timeout below 0 waits without limit.
int WaitFor(int fd, short events, int timeoutMs);

// Lets fd's received messages carry the sender's credentials, which is how an
// empty message (credentials, length 0) differs from the peer's end (nothing).
bool PassCredentials(int fd);

struct Received {
    int error = 0;            // errno value, or ETIMEDOUT
    bool message = false;     // false: the peer ended the connection
    std::size_t length = 0;   // the message's whole length, also beyond capacity
};
// Receives one message into buffer (at most capacity bytes are stored).
Received ReceiveMessage(int fd, char* buffer, std::size_t capacity, int timeoutMs);

// Sends one message; 0 or an errno value (ETIMEDOUT when it cannot go in time).
int SendMessage(int fd, const char* bytes, std::size_t length, int timeoutMs);

}  // namespace measpipe::detail
