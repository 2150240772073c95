#include "CliRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "CliEdit.h"
#include "CliOptions.h"
#include "CliText.h"
#include "CliView.h"
#include "platform/Console.h"
#include "platform/Messages.h"
#include "platform/StateFiles.h"
#include "rename/Journal.h"
#include "rename/Presets.h"
#include "rename/RenameJob.h"

namespace tavrix {

namespace {

// Empty when Folder can be walked; otherwise the message that says why not.
std::string FolderProblem(FileSystem& Files, const std::string& Folder) {
    TSearchRec rec;
    // A missing folder gets wording of its own; other errors show the system's text.
    if (const std::error_code err = Files.StatEntry(Folder, rec))
        return err == std::errc::no_such_file_or_directory ? _("no such folder") : err.message();
    if ((rec.Attr & faDirectory) == 0) {
        // A symbolic link to a folder is fine as the starting point: the user named it.
        TSearchRec target;
        // The trailing slash makes the system follow a link in the last place: for a link "pics"
        // to a folder, "pics" is the link and "pics/" the folder. A dangling link and a plain file
        // both end in "not a folder".
        if (Files.StatEntry(Folder + "/", target) || (target.Attr & faDirectory) == 0)
            return _("not a folder");
    }
    return {};
}

// Whether the run reads values from inside the files ({hash:...} of a large file, {pdf:...} of a
// large document): one such read can take minutes.
bool ReadsInsideTheFiles(const TRunOptions& Run) {
    if (!Run.Extended.On) return false;
    if (Run.Extended.Sort == TSortKey::Field) return true;
    for (const auto& [oldPattern, newPattern] : AllRules(Run))
        for (const char* token : {"{hash:", "{pdf:", "{tag:", "{exif:"})
            if (newPattern.find(token) != std::string::npos) return true;
    return false;
}

// Turns Ctrl-C (SIGTERM, SIGHUP) into Stop within a fiftieth of a second while it lives. The view
// asks for the stop between two entries; a long read inside one entry asks Stop between two of
// its blocks, and would otherwise never hear of the signal.
class TInterruptWatch {
  public:
    explicit TInterruptWatch(std::stop_source Stop)
        : thread_([Stop](std::stop_token Done) mutable {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              while (!Done.stop_requested())
                  if (wake.wait_for(lock, Done, std::chrono::milliseconds(20),
                                    [] { return InterruptRequested(); })) {
                      Stop.request_stop();
                      return;
                  }
          }) {}

