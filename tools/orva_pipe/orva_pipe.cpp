// Sends one request to Orvalux's measurement socket and prints the reply.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppGlobals.h"
#include "measpipe/MeasPipe.h"
#include "platform/profile.h"

namespace {

// Exit codes: the reply came and is no failure; the reply reports a failure;
// no reply; bad arguments.
constexpr int kExitOk = 0;
// Lets a script tell a reply that reports a failure from a missing reply (2); in both cases the
// request had been attempted.
constexpr int kExitFailReply = 1;
constexpr int kExitNoReply = 2;
constexpr int kExitUsage = 64;

// The arguments must keep the order and types of the format's placeholders. The tags, size limit
// and default timeout are taken from the measpipe constants and a default-constructed call, so the
// text follows them when they change.
void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: orva_pipe [options] sample [AUTO TIME SPARE1 SPARE2 GROUP]\n"
                 "       orva_pipe [options] readdata | clearall\n"
                 "       orva_pipe [options] --request TEXT\n"
                 "\n"
                 "Sends one request to Orvalux's measurement socket and prints the reply's\n"
                 "text (an empty reply prints nothing).\n"
                 "\n"
                 "  sample ...      \"%s\" with the values given, for instance\n"
                 "                  sample 0 250.0 0 0 0 (integration time 250 ms) or\n"
                 "                  sample 1 10.0 0 1 0 (automatic integration time)\n"
                 "  readdata        \"%s\": the current result as one line\n"
                 "  clearall        \"%s\": saves the run and starts a new one\n"
                 "  --request TEXT  any request text\n"
                 "  --raw           send the text's bytes exactly, not as an %zu-byte message\n"
                 "  --name NAME     the socket's name (default: Orvalux's profile, else \"%s\")\n"
                 "  --path PATH     the socket's full path (default %s)\n"
                 "  --timeout MS    longest wait for the reply (default %d; -1 no limit)\n"
                 "  --help          this text\n"
                 "\n"
                 "Exit status: 0 a reply, 1 a reply of \"[Fail:...]\" or \"%s\", 2 no reply\n"
                 "(the message says why), 64 bad arguments.\n",
                 measpipe::kTagSample, measpipe::kTagReadData, measpipe::kTagClearAll, measpipe::kMaxRequest,
                 measpipe::kPipeName, measpipe::PipePath().c_str(), measpipe::MeasPipeCall{}.replyTimeoutMs,
                 measpipe::kReplyTimeOut);
}

// Accepts a whole decimal number from -1 (no limit) to 2147483647. Empty text, "250ms" and "-2"
// are refused, and value then keeps what it had.
bool ParseInt(const char* text, int& value) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < -1 || v > 0x7fffffff) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    measpipe::MeasPipeCall call;
    // Set before the options are read, so that --name can replace the profile's name.
    call.name = measpipe::PipeNameFromProfile(OpenAppProfile());
    std::string request;
    bool haveRequest = false;
    int i = 1;
    // Stops at the first argument that is not a complete option and leaves i there. Options must
    // therefore precede the command: after "sample" even "--raw" becomes part of the request text.
    // An unknown option, or one without its value, is taken as the command word below and ends in
    // the usage text.
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            Usage(stdout);
            return kExitOk;
        }
        if (a == "--raw") {
            call.raw = true;
        } else if ((a == "--name" || a == "--path" || a == "--timeout" || a == "--request") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "--name") {
                if (!measpipe::IsValidPipeName(v)) {
                    std::fprintf(stderr, "orva_pipe: not a socket name: %s\n", v);
                    return kExitUsage;
                }
                call.name = v;
            } else if (a == "--path") {
                call.path = v;
            } else if (a == "--request") {
                request = v;
                // A separate flag, because --request "" is a valid request with empty text.
                haveRequest = true;
            } else if (!ParseInt(v, call.replyTimeoutMs)) {
                std::fprintf(stderr, "orva_pipe: not a time in ms: %s\n", v);
                return kExitUsage;
            }
        } else {
            break;
        }
    }
    if (!haveRequest && i < argc) {
        std::string word = argv[i++];
        if (word == "sample") {
            request = measpipe::kTagSample;
            // The values are joined with single spaces and not checked here: "sample 0 250.0 0 0
            // 0" becomes the tag followed by " 0 250.0 0 0 0".
            for (; i < argc; ++i) {
                request += ' ';
                request += argv[i];
            }
        } else if (word == "readdata" && i == argc) {
            // Reached only when i equals argc, that is with no words after the command; extra
            // words lead to the usage text.
            request = measpipe::kTagReadData;
        } else if (word == "clearall" && i == argc) {
            request = measpipe::kTagClearAll;
        } else {
            Usage(stderr);
            return kExitUsage;
        }
        haveRequest = true;
    }
    // Catches two cases: no command at all, and words left over after --request TEXT, where the
    // command block was skipped.
    if (!haveRequest || i < argc) {
        Usage(stderr);
        return kExitUsage;
    }
    measpipe::MeasPipeReply reply = measpipe::MeasPipeRequest(request, call);
    if (!reply.Ok()) {
        // The full path, when given, is named in place of the path made from the name. reply.error
        // is read as an errno value.
        std::fprintf(stderr, "orva_pipe: no reply from %s: %s\n",
                     call.path.empty() ? measpipe::PipePath(call.name).c_str() : call.path.c_str(),
                     std::strerror(reply.error));
        return kExitNoReply;
    }
    std::string text = reply.Text();
    if (!text.empty()) {
        std::printf("%s\n", text.c_str());
    }
    // rfind with position 0 tests only the start of the text. The reply has already been printed,
    // so a script gets the failure text as well as exit code 1; an empty reply counts as success.
    if (text.rfind("[Fail:", 0) == 0 || text == measpipe::kReplyTimeOut) {
        return kExitFailReply;
    }
    return kExitOk;
}
