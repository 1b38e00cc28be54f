// The socket's transport: one request and one reply per connection through the
// real socket, the folder and file modes, the peer check, and peers that
// misbehave.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "measpipe/MeasPipe.h"
#include "measpipe/MeasPipeListener.h"
#include "platform/profile.h"
#include "scratch.h"

using namespace measpipe;
using namespace std::chrono_literals;

namespace {

// A listener on a scratch folder whose thread serves each request with a
// handler until the test ends.
class Server {
public:
    using Handler = std::function<std::string(std::string_view request)>;
    Server(const std::string& path, Handler handler, PeerCheck check = {}) {
        std::string error;
        EXPECT_TRUE(listener.Open(path, error)) << error;
        if (check) {
            listener.SetPeerCheck(check);
        }
        thread = std::thread([this, handler] {
            while (auto c = listener.Accept()) {
                RequestBuffer request;
                if (c->ReadRequest(request, 500) == MeasPipeConnection::Read::Ok) {
                    c->Reply(handler(request.Text()), 2000);
                }
            }
        });
    }
    ~Server() {
        listener.Stop();
        thread.join();
    }
    MeasPipeListener listener;
    std::thread thread;
};

MeasPipeCall At(const std::string& path, bool raw = false) {
    MeasPipeCall c;
    c.path = path;
    c.raw = raw;
    c.replyTimeoutMs = 5000;
    return c;
}

std::string Echo(std::string_view r) { return "<" + std::string(r) + ">" + std::string(1, '\0'); }

// A raw client that connects and then acts by hand.
int ConnectRaw(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

}  // namespace

TEST(MeasPipePath, RuntimeFolderOrPrivateTmpFolder) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/77/", 1);
    EXPECT_EQ(PipePath(), "/run/user/77/pipe/ORVA");
    EXPECT_EQ(PipePath("Other"), "/run/user/77/pipe/Other");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(PipeDirectory(), "/tmp/pipe-" + std::to_string(geteuid()));
    setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(PipeDirectory(), "/tmp/pipe-" + std::to_string(geteuid()));
    if (old) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST(MeasPipePath, ProfileOverridesTheNameOnlyWithAPlainName) {
    ScratchDir dir;
    platform::Profile p(dir / "p.ini");
    EXPECT_EQ(PipeNameFromProfile(p), "ORVA");
    for (auto [value, expected] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Bench2", "Bench2"}, {"", "ORVA"}, {"../x", "ORVA"}, {"..", "ORVA"}, {"a/b", "ORVA"}}) {
        ASSERT_TRUE(p.WriteString(kProfileSection, kProfileKey, value));
        EXPECT_EQ(PipeNameFromProfile(p), expected) << value;
    }
    EXPECT_FALSE(IsValidPipeName(std::string(65, 'a')));
}

TEST(MeasPipeTransport, RequestAndReplyArriveWhole) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    Server server(path, Echo);
    MeasPipeReply r = MeasPipeRequest("[ReadData  ]", At(path));
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.bytes, std::string("<[ReadData  ]>") + '\0');
    EXPECT_EQ(r.Text(), "<[ReadData  ]>");

    // The folder and the socket are the user's alone.
    struct stat st {};
    ASSERT_EQ(stat((dir / "pipe").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(MeasPipeTransport, EmptyReplyDiffersFromNoReply) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    {
        Server server(path, [](std::string_view) { return std::string(); });
        MeasPipeReply r = MeasPipeRequest("[ClearAll  ]", At(path));
        ASSERT_TRUE(r.Ok()) << r.error;
        EXPECT_EQ(r.bytes, "");
    }
    // A request over 80 bytes is not served: the connection closes unanswered.
    Server server(path, Echo);
    MeasPipeReply r = MeasPipeRequest(std::string(81, 'x'), At(path, true));
    EXPECT_EQ(r.error, ECONNRESET);
    EXPECT_EQ(MeasPipeRequest(std::string(81, 'x'), At(path)).error, EMSGSIZE);
    // The server goes on with the next client.
    EXPECT_TRUE(MeasPipeRequest("[ReadData  ]", At(path)).Ok());
}

TEST(MeasPipeTransport, RequestIsReadOnlyInsideWhatCame) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    Server server(path, Echo);
    struct Case {
        std::string sent;
        std::string seen;
    } cases[] = {
        {"[ReadData  ]", "[ReadData  ]"},                                 // 12 bytes, no zero byte
        {"[ReadData  ] ", "[ReadData  ] "},                               // 13 bytes
        {std::string("[Sample]\0junk", 13), "[Sample]"},                  // text up to its zero byte
        {std::string(80, 'y'), std::string(80, 'y')},                     // full size, unterminated
        {"", ""},                                                         // an empty message
    };
    for (const Case& c : cases) {
        MeasPipeReply r = MeasPipeRequest(c.sent, At(path, true));
        ASSERT_TRUE(r.Ok()) << c.sent.size() << ": " << r.error;
        EXPECT_EQ(r.Text(), "<" + c.seen + ">") << c.sent.size();
    }
    // The client's own form: the text padded with zeros to 80 bytes.
    EXPECT_EQ(MeasPipeRequest("[Sample    ] 1 10.0 0 1 0", At(path)).Text(), "<[Sample    ] 1 10.0 0 1 0>");
}

