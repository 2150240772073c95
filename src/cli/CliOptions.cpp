#include "CliOptions.h"

namespace tavrix {

const char* const kCliUsage =
    "Usage: tavrix-cli [-r|--subfolders] [-n|--dry-run] FOLDER OLD_PATTERN NEW_PATTERN\n";

const char* const kCliHelp =
    "Renames every file and folder in FOLDER whose name matches OLD_PATTERN.\n"
    "\n"
    "In OLD_PATTERN '*' stands for any run of characters and '?' for exactly one; letters\n"
    "match regardless of case. In NEW_PATTERN {$1}, {$2}, ... stand for what the first,\n"
    "second, ... '*' matched. Every match inside a name is replaced; the rest of the name is\n"
    "kept. An existing file or folder is never replaced: such a rename is skipped.\n"
    "\n"
    "  -r, --subfolders  include all subfolders (folders whose names begin with '.' and\n"
    "                    symbolic links are never entered)\n"
    "  -n, --dry-run     rename nothing; print 'old path -> new name' for each planned rename\n"
    "  -h, --help        show this text\n"
    "\n"
    "Each renamed entry's old full path is printed, one a line; the run ends with\n"
    "\"Finished! Found and Renamed N files.\". An entry whose new name is its old name is left\n"
    "alone and not counted. On stderr, one line for each rename that is skipped and each folder\n"
    "that cannot be read, then a count of both:\n"
    "  skipped: PATH -> NEW NAME: reason\n"
    "  unreadable: FOLDER: reason\n"
    "Ctrl-C, SIGTERM and SIGHUP stop after the entry in hand; the finished line is still printed.\n"
    "\n"
    "Exit codes: 0 every matching entry went through; 1 the folder cannot be used; 2 wrong\n"
    "arguments; 3 some entries were skipped or folders could not be read; 4 the list could not\n"
    "be written (the run stops after the entry in hand); 128 + the signal's number when stopped\n"
    "by one (130 Ctrl-C, 129 SIGHUP, 143 SIGTERM).\n"
    "\n"
    "Example: tavrix-cli ~/Photos 'IMG*-*.JPG' 'IMG{$2}--{$1}.JPG'\n";

std::string ParseCliArgs(const std::vector<std::string>& Args, TCliOptions& Options) {
    std::vector<std::string> positional;
    bool optionsDone = false;
    for (const std::string& a : Args) {
        if (optionsDone || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
        } else if (a == "--") {
            optionsDone = true;
        } else if (a == "-h" || a == "--help") {
            Options.Help = true;
            return {};
        } else if (a == "-r" || a == "--subfolders") {
            Options.Run.SubFolders = true;
        } else if (a == "-n" || a == "--dry-run") {
            Options.Run.DryRun = true;
        } else if (a == "-rn" || a == "-nr") {
            Options.Run.SubFolders = Options.Run.DryRun = true;
        } else {
            return "unknown option '" + a + "' (use -- before a pattern that begins with '-')";
        }
    }
    if (positional.size() != 3) {
        return "expected FOLDER OLD_PATTERN NEW_PATTERN, got " + std::to_string(positional.size()) +
               " argument" + (positional.size() == 1 ? "" : "s");
    }
    Options.Run.Folder = positional[0];
    Options.Run.OldPattern = positional[1];
    Options.Run.NewPattern = positional[2];
    return {};
}

}  // namespace tavrix
