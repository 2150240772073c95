#include "CliRun.h"

#include <csignal>
#include <cstring>

#include "CliOptions.h"
#include "CliText.h"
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
void PrintSummary(const TRenameRun& Run, std::FILE* Err) {
    std::string counts;
    if (Run.Skipped() > 0)
        counts = std::to_string(Run.Skipped()) + (Run.Skipped() == 1 ? " entry" : " entries") +
                 " skipped";
    if (Run.Unreadable() > 0) {
        if (!counts.empty()) counts += ", ";
        counts += std::to_string(Run.Unreadable()) +
                  (Run.Unreadable() == 1 ? " folder" : " folders") + " could not be read";
    }
    if (!counts.empty()) std::fprintf(Err, "%s.\n", counts.c_str());
    if (Run.Options().DryRun) std::fputs("Dry run: nothing was renamed.\n", Err);
}

const char* SignalName(int Signal) {
    switch (Signal) {
        case SIGINT:
            return "Ctrl-C";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
    }
    return "a signal";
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
    if (options.Version) {
        std::fputs("tavrix-cli " TAVRIX_VERSION "\n", Out);
        return kExitOk;
    }
    const TRunOptions& run = options.Run;
    FileSystem& files = RealFileSystem();
    if (const std::string problem = FolderProblem(files, run.Folder); !problem.empty()) {
        std::fprintf(Err, "tavrix-cli: %s: %s\n", Printable(run.Folder).c_str(), problem.c_str());
        return kExitBadFolder;
    }

    for (const std::string& warning : PatternWarnings(run))
        std::fprintf(Err, "tavrix-cli: warning: %s\n", warning.c_str());

    TCliView view(Out, Err, options);
    TRenameRun rename(run, view, files);
    view.Watch(rename);
    InstallInterruptFlag();
    rename.Execute();

    const bool written = view.Finish(rename);
    PrintSummary(rename, Err);
    if (!written) {
        std::fprintf(Err,
                     "tavrix-cli: the list of renamed entries could not be written: %s; the run "
                     "stopped after the entry in hand.\n",
                     std::strerror(view.OutputError()));
        return kExitOutputFailed;
    }
    if (const int signal = InterruptSignal(); signal != 0) {
        std::fprintf(Err, "Stopped by %s.\n", SignalName(signal));
        return kExitSignalBase + signal;
    }
    return rename.Skipped() > 0 || rename.Unreadable() > 0 ? kExitIncomplete : kExitOk;
}

}  // namespace tavrix
