// tavrix-cli: the rename run from the command line.
//
//   tavrix-cli [-r|--subfolders] [-n|--dry-run] FOLDER OLD_PATTERN NEW_PATTERN
//
// Exit codes: 0 the run finished (refused moves included, see stderr); 1 the folder cannot be
// used; 2 wrong usage; 130 stopped by Ctrl-C (the finished line is still printed).
#include <string>
#include <vector>

#include "CliRun.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tavrix::RunCli(args, stdout, stderr);
}
