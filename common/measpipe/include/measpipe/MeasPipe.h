#pragma once
// The measurement request socket between Orvalux and the programs that ask it
// for readings: its one name, where it lives, its request tags and the client
// call. Server and client read the name from here, so they always meet.
//
// The socket is a Unix-domain SOCK_SEQPACKET socket (one message per request
// and per reply) in a folder only its user can open:
//   $XDG_RUNTIME_DIR/pipe/<name>, or /tmp/pipe-<uid>/<name> without it.
// No Qt here: the engine side, the tools and the tests use it alike.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {
class Profile;
}

namespace measpipe {

// The socket's name, shared by server and client.
inline constexpr char kPipeName[] = "ORVA";
// A program's profile may name another socket (for both sides): section, key.
inline constexpr char kProfileSection[] = "MeasPipe";
inline constexpr char kProfileKey[] = "Name";

// Requests: the first 12 characters select one; "[Sample    ]" carries its
// values after one separator ("[Sample    ] 0 250.0 0 0 0").
inline constexpr char kTagSample[] = "[Sample    ]";
inline constexpr char kTagReadData[] = "[ReadData  ]";
inline constexpr char kTagClearAll[] = "[ClearAll  ]";
inline constexpr std::size_t kTagLength = 12;

// A request is at most this many bytes; the client sends every request as a
// message of exactly this size (the text, its zero byte, zeros after).
inline constexpr std::size_t kMaxRequest = 80;
// Room for a reply.
inline constexpr std::size_t kMaxReply = 65535;

// Replies of a sample request, as sent (each followed by its zero byte).
inline constexpr char kReplyOk[] = "[OK]";
inline constexpr char kReplyTimeOut[] = "[TimeOut]";

// The name from a profile's override, else kPipeName. An override that is not
// a plain file name (empty, "/", "." or "..", too long for a socket path) is
// ignored.
std::string PipeNameFromProfile(const platform::Profile& profile);
// True for a name that can serve as the socket's file name.
bool IsValidPipeName(std::string_view name);

// The user's folder for the socket ($XDG_RUNTIME_DIR/pipe, or /tmp/pipe-<uid>
// when that variable is unset or empty), without a trailing '/'.
std::string PipeDirectory();
// The socket's path for a name (empty: kPipeName).
std::string PipePath(std::string_view name = kPipeName);

// How a client call goes.
struct MeasPipeCall {
    std::string name = kPipeName;  // socket name (see PipeNameFromProfile)
    std::string path;              // full socket path; when set, wins over name
    // How long the connection may take while the server is busy with another
    // client (a waiting client queues), and how long the reply may take once
    // the request is sent; a value below 0 waits without limit. A sample
    // request waits up to 180 s in the server, so the default leaves room for
    // one queued request before this one.
    int connectTimeoutMs = 10000;
    int replyTimeoutMs = 400000;
    // false: the request text is sent as one message of kMaxRequest bytes (its
    // zero byte and zeros after it). true: its bytes are sent exactly as given
    // (for tools and tests that speak the raw protocol).
    bool raw = false;
};

// The result of a call.
struct MeasPipeReply {
    // 0 when a reply came. Otherwise an errno value: ENOENT or ECONNREFUSED no
    // server, ETIMEDOUT no connection or no reply in time, ECONNRESET the
    // server closed the connection without a reply, EACCES the server is
    // another user's process, EMSGSIZE a request too long to send.
    int error = 0;
    // The reply's bytes as received: a text reply ends with its zero byte, an
    // empty reply has none.
    std::string bytes;

    bool Ok() const { return error == 0; }
    // The reply up to its first zero byte.
    std::string Text() const;
};

// Connects to the server, sends one request, receives its one reply and
// closes. Thread-safe; blocks the calling thread for at most the call's
// time-outs.
MeasPipeReply MeasPipeRequest(std::string_view request, const MeasPipeCall& call = {});

}  // namespace measpipe