TEST(MeasPipeTransport, PeerThatLeavesOrStallsDoesNotStopTheServer) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    Server server(path, Echo);
    close(ConnectRaw(path));  // leaves before its request
    int stalled = ConnectRaw(path);  // sends nothing: the server gives up on it
    int early = ConnectRaw(path);    // leaves right after its request, before the reply
    ASSERT_EQ(send(early, "[ReadData  ]", 12, 0), 12);
    close(early);
    MeasPipeReply r = MeasPipeRequest("[ReadData  ]", At(path));
    EXPECT_TRUE(r.Ok()) << r.error;
    close(stalled);
}

TEST(MeasPipeTransport, SecondClientWaitsForTheFirst) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    std::atomic<int> busy{0}, overlap{0};
    Server server(path, [&](std::string_view r) {
        if (busy.fetch_add(1) != 0) {
            overlap = 1;
        }
        std::this_thread::sleep_for(100ms);
        busy.fetch_sub(1);
        return Echo(r);
    });
    auto a = std::async(std::launch::async, [&] { return MeasPipeRequest("[Sample    ] a", At(path)); });
    auto b = std::async(std::launch::async, [&] { return MeasPipeRequest("[Sample    ] b", At(path)); });
    EXPECT_EQ(a.get().Text(), "<[Sample    ] a>");
    EXPECT_EQ(b.get().Text(), "<[Sample    ] b>");
    EXPECT_EQ(overlap.load(), 0);
}

TEST(MeasPipeTransport, PeerRefusedByTheCheckGetsNothing) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    std::atomic<uid_t> seenUid{0};
    // Stands in for a process of another user: the check sees its credentials
    // and says no.
    Server server(path, Echo, [&](const PeerCredentials& p) {
        seenUid = p.uid;
        return false;
    });
    MeasPipeReply r = MeasPipeRequest("[Sample    ] 0 250.0 0 0 0", At(path));
    EXPECT_EQ(r.error, ECONNRESET);
    EXPECT_EQ(seenUid.load(), geteuid());
    EXPECT_EQ(server.listener.RefusedPeers(), 1);
    EXPECT_TRUE(SameUser(PeerCredentials{getpid(), geteuid(), getegid()}));
    EXPECT_FALSE(SameUser(PeerCredentials{getpid(), geteuid() + 1, getegid()}));
}