  private:
    std::jthread thread_;
};

// The closing line on stderr, after the finished line on stdout.
void PrintSummary(const TTally& Tally, std::FILE* Err) {
    // Both counts share one line, such as "2 entries skipped, 1 folder could not be read."; when
    // both are zero, nothing is printed.
    std::string counts;
    if (Tally.Skipped > 0)
        counts = Tally.Skipped == 1
                     ? _("1 entry skipped")
                     : Format(_("%s entries skipped"), Grouped(Tally.Skipped).c_str());
    if (Tally.Unreadable > 0) {
        if (!counts.empty()) counts += ", ";
        counts += Tally.Unreadable == 1 ? _("1 folder could not be read")
                                        : Format(_("%s folders could not be read"),
                                                 Grouped(Tally.Unreadable).c_str());
    }
    if (!counts.empty()) std::fprintf(Err, "%s.\n", counts.c_str());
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
    return _("a signal");
}

// The end of a run or an undo: its exit status after the finished line.
int ExitStatus(const TCliView& View, bool Incomplete, std::FILE* Err) {
    // The order sets which cause wins: failed output hides a signal, and a signal hides skipped
    // entries.
    if (!View.Written()) {
        std::fprintf(Err,
                     _("tavrix-cli: the list of renamed entries could not be written: %s; the run "
                       "stopped after the entry in hand.\n"),
                     std::strerror(View.OutputError()));
        return kExitOutputFailed;
    }
    if (const int signal = InterruptSignal(); signal != 0) {
        std::fprintf(Err, _("Stopped by %s.\n"), SignalName(signal));
        // SIGINT is 2, so Ctrl-C gives 130 with the base of 128 that the help states.
        return kExitSignalBase + signal;
    }
    return Incomplete ? kExitIncomplete : kExitOk;
}

// What run J's journal lacks, for --runs: "" when it is whole.
std::string JournalGap(const TJournal& J) {
    if (!J.Incomplete) return {};
    if (J.Lost < 0) return _("  journal incomplete: renames after it stopped not recorded");
    return Format(_("  journal incomplete: %s renames not recorded"), Grouped(J.Lost).c_str());
}

// How far run J has been taken back: "not undone", "partly undone (N of M)", "undone by ID";
// "running" while it goes on.
std::string UndoStatus(const std::vector<TJournal>& Journals, const TJournal& J) {
    // Asked first, so that a run still going on is not listed as "not undone".
    if (J.Running) return _("running");
    const TUndoState state = UndoStateOf(Journals, J.Header.Id);
    // Tested before the partial wording, because a run may be finished by the last of several
    // undos.
    if (!state.CompletedBy.empty()) return Format(_("undone by %s"), state.CompletedBy.c_str());
    if (state.Undos == 0) return _("not undone");
    // The cap keeps the first number from passing the second: 12 restored of 10 made shows as 10
    // of 10.
    return Format(_("partly undone (%s of %s)"),
                  Grouped(std::min(state.Restored, J.Made())).c_str(), Grouped(J.Made()).c_str());
}

// The journal folder with the journals in it, for --runs and --undo.
struct TJournalStore {
    std::unique_ptr<PrivateFolder> Folder;  // null when there is none yet
    std::vector<TJournal> Journals;         // readable ones, newest first
    std::vector<TRefusedJournal> Refused;
};

// Opens and reads the journal folder. False, after telling why on Err, when it cannot be used;
// a folder that does not exist yet holds no journals.
// No state folder can be told at all (no absolute $XDG_STATE_HOME, no $HOME): the job gets no
// journal folder and so keeps none; the user is told, as when the folder cannot be created.
void WarnWhenNoStateFolder(TCliView& View) {
    if (JournalFolder().empty())
        View.Warning("this run cannot be undone: no journal: " +
                     make_error_code(TStateFault::NoHome).message());
}

// Opens and reads the journal folder. False, after telling why on Err, when it cannot be used;
// a folder that does not exist yet holds no journals.
bool ReadJournalStore(TJournalStore& Store, std::FILE* Err) {
    TProblem problem;
    Store.Folder = OpenJournalFolder(JournalFolder(), false, problem);
    // A folder that does not exist is the normal state before the first journaled run and counts
    // as success. Folder may therefore be null after a true result, and a caller needs a journal
    // in hand before it dereferences it.
    if (!Store.Folder && problem.Code != std::errc::no_such_file_or_directory) {
        std::fprintf(Err, _("tavrix-cli: the journals cannot be used: %s\n"),
                     Printable(problem.Words).c_str());
        return false;
    }
    if (Store.Folder) Store.Journals = ReadJournals(*Store.Folder, &Store.Refused);
    return true;
}

// The rules after the first, as --runs shows them: ", then 'a' -> 'b', then ...".
std::string MoreRulesText(const TRunOptions& Run) {
    std::string text;
    for (const auto& [oldPattern, newPattern] : Run.MoreRules)
        text += ", then '" + Printable(oldPattern) + "' -> '" + Printable(newPattern) + "'";
    return text;
}

// --save-preset, --presets, --delete-preset.
int PresetAction(const TCliOptions& Options, std::FILE* Out, std::FILE* Err) {
    if (Options.Action == TCliAction::SavePreset) {
        if (const TPatternError error = CheckExtendedPatterns(Options.Run)) {
            std::fprintf(Err, _("tavrix-cli: %s: %s, at character %d\n"),
                         PatternLabel(error).c_str(), error.Message.c_str(), error.Position);
            return kExitUsage;
        }
        if (const TProblem p = SavePreset(Options.Preset, Options.Run)) {
            std::fprintf(Err, _("tavrix-cli: the preset %s cannot be saved: %s\n"),
                         Printable(Options.Preset).c_str(), Printable(p.Words).c_str());
            return kExitBadFolder;
        }
        std::fprintf(Out, _("Saved the preset %s in %s.\n"), Printable(Options.Preset).c_str(),
                     Printable(PresetFolder()).c_str());
        return kExitOk;
    }
    if (Options.Action == TCliAction::DeletePreset) {
        if (const TProblem p = DeletePreset(Options.Preset)) {
            std::fprintf(Err, _("tavrix-cli: the preset %s cannot be deleted: %s\n"),
                         Printable(Options.Preset).c_str(), Printable(p.Words).c_str());
            return kExitBadFolder;
        }
        std::fprintf(Out, _("Deleted the preset %s.\n"), Printable(Options.Preset).c_str());
        return kExitOk;
    }
    TPresetListing listing;
    if (const TProblem p = ListPresets(listing)) {
        std::fprintf(Err, _("tavrix-cli: the presets cannot be read: %s\n"),
                     Printable(p.Words).c_str());
        return kExitBadFolder;
    }
    for (const auto& [name, why] : listing.Refused)
        std::fprintf(Err, _("tavrix-cli: the preset %s is refused: %s\n"), Printable(name).c_str(),
                     Printable(why).c_str());
    if (listing.Presets.empty() && listing.Refused.empty())
        std::fprintf(Out, _("No presets in %s.\n"), Printable(PresetFolder()).c_str());
    for (const TPresetListing::TEntry& e : listing.Presets) {
        const TRunOptions& r = e.Run;
        std::fprintf(Out, "%s  '%s' -> '%s'%s%s%s\n", Printable(e.Name).c_str(),
                     Printable(r.OldPattern).c_str(), Printable(r.NewPattern).c_str(),
                     MoreRulesText(r).c_str(), r.SubFolders ? _(" with subfolders") : "",
                     r.Extended.On ? (" (-x " + ExtendedText(r.Extended) + ")").c_str() : "");
    }
    return listing.Refused.empty() ? kExitOk : kExitIncomplete;
}

// Options.Run with the patterns and options of the preset or the journaled run it names, under
// the options of the command line. False when they cannot be had (said on Err; Exit set).
bool LoadPresetOrRun(const std::vector<std::string>& Args, TCliOptions& Options, std::FILE* Err,
                     int& Exit) {
    TRunOptions base;
    if (!Options.Preset.empty()) {
        if (const TProblem p = LoadPreset(Options.Preset, base)) {
            std::fprintf(Err, _("tavrix-cli: the preset %s cannot be used: %s\n"),
                         Printable(Options.Preset).c_str(), Printable(p.Words).c_str());
            Exit = p.Code == std::errc::no_such_file_or_directory ? kExitBadFolder : kExitUsage;
            return false;
        }
    } else {
        TJournalStore store;
        if (!ReadJournalStore(store, Err)) {
            Exit = kExitBadFolder;
            return false;
        }
        const auto found =
            std::find_if(store.Journals.begin(), store.Journals.end(),
                         [&](const TJournal& j) { return j.Header.Id == Options.Again; });
        if (found == store.Journals.end() || !found->Header.Undoes.empty()) {
            std::fprintf(Err, _("tavrix-cli: no journaled run %s (see --runs)\n"),
                         Printable(Options.Again).c_str());
            Exit = kExitBadFolder;
            return false;
        }
        base = found->Header.Run;
    }
    base.Folder.clear();
    base.DryRun = false;
    TCliOptions again;
    again.Run = std::move(base);
    again.Loaded = true;
    if (const std::string problem = ParseCliArgs(Args, again); !problem.empty()) {
        std::fprintf(Err, "tavrix-cli: %s\n", problem.c_str());
        Exit = kExitUsage;
        return false;
    }
    Options = std::move(again);
    return true;
}

// --runs: one line a journaled run, newest first.
int ListRuns(std::FILE* Out, std::FILE* Err) {
    TJournalStore store;
    if (!ReadJournalStore(store, Err)) return kExitBadFolder;
    for (const TRefusedJournal& r : store.Refused)
        std::fprintf(Err, _("tavrix-cli: %s refused: %s\n"), Printable(r.Name).c_str(),
                     Printable(r.Reason).c_str());
    const std::vector<TJournal>& journals = store.Journals;
    if (journals.empty()) {
        std::fprintf(Out, _("No journaled runs in %s.\n"), Printable(JournalFolder()).c_str());
        return kExitOk;
    }
    for (const TJournal& j : journals) {
        const TJournalHeader& h = j.Header;
        std::string what =
            h.Undoes.empty()
                ? "'" + Printable(h.Run.OldPattern) + "' -> '" + Printable(h.Run.NewPattern) + "'" +
                      MoreRulesText(h.Run) + (h.Run.SubFolders ? _(" with subfolders") : "") +
                      (h.Run.Extended.On ? " (-x " + ExtendedText(h.Run.Extended) + ")" : "")
                : Format(_("undo of %s"), Printable(h.Undoes).c_str());
        what += JournalGap(j);
        std::fprintf(Out, _("%s  %s  %s renamed  %s  %s  %s\n"), Printable(h.Id).c_str(),
                     Printable(h.Started).c_str(), Grouped(j.Made()).c_str(),
                     Printable(UndoStatus(journals, j)).c_str(), Printable(h.Run.Folder).c_str(),
                     what.c_str());
    }
    return kExitOk;
}

// --undo [RUN_ID].
int Undo(const TCliOptions& Options, std::FILE* Out, std::FILE* Err) {
    TJournalStore store;
    if (!ReadJournalStore(store, Err)) return kExitBadFolder;
    const std::vector<TJournal>& journals = store.Journals;
    const TJournal* target = nullptr;
    // Without an id: the newest run that is no undo and is not undone, also while it still
    // renames (then nothing is undone: never an older run in its place).
    for (const TJournal& j : journals) {
        if (!Options.UndoIdGiven
                ? j.Header.Undoes.empty() && UndoneBy(journals, j.Header.Id).empty()
                : j.Header.Id == Options.UndoId) {
            target = &j;
            break;
        }
    }
    for (const TRefusedJournal& r : store.Refused) {
        if (target == nullptr && Options.UndoIdGiven && r.Name == Options.UndoId + ".journal") {
            std::fprintf(Err, _("tavrix-cli: the journal of run %s is refused: %s\n"),
                         Printable(Options.UndoId).c_str(), Printable(r.Reason).c_str());
            return kExitNothingToUndo;
        }
    }
    if (target == nullptr) {
        if (!Options.UndoIdGiven)
            std::fputs(_("tavrix-cli: nothing to undo: every journaled run has been undone\n"),
                       Err);
        else
            std::fprintf(Err, _("tavrix-cli: no journaled run '%s' (see tavrix-cli --runs)\n"),
                         Printable(Options.UndoId).c_str());
        return kExitNothingToUndo;
    }
    const std::string id = target->Header.Id;
    if (const std::string by = UndoneBy(journals, id); !by.empty()) {
        std::fprintf(Err, _("tavrix-cli: run %s was undone already, by %s\n"), id.c_str(),
                     by.c_str());
        return kExitNothingToUndo;
    }
    TUndoJob undo;
    if (const TProblem problem = undo.Prepare(*store.Folder, journals, id)) {
        std::fprintf(Err, "tavrix-cli: %s\n", Printable(problem.Words).c_str());
        return kExitNothingToUndo;
    }
    if (Options.Journal) undo.SetJournalFolder(JournalFolder());
    std::stop_source stop;
    TCliView view(Out, Err, Options, stop);
    if (Options.Journal) WarnWhenNoStateFolder(view);
    view.ShowUndo();
    InstallInterruptFlag();
    const TJobResult result = undo.Run(view, stop.get_token());
    if (result.Refused) {
        std::fprintf(Err, _("tavrix-cli: %s; nothing was changed\n"),
                     Printable(result.Refused.Words).c_str());
        return kExitBadFolder;
    }
    const TTally& t = result.Tally;
    if (t.Skipped > 0)
        std::fputs(t.Skipped == 1 ? _("1 entry could not be restored.\n")
                                  : Format(_("%s entries could not be restored.\n"),
                                           Grouped(t.Skipped).c_str())
                                        .c_str(),
                   Err);
    if (!result.Completed)
        std::fprintf(Err,
                     _("Run %s is partly undone (%s of %s); tavrix-cli --undo goes on with the "
                       "rest.\n"),
                     id.c_str(), Grouped(result.RestoredInAll).c_str(),
                     Grouped(result.Total).c_str());
    return ExitStatus(view, t.Skipped > 0 || t.Unreadable > 0 || result.RunIncomplete, Err);
}

// --help and --version: Text on Out. Output that cannot be written (a full disk, a closed pipe)
// is an error, as for every GNU program.
int Answer(const std::string& Text, std::FILE* Out, std::FILE* Err) {
    errno = 0;
    if (std::fputs(Text.c_str(), Out) >= 0 && std::fflush(Out) == 0 && !std::ferror(Out))
        return kExitOk;
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(Err, _("tavrix-cli: write error: %s\n"), std::strerror(error));
    return kExitAnswerNotWritten;
}

// The paths of a --from list: File's lines (NUL-separated with Nul), "-" standard input. A
// line's end is "\n" (a "\r" before it stays: it may be part of a name).
bool ReadEntryList(const std::string& File, bool Nul, std::vector<std::string>& Entries,
                   std::string& Problem) {
    std::FILE* in = File == "-" ? stdin : std::fopen(File.c_str(), "rb");
    if (in == nullptr) {
        Problem = std::strerror(errno);
        return false;
    }
    std::string all;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) all.append(buffer, n);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    if (in != stdin) std::fclose(in);
    if (failed) {
        Problem = std::strerror(error != 0 ? error : EIO);
        return false;
    }
    const char separator = Nul ? '\0' : '\n';
    for (size_t from = 0; from < all.size();) {
        size_t to = all.find(separator, from);
        if (to == std::string::npos) to = all.size();
        if (to > from) Entries.push_back(all.substr(from, to - from));
        from = to + 1;
    }
    return true;
}

}  // namespace

