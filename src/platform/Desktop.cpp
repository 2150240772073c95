/*
 * Starts programs straight from argument vectors, so text handed in is never interpreted by a
 * command line of its own. A command line goes through SplitCommandLine into a vector, and Spawn
 * turns that vector into a child process. ShellExecute adds one choice before this: a bare target
 * becomes the single argument of xdg-open, while a target with parameters is itself the program.
 * BrowserCommand starts nothing and only searches PATH. RealDesktop hands the same stateless
 * object to every caller.
 */
#include "Desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace tavrix {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Starts argv detached; returns the pid or -1.
pid_t Spawn(const std::vector<std::string>& args, bool wait) {
    if (args.empty() || args[0].empty()) return -1;
    std::vector<char*> argv;
    // The pointers borrow the strings of args, which must stay unchanged until posix_spawnp has
    // returned.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    // An ignored signal stays ignored across exec. SIGPIPE, which InstallInterruptFlag ignores,
    // would otherwise stay ignored in the child as well.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Ctrl-C in the terminal signals the foreground process group, so a child in a group of its
    // own is not stopped along with the caller.
    posix_spawnattr_setpgroup(&attr, 0);  // its own process group
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // keep only stdin, stdout, stderr

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return -1;
    if (wait) {
        // A signal can interrupt the wait before the child has ended, hence the retry on EINTR.
        // Once this loop is done the child has been collected, so the pid returned is only a
        // number to report.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    } else {
        // Nobody waits for a detached program; this thread collects its exit so that it never
        // lingers as a zombie.
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return pid;
}

std::string Unquote(const std::string& s) {
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string dirs(path);
    size_t start = 0;
    // The bound includes dirs.size() so that an empty last entry is tried too: for "/bin:" the
    // second round starts at 5, equal to the size, and tests the current folder.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        // An empty entry of PATH means the current folder.
        const std::string candidate =
            (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + program;
        struct stat st;
        // Folders usually pass X_OK as well, since it means searchable for them, so the
        // regular-file test is needed to rule them out.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

class LinuxDesktop final : public Desktop {
  public:
    void ShellExecute(const std::string&, const std::string& File,
                      const std::string& Params) override {
        const std::string file = Unquote(File);
        if (file.empty()) return;
        if (Params.empty()) {
            Spawn({"xdg-open", file}, false);
        } else {
            std::vector<std::string> args = SplitCommandLine(Params);
            // Inserted after the split, so blanks in the file name cannot break it into several
            // arguments.
            args.insert(args.begin(), file);
            Spawn(args, false);
        }
    }

    pid_t CreateProcess(const std::string& CommandLine, bool Wait) override {
        return Spawn(SplitCommandLine(CommandLine), Wait);
    }

    std::string BrowserCommand() override {
        const std::string opener = FindOnPath("xdg-open");
        return opener.empty() ? std::string() : "\"" + opener + "\" \"%1\"";
    }
};

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
    std::vector<std::string> args;
    const std::string& s = CommandLine;
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i == s.size()) return args;

    // The program: quotes only group; backslashes are path characters.
    std::string program;
    bool quoted = false;
    for (; i < s.size() && (quoted || !IsBlank(s[i])); ++i) {
        if (s[i] == '"') {
            quoted = !quoted;
        } else {
            program.push_back(s[i]);
        }
    }
    // Pushed even when empty, as for a command line of just two quotes; Spawn then answers -1.
    args.push_back(program);

    for (;;) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        if (i == s.size()) break;
        std::string arg;
        quoted = false;
        while (i < s.size() && (quoted || !IsBlank(s[i]))) {
            if (s[i] == '\\') {
                size_t n = 0;
                while (i < s.size() && s[i] == '\\') ++n, ++i;
                // Backslashes count as escapes only before a quote. Three and a quote give one
                // backslash and a literal quote, which is consumed here; two and a quote give one
                // backslash, and the quote is left for the next round, where it opens or closes a
                // group.
                if (i < s.size() && s[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (s[i] == '"') {
                // Inside a group, a doubled quote yields one quote and the group stays open, so
                // "a""b" becomes a"b.
                if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
                    arg.push_back('"');  // "" inside quotes
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(s[i++]);
            }
        }
        // An argument written as "" arrives here empty and is kept, so later arguments hold their
        // positions.
        args.push_back(arg);
    }
    return args;
}

Desktop& RealDesktop() {
    static LinuxDesktop desktop;
    return desktop;
}

}  // namespace tavrix