TEST(MeasPipeTransport, NoServerAndBusyServerFailInTime) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    EXPECT_EQ(MeasPipeRequest("[ReadData  ]", At(path)).error, ENOENT);
    std::promise<void> release;
    auto released = release.get_future().share();
    Server server(path, [released](std::string_view r) {
        released.wait();
        return Echo(r);
    });
    MeasPipeCall quick = At(path);
    quick.replyTimeoutMs = 100;
    EXPECT_EQ(MeasPipeRequest("[ReadData  ]", quick).error, ETIMEDOUT);
    release.set_value();
}

TEST(MeasPipeListenerOpen, LeftoverSocketIsReplacedLiveServerIsNot) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    {
        // A leftover socket file that nobody listens on.
        std::string error;
        ASSERT_TRUE(PreparePipeDirectory(dir / "pipe", error)) << error;
        int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        close(fd);
    }
    Server server(path, Echo);
    EXPECT_TRUE(MeasPipeRequest("[ReadData  ]", At(path)).Ok());
    MeasPipeListener second;
    std::string error;
    EXPECT_FALSE(second.Open(path, error));
    EXPECT_NE(error.find("another server"), std::string::npos) << error;
    EXPECT_TRUE(MeasPipeRequest("[ReadData  ]", At(path)).Ok());

    // A plain file under the name is not the listener's to remove.
    WriteBytes(dir / "pipe/Plain", "x");
    EXPECT_FALSE(second.Open(dir / "pipe/Plain", error));
    EXPECT_EQ(ReadBytes(dir / "pipe/Plain"), "x");
}

TEST(MeasPipeListenerOpen, FolderMustBeTheUsersAndClosed) {
    ScratchDir dir;
    std::string error;
    // An open folder of this user is closed to others.
    ASSERT_EQ(mkdir((dir / "open").c_str(), 0777), 0);
    chmod((dir / "open").c_str(), 0777);
    ASSERT_TRUE(PreparePipeDirectory(dir / "open", error)) << error;
    struct stat st {};
    stat((dir / "open").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A link in its place is refused, whatever it points to.
    ASSERT_EQ(symlink((dir / "open").c_str(), (dir / "link").c_str()), 0);
    EXPECT_FALSE(PreparePipeDirectory(dir / "link", error));
    // A folder of another user is refused (only root can make one here).
    if (geteuid() == 0) {
        ASSERT_EQ(mkdir((dir / "theirs").c_str(), 0700), 0);
        ASSERT_EQ(chown((dir / "theirs").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(PreparePipeDirectory(dir / "theirs", error));
        EXPECT_NE(error.find("another user"), std::string::npos);
    }
}

TEST(MeasPipeTransport, ProcessOfAnotherUserIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a client under another uid";
    }
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    Server server(path, Echo);
    // Opened up by hand, so that the other user reaches the socket and only
    // the credential check stands in the way.
    chmod(dir.path.c_str(), 0755);
    chmod((dir / "pipe").c_str(), 0755);
    chmod(path.c_str(), 0666);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
            _exit(100);
        }
        MeasPipeCall call = At(path);
        call.replyTimeoutMs = 2000;
        _exit(MeasPipeRequest("[Sample    ] 0 250.0 0 0 0", call).error & 0x7f);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Not served: the client sees either its own refusal of a server of
    // another user or the closed connection.
    int error = WEXITSTATUS(status);
    EXPECT_TRUE(error == EACCES || error == ECONNRESET) << error;
    for (int i = 0; i < 200 && server.listener.RefusedPeers() == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(server.listener.RefusedPeers(), 1);
    EXPECT_TRUE(MeasPipeRequest("[ReadData  ]", At(path)).Ok());
}

TEST(MeasPipeListenerOpen, ClosingLeavesAnotherServersFileAlone) {
    ScratchDir dir;
    const std::string path = dir / "pipe/ORVA";
    auto first = std::make_unique<MeasPipeListener>();
    std::string error;
    ASSERT_TRUE(first->Open(path, error)) << error;
    unlink(path.c_str());  // someone removed its file; a second server took the name
    Server second(path, Echo);
    first.reset();
    EXPECT_TRUE(MeasPipeRequest("[ReadData  ]", At(path)).Ok());
}
