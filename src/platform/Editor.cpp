/*
 * Picks an editor command, puts a text into a temporary file, runs the editor on it through the
 * shell, and reads the file back. The path WritePrivateFile hands out is what RunEditor,
 * ReadWholeFile and RemoveFile take; after a successful write, removing the file is up to the
 * caller. Failures come back as a TProblem built from errno, success as an empty one.
 */
#include "Editor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavrix {

namespace {

TProblem Failure(int Error, const std::string& What) {
    return {std::error_code(Error, std::generic_category()), What + ": " + std::strerror(Error)};
}

// Whether Name is an executable file in a folder of $PATH.
bool OnPath(const std::string& Name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With <=, an empty last entry is looked at too: for "/bin:" start becomes 5, the size, and
    // the folder "."; then 6 ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        if (access((folder + "/" + Name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string EditorCommand() {
    // The value is returned with its arguments and without a PATH look-up; RunEditor leaves
    // splitting it to the shell.
    for (const char* variable : {"VISUAL", "EDITOR"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return value;
    for (const char* editor : {"sensible-editor", "editor", "vi"})
        if (OnPath(editor)) return editor;
    return {};
}

TProblem WritePrivateFile(const std::string& Text, const std::string& Prefix, std::string& Path) {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over for /tmp, so the path does not depend on the working
    // directory.
    std::string folder = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string name = folder + "/" + Prefix + "XXXXXX";
    // mkstemp makes it 0600 and opens it exclusively: no other user's file or link is written.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Failure(errno, folder);
    size_t done = 0;
    while (done < Text.size()) {
        const ssize_t n = write(fd, Text.data() + done, Text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close and unlink may overwrite errno.
            const int error = errno;
            close(fd);
            unlink(name.c_str());
            return Failure(error, name);
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so that counts as a failure as well.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(name.c_str());
        return Failure(error, name);
    }
    Path = std::move(name);
    return {};
}

TProblem ReadWholeFile(const std::string& Path, std::string& Text) {
    // The editor may have replaced the file (a write to a new file, then a rename): it is
    // opened anew by its name.
    const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Failure(errno, Path);
    Text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            return Failure(error, Path);
        }
        if (n == 0) break;
        Text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return {};
}

void RemoveFile(const std::string& Path) {
    unlink(Path.c_str());
}

TProblem RunEditor(const std::string& Command, const std::string& Path, int& Status) {
    // As system() does: the editor has the terminal's Ctrl-C and Ctrl-\ to itself.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    // For "code --wait" the script is: code --wait "$@". The shell splits the command, but the
    // path arrives as a parameter and is never parsed as shell text.
    const std::string script = Command + " \"$@\"";
    const pid_t child = fork();
    if (child == 0) {
        // Ignored signals stay ignored across exec, so the child puts the old handling back before
        // it becomes the shell.
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        execl("/bin/sh", "sh", "-c", script.c_str(), "sh", Path.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent. The caller sees Status 127 and no problem.
        _exit(127);
    }
    TProblem problem;
    if (child < 0) {
        problem = Failure(errno, Command);
    } else {
        int status = 0;
        pid_t waited;
        do waited = waitpid(child, &status, 0);
        while (waited < 0 && errno == EINTR);
        if (waited < 0)
            problem = Failure(errno, Command);
        else
            Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return problem;
}

}  // namespace tavrix
