#include "CliRun.h"

#include <cstring>

#include "CliOptions.h"
#include "CliView.h"
#include "platform/Console.h"

namespace tavrix {

namespace {

// Empty when Folder can be walked; otherwise the message that says why not.
std::string FolderProblem(FileSystem& Files, const std::string& Folder) {
    TSearchRec rec;
    if (const int err = Files.StatEntry(Folder, rec); err != 0)
        return err == ENOENT ? "no such folder" : std::strerror(err);
    if ((rec.Attr & faDirectory) == 0) {
        // A symbolic link to a folder is fine as the starting point: the user named it.
        TSearchRec target;
        if (Files.StatEntry(Folder + "/", target) != 0 || (target.Attr & faDirectory) == 0)
            return "not a folder";
    }
    return {};
}

// The closing lines on stderr, after the finished line on stdout.
void PrintSummary(const TCliView& View, bool DryRun, std::FILE* Err) {
    if (View.Skipped() > 0)
        std::fprintf(Err, "%d entr%s skipped.\n", View.Skipped(),
                     View.Skipped() == 1 ? "y" : "ies");
    if (DryRun) std::fputs("Dry run: nothing was renamed.\n", Err);
}

}  // namespace

int RunCli(const std::vector<std::string>& Args, std::FILE* Out, std::FILE* Err) {
    TCliOptions options;
    if (const std::string problem = ParseCliArgs(Args, options); !problem.empty()) {
        std::fprintf(Err, "tavrix-cli: %s\n%s", problem.c_str(), kCliUsage);
        return kExitUsage;
    }
    if (options.Help) {
        std::fputs(kCliUsage, Out);
        std::fputs(kCliHelp, Out);
        return kExitOk;
    }
    const TRunOptions& run = options.Run;
    FileSystem& files = RealFileSystem();
    if (const std::string problem = FolderProblem(files, run.Folder); !problem.empty()) {
        std::fprintf(Err, "tavrix-cli: %s: %s\n", run.Folder.c_str(), problem.c_str());
        return kExitBadFolder;
    }

    TCliView view(Out, Err, run.DryRun);
    TRenameRun rename(run, view, files);
    view.Watch(rename);
    InstallInterruptFlag();
    const int32_t renamed = rename.Execute();

    view.ClearStatus();
    std::fprintf(Out, "Finished! Found and Renamed %d files.\n", renamed);
    std::fflush(Out);
    PrintSummary(view, run.DryRun, Err);
    if (InterruptRequested()) {
        std::fputs("Stopped by Ctrl-C.\n", Err);
        return kExitInterrupted;
    }
    return kExitOk;
}

}  // namespace tavrix
