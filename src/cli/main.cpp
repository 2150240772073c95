// tavrix-cli: the rename run from the command line.
//
//   tavrix-cli [-r|--subfolders] [-n|--dry-run] FOLDER OLD_PATTERN NEW_PATTERN
//
// Exit codes: see CliRun.h and --help.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "CliRun.h"
#include "platform/Messages.h"

namespace {

// Where the catalogues are: installed, share/locale beside bin/; in the build tree, its locale/.
std::string LocaleFolders() {
    char exe[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    if (n <= 0) return {};
    std::string folder(exe, static_cast<size_t>(n));
    folder.erase(folder.find_last_of('/'));
    return folder + "/../share/locale:" + folder + "/../../locale";
}

}  // namespace

int main(int argc, char** argv) {
    // The user's language, when Tavrix speaks it (where its catalogues are is asked only then).
    if (!tavrix::MessageLanguages().empty()) tavrix::LoadMessages("tavrix", LocaleFolders());
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tavrix::RunCli(args, stdout, stderr);
}
