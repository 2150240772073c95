// tavrix-cli: the rename run from the command line.
//
//   tavrix-cli [-r|--subfolders] [-n|--dry-run] FOLDER OLD_PATTERN NEW_PATTERN
//
// Exit codes: see CliRun.h and --help.
#include <string>
#include <vector>

#include "CliRun.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tavrix::RunCli(args, stdout, stderr);
}
