#include "CliRun.h"

#include <csignal>
#include <cstring>

#include "CliOptions.h"
#include "CliText.h"
#include "CliView.h"
#include "platform/Console.h"
#include "rename/Journal.h"
#include "rename/Undo.h"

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

// The end of a run or an undo: its exit status after the finished line.
int ExitStatus(TCliView& View, bool Written, bool Incomplete, std::FILE* Err) {
    if (!Written) {
        std::fprintf(Err,
                     "tavrix-cli: the list of renamed entries could not be written: %s; the run "
                     "stopped after the entry in hand.\n",
                     std::strerror(View.OutputError()));
        return kExitOutputFailed;
    }
    if (const int signal = InterruptSignal(); signal != 0) {
        std::fprintf(Err, "Stopped by %s.\n", SignalName(signal));
        return kExitSignalBase + signal;
    }
    return Incomplete ? kExitIncomplete : kExitOk;
}

// Starts Journal in the journal folder for a run (or undo) that Header describes; tells the
// user when that is impossible, before anything is renamed. Returns the journal to hand the run,
// or none.
TJournalWriter* StartJournal(TJournalWriter& Journal, TJournalHeader Header, const char* What,
                             std::FILE* Err) {
    if (const std::string problem = Journal.Start(JournalFolder(), std::move(Header));
        !problem.empty())
        std::fprintf(Err, "tavrix-cli: this %s cannot be undone: no journal: %s\n", What,
                     Printable(problem).c_str());
    return Journal.Active() ? &Journal : nullptr;
}

// --runs: one line a journaled run, newest first.
int ListRuns(std::FILE* Out) {
    const std::string folder = JournalFolder();
    const std::vector<TJournal> journals = ReadJournals(folder);
    if (journals.empty()) {
        std::fprintf(Out, "No journaled runs in %s.\n", Printable(folder).c_str());
        return kExitOk;
    }
    for (const TJournal& j : journals) {
        const TJournalHeader& h = j.Header;
        const std::string undoneBy = UndoneBy(journals, h.Id);
        std::string what = h.Undoes.empty() ? "'" + Printable(h.Run.OldPattern) + "' -> '" +
                                                  Printable(h.Run.NewPattern) + "'" +
                                                  (h.Run.SubFolders ? " with subfolders" : "")
                                            : "undo of " + h.Undoes;
        std::fprintf(Out, "%s  %s  %d renamed  %s  %s  %s\n", h.Id.c_str(), h.Started.c_str(),
                     j.Made(), undoneBy.empty() ? "not undone" : ("undone by " + undoneBy).c_str(),
                     Printable(h.Run.Folder).c_str(), what.c_str());
    }
    return kExitOk;
}

// --undo [RUN_ID].
int Undo(const TCliOptions& Options, std::FILE* Out, std::FILE* Err) {
    const std::vector<TJournal> journals = ReadJournals(JournalFolder());
    const TJournal* target = nullptr;
    for (const TJournal& j : journals) {
        if (Options.UndoId.empty()
                ? j.Header.Undoes.empty() && UndoneBy(journals, j.Header.Id).empty()
                : j.Header.Id == Options.UndoId) {
            target = &j;
            break;
        }
    }
    if (target == nullptr) {
        if (Options.UndoId.empty())
            std::fputs("tavrix-cli: nothing to undo: every journaled run has been undone\n", Err);
        else
            std::fprintf(Err, "tavrix-cli: no journaled run %s (see tavrix-cli --runs)\n",
                         Printable(Options.UndoId).c_str());
        return kExitNothingToUndo;
    }
    if (const std::string by = UndoneBy(journals, target->Header.Id); !by.empty()) {
        std::fprintf(Err, "tavrix-cli: run %s was undone already, by %s\n",
                     target->Header.Id.c_str(), by.c_str());
        return kExitNothingToUndo;
    }
    TJournalWriter journal;
    TJournalWriter* const active =
        Options.Journal ? StartJournal(journal, UndoHeader(*target), "undo", Err) : nullptr;
    TCliView view(Out, Err, Options);
    view.ShowUndo();
    TUndoRun undo(*target, view);
    undo.SetJournal(active);
    view.Watch(undo);
    InstallInterruptFlag();
    undo.Execute();
    journal.Close();
    const bool written = view.Finish(undo);
    if (undo.Skipped() > 0)
        std::fprintf(Err, "%d %s could not be restored.\n", undo.Skipped(),
                     undo.Skipped() == 1 ? "entry" : "entries");
    return ExitStatus(view, written, undo.Skipped() > 0 || undo.Unreadable() > 0, Err);
}

}  // namespace

int RunCli(const std::vector<std::string>& Args, std::FILE* Out, std::FILE* Err) {
    TCliOptions options;
    if (const std::string problem = ParseCliArgs(Args, options); !problem.empty()) {
        // The first line of the usage: the form of a run.
        const std::string_view usage(kCliUsage);
        std::fprintf(Err, "tavrix-cli: %s\n%s", problem.c_str(),
                     std::string(usage.substr(0, usage.find('\n') + 1)).c_str());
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
    if (options.Action == TCliAction::ListRuns) return ListRuns(Out);
    if (options.Action == TCliAction::Undo) return Undo(options, Out, Err);
    const TRunOptions& run = options.Run;
    FileSystem& files = RealFileSystem();
    if (const std::string problem = FolderProblem(files, run.Folder); !problem.empty()) {
        std::fprintf(Err, "tavrix-cli: %s: %s\n", Printable(run.Folder).c_str(), problem.c_str());
        return kExitBadFolder;
    }

    for (const std::string& warning : PatternWarnings(run))
        std::fprintf(Err, "tavrix-cli: warning: %s\n", warning.c_str());

    TJournalWriter journal;
    TJournalWriter* const active =
        !run.DryRun && options.Journal
            ? StartJournal(journal, TJournalHeader{{}, {}, run, {}}, "run", Err)
            : nullptr;
    TCliView view(Out, Err, options);
    TRenameRun rename(run, view, files);
    rename.SetJournal(active);
    view.Watch(rename);
    InstallInterruptFlag();
    rename.Execute();
    journal.Close();

    const bool written = view.Finish(rename);
    PrintSummary(rename, Err);
    return ExitStatus(view, written, rename.Skipped() > 0 || rename.Unreadable() > 0, Err);
}

}  // namespace tavrix
