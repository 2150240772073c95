#include "CliRun.h"

#include <unistd.h>

#include <cstring>

#include "finder/FileFinder.h"
#include "finder/RenameRun.h"
#include "platform/Console.h"
#include "platform/MessagePump.h"

namespace tavrix {

namespace {

constexpr const char* kUsage =
    "Usage: tavrix-cli [-r|--subfolders] [-n|--dry-run] FOLDER OLD_PATTERN NEW_PATTERN\n";

constexpr const char* kHelp =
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
    "\"Finished! Found and Renamed N files.\". A skipped rename is reported on stderr as\n"
    "'skipped: PATH -> NEW NAME: reason'. Ctrl-C stops after the entry in hand.\n"
    "\n"
    "Example: tavrix-cli ~/Photos 'IMG*-*.JPG' 'IMG{$2}--{$1}.JPG'\n";

// Prints what the run does, with a live status line on a terminal.
class CliView final : public TRunView {
  public:
    CliView(std::FILE* out, std::FILE* err, bool dryRun)
        : out_(out), err_(err), dryRun_(dryRun), live_(IsTerminal(fileno(err))) {}

    void EntryRenamed(const std::string& oldPath, const std::string& newName) override {
        ClearStatus();
        std::fwrite(oldPath.data(), 1, oldPath.size(), out_);
        if (dryRun_) {
            std::fputs(" -> ", out_);
            std::fwrite(newName.data(), 1, newName.size(), out_);
        }
        std::fputc('\n', out_);
    }

    void EntryRefused(const std::string& oldPath, const std::string& newName, int error) override {
        ClearStatus();
        std::fflush(out_);
        ++refused_;
        std::fprintf(err_, "skipped: %s -> %s: %s\n", oldPath.c_str(), newName.c_str(),
                     RefusalReason(error).c_str());
    }

    bool StopRequested() override { return InterruptRequested(); }

    // Called after every listed entry.
    void Listed(const std::string& folder, int32_t renamed) {
        ++seen_;
        if (!live_) return;
        const int64_t now = MonotonicMs();
        if (now - lastDraw_ < 100) return;
        lastDraw_ = now;
        std::string line =
            std::to_string(seen_) + " seen, " + std::to_string(renamed) + " renamed, in " + folder;
        const size_t width = static_cast<size_t>(TerminalColumns(fileno(err_))) - 1;
        if (line.size() > width) line = "..." + line.substr(line.size() - width + 3);
        std::fprintf(err_, "\r\033[K%s", line.c_str());
        std::fflush(err_);
        statusShown_ = true;
    }

    void ClearStatus() {
        if (!statusShown_) return;
        std::fputs("\r\033[K", err_);
        statusShown_ = false;
    }

    int refused() const { return refused_; }

  private:
    std::FILE* out_;
    std::FILE* err_;
    bool dryRun_;
    bool live_;
    bool statusShown_ = false;
    int64_t lastDraw_ = 0;
    int64_t seen_ = 0;
    int refused_ = 0;
};

}  // namespace

int RunCli(const std::vector<std::string>& Args, std::FILE* Out, std::FILE* Err) {
    bool subFolders = false;
    bool dryRun = false;
    std::vector<std::string> positional;
    bool optionsDone = false;
    for (const std::string& a : Args) {
        if (!optionsDone && a == "--") {
            optionsDone = true;
        } else if (!optionsDone && (a == "-h" || a == "--help")) {
            std::fputs(kUsage, Out);
            std::fputs(kHelp, Out);
            return kExitOk;
        } else if (!optionsDone && (a == "-r" || a == "--subfolders")) {
            subFolders = true;
        } else if (!optionsDone && (a == "-n" || a == "--dry-run")) {
            dryRun = true;
        } else if (!optionsDone && (a == "-rn" || a == "-nr")) {
            subFolders = dryRun = true;
        } else if (!optionsDone && a.size() > 1 && a[0] == '-') {
            std::fprintf(Err,
                         "tavrix-cli: unknown option '%s' (use -- before a pattern that begins "
                         "with '-')\n%s",
                         a.c_str(), kUsage);
            return kExitUsage;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 3) {
        std::fprintf(Err,
                     "tavrix-cli: expected FOLDER OLD_PATTERN NEW_PATTERN, got %zu argument%s\n%s",
                     positional.size(), positional.size() == 1 ? "" : "s", kUsage);
        return kExitUsage;
    }
    const std::string& folder = positional[0];
    TSearchRec rec;
    if (const int err = StatEntry(folder, rec); err != 0) {
        std::fprintf(Err, "tavrix-cli: %s: %s\n", folder.c_str(),
                     err == ENOENT ? "no such folder" : std::strerror(err));
        return kExitBadFolder;
    }
    if ((rec.Attr & faDirectory) == 0) {
        // A symbolic link to a folder is fine as the starting point: the user named it.
        TSearchRec target;
        if (StatEntry(folder + "/", target) != 0 || (target.Attr & faDirectory) == 0) {
            std::fprintf(Err, "tavrix-cli: %s: not a folder\n", folder.c_str());
            return kExitBadFolder;
        }
    }

    TRenameState state;
    state.PrepareRun(folder, positional[1], positional[2], dryRun);
    CliView view(Out, Err, dryRun);

    TFileFinder finder;
    finder.SetFileAttr(faAnyFile);
    finder.SetIgnoreCase(true);
    finder.SetFuzzySearch(true);
    finder.SetReadDetails(false);  // the run uses only the name and the folder bit
    finder.SetRoot(folder.back() == '/' ? folder : folder + "/");
    finder.SetSubFolders(subFolders);
    finder.SetFilename(positional[1]);
    finder.OnFileFound = [&](TFileFinder&, const std::string& dir, const TSearchRec& entry,
                             bool& stop) { state.HandleFoundEntry(dir, entry, stop, view); };
    finder.SetStatusLabel([&](const std::string& dir) { view.Listed(dir, state.FRenamed); });

    InstallInterruptFlag();
    const TMessagePump previous = SetMessagePump([&] {
        if (InterruptRequested()) finder.Stop();
    });
    finder.Start();
    SetMessagePump(previous);

    view.ClearStatus();
    std::fprintf(Out, "Finished! Found and Renamed %d files.\n", state.FRenamed);
    std::fflush(Out);
    if (view.refused() > 0)
        std::fprintf(Err, "%d entr%s skipped.\n", view.refused(),
                     view.refused() == 1 ? "y" : "ies");
    if (dryRun) std::fputs("Dry run: nothing was renamed.\n", Err);
    if (InterruptRequested()) {
        std::fputs("Stopped by Ctrl-C.\n", Err);
        return kExitInterrupted;
    }
    return kExitOk;
}

}  // namespace tavrix
