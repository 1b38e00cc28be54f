// Sets one password of the libraries: reads it (twice from a terminal, without
// echo) and writes only its salted hash into a password file.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "password_store.h"

namespace {

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: orva_set_password [--file FILE] KEY\n"
                 "\n"
                 "Sets one password of the Orvalux libraries. The password is read twice from\n"
                 "the terminal without echo, or as the first line of standard input when that\n"
                 "is not a terminal; only its salted hash (PBKDF2-HMAC-SHA-256, %u iterations)\n"
                 "is written. A password has at least 3 characters.\n"
                 "\n"
                 "  KEY          Master, DefaultOperator, or Operator.<library>\n"
                 "               (Operator.HueTrim, Operator.Plateau)\n"
                 "  --file FILE  the password file to write, by default\n"
                 "               $XDG_CONFIG_HOME/orvalux-passwords.conf (~/.config when unset);\n"
                 "               the program directory's passwords.default holds the\n"
                 "               installation's defaults\n"
                 "  --help       this text\n",
                 secret::kRecordIterations);
}

// One line of standard input; with a terminal the typed characters are not shown.
bool ReadLine(const char* prompt, std::string* line) {
    // Decides the whole mode: from a pipe or file there is no prompt and no change of terminal
    // settings.
    const bool tty = isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        // The prompt goes to standard error, so standard output carries only the final result
        // line.
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        // Only the echo is switched off; line editing stays on, so backspace still works while
        // typing.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    // False only when the input ends before any character. An empty line succeeds with an empty
    // string and is caught later by the length check; a last line without a line end is accepted.
    const bool ok = bool(std::getline(std::cin, *line));
    if (tty) {
        // Runs whether or not a line was read, so the user's shell does not stay without echo. The
        // line end is printed by hand because the typed Enter was not shown either.
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    // Input piped from a CRLF file would otherwise make the carriage return part of the password.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, key;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            Usage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--file") && i + 1 < argc) {
            file = argv[++i];
        } else if (argv[i][0] != '-' && key.empty()) {
            // The key may stand before or after --file. A second key, an unknown option or --file
            // without a value falls through to the usage text and exit code 2.
            key = argv[i];
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (key.empty()) {
        Usage(stderr);
        return 2;
    }
    // Checked before the prompt, so a mistyped key is reported before a password is typed.
    if (!secret::IsPasswordKey(key)) {
        std::fprintf(stderr, "orva_set_password: '%s' is not a password key (see --help)\n", key.c_str());
        return 2;
    }

    std::string password, again;
    if (!ReadLine("New password: ", &password)) {
        std::fprintf(stderr, "orva_set_password: no password given\n");
        return 1;
    }
    // Only a terminal asks twice; from other input a single line is read and again stays unused.
    if (isatty(STDIN_FILENO) && (!ReadLine("Repeat the password: ", &again) || again != password)) {
        std::fprintf(stderr, "orva_set_password: the two entries differ; nothing written\n");
        return 1;
    }
    if (password.size() < 3) {
        std::fprintf(stderr, "orva_set_password: the password is too short; nothing written\n");
        return 1;
    }

    secret::PasswordStore store(file.empty() ? secret::PasswordStore::DefaultPath() : file,
                                std::vector<std::string>{});
    // A file that does not exist is no error: the first password set creates it. Only a file that
    // exists and fails to load stops the program.
    if (!store.Load() && access(store.Path().c_str(), F_OK) == 0) {
        // Its other passwords would be lost.
        std::fprintf(stderr, "orva_set_password: %s exists but cannot be read; nothing written\n",
                     store.Path().c_str());
        return 1;
    }
    if (!store.Set(key, password)) {
        std::fprintf(stderr, "orva_set_password: cannot write %s\n", store.Path().c_str());
        return 1;
    }
    // Names the key and the file, never the password itself.
    std::printf("orva_set_password: wrote %s to %s (salted PBKDF2-HMAC-SHA-256 hash, %u iterations)\n", key.c_str(),
                store.Path().c_str(), secret::kRecordIterations);
    return 0;
}