int RunCli(const std::vector<std::string>& Args, std::FILE* Out, std::FILE* Err) {
    TCliOptions options;
    if (const std::string problem = ParseCliArgs(Args, options); !problem.empty()) {
        // The first line of the usage: the form of a run.
        const std::string_view usage(_(kCliUsage));
        std::fprintf(Err, "tavrix-cli: %s\n%s", problem.c_str(),
                     std::string(usage.substr(0, usage.find('\n') + 1)).c_str());
        return kExitUsage;
    }
    if (options.Help) return Answer(CliHelpText(), Out, Err);
    if (options.Version)
        return Answer("tavrix-cli (Tavrix) " TAVRIX_VERSION "\n" + VersionNotice(), Out, Err);
    if (options.Action == TCliAction::ListRuns) return ListRuns(Out, Err);
    if (options.Action == TCliAction::Undo) return Undo(options, Out, Err);
    if (options.Action == TCliAction::SavePreset || options.Action == TCliAction::ListPresets ||
        options.Action == TCliAction::DeletePreset)
        return PresetAction(options, Out, Err);
    if (!options.Preset.empty() || !options.Again.empty()) {
        int exit = kExitOk;
        if (!LoadPresetOrRun(Args, options, Err, exit)) return exit;
    }
    if (!options.From.empty()) {
        std::string problem;
        if (!ReadEntryList(options.From, options.FromNul, options.Run.Entries, problem)) {
            std::fprintf(Err, "tavrix-cli: %s: %s\n", Printable(options.From).c_str(),
                         problem.c_str());
            return kExitBadFolder;
        }
    }
    const TRunOptions& run = options.Run;
    if (const TPatternError error = CheckExtendedPatterns(run)) {
        // The pattern, and a caret under the character where it goes wrong.
        const std::string& pattern = PatternOfError(run, error);
        std::fprintf(Err, _("tavrix-cli: %s: %s, at character %d:\n  %s\n  %*s^\n"),
                     PatternLabel(error).c_str(), error.Message.c_str(), error.Position,
                     Printable(pattern).c_str(), std::max(0, error.Position - 1), "");
        return kExitUsage;
    }
    FileSystem& files = RealFileSystem();
    if (const std::string problem = run.Listed ? std::string() : FolderProblem(files, run.Folder);
        !problem.empty()) {
        std::fprintf(Err, "tavrix-cli: %s: %s\n", Printable(run.Folder).c_str(), problem.c_str());
        return kExitBadFolder;
    }

    if (options.Action == TCliAction::Edit) {
        int exit = kExitOk;
        if (!EditNames(options, files, Out, Err, exit)) return exit;
    }
    for (const std::string& warning : PatternWarnings(run))
        std::fprintf(Err, _("tavrix-cli: warning: %s\n"), warning.c_str());

    TRenameJob job(run, files);
    if (options.Journal) job.SetJournalFolder(JournalFolder());
    std::stop_source stop;
    TCliView view(Out, Err, options, stop);
    if (options.Journal && !run.DryRun) WarnWhenNoStateFolder(view);
    InstallInterruptFlag();
    std::optional<TInterruptWatch> watch;
    if (ReadsInsideTheFiles(run)) watch.emplace(stop);
    const TJobResult result = job.Run(view, stop.get_token());
    const TTally& t = result.Tally;
    PrintSummary(t, Err);
    return ExitStatus(view, t.Skipped > 0 || t.Unreadable > 0 || result.JournalIncomplete, Err);
}

}  // namespace tavrix
