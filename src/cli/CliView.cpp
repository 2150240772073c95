/*
 * Turns the outcomes of a run into output: results for stdout, problems and a redrawn status line
 * for stderr. For people, EntryDone sends each outcome to a list line or to Problem. The -0 and
 * --json forms go through Record, and skipped or unreadable entries are reported on stderr as
 * well. List lines gather in list_ until FlushList hands them over, so anything else bound for
 * either stream must flush the list or clear the status line first. CheckOutput keeps the first
 * write error and asks the job to stop, and Finished writes the totals and forces out what is
 * left.
 */
#include "CliView.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CliText.h"
#include "base/Words.h"
#include "platform/Console.h"
#include "platform/Messages.h"

namespace tavrix {

namespace {

// Least time between two status redraws: after a draw at 5000 ms a call at 5060 is dropped and one
// at 5100 draws.
constexpr int64_t kStatusIntervalMs = 100;

// The count fwrite returns is not used: a failure stays in the stream's error flag, where
// CheckOutput finds it for out_.
void Write(std::string_view Text, std::FILE* To) {
    std::fwrite(Text.data(), 1, Text.size(), To);
}

// Writes Bytes for people: control characters escaped (see Printable).
void WritePrintable(std::string_view Bytes, std::FILE* To) {
    if (IsPrintableAscii(Bytes))
        Write(Bytes, To);
    else
        Write(Printable(Bytes), To);
}

// These words are part of the -0 and --json output, so they are not translated, unlike the ones
// EntryDone hands to Problem.
const char* StatusWord(TOutcomeKind Kind) {
    switch (Kind) {
        case TOutcomeKind::Renamed:
            return "renamed";
        case TOutcomeKind::Unchanged:
            return "unchanged";
        case TOutcomeKind::Skipped:
            return "skipped";
        case TOutcomeKind::Unreadable:
            return "unreadable";
        case TOutcomeKind::FolderMade:
            return "folder";
        case TOutcomeKind::FolderRemoved:
            return "folder-removed";
    }
    return "";
}

}  // namespace

std::string FitStatusLine(const std::string& Line, int Columns) {
    // With fewer than two columns nothing can be shown, and a Columns of 0 would turn the width
    // below into a huge unsigned number.
    if (Columns < 2) return {};
    const auto width = static_cast<size_t>(Columns - 1);
    if (Line.size() <= width) return Line;
    // The dots are used only when at least one byte of text fits behind them, which also keeps the
    // subtraction below from wrapping.
    const std::string ellipsis = width > 3 ? "..." : "";
    // Columns 10 gives width 9, so a line of 20 bytes starts at 20 - (9 - 3) = 14: three dots and
    // the last 6 bytes. Skipping continuation bytes can only shorten that.
    size_t from = Line.size() - (width - ellipsis.size());
    // Never begin inside a UTF-8 sequence.
    while (from < Line.size() && (static_cast<unsigned char>(Line[from]) & 0xC0) == 0x80) ++from;
    return ellipsis + Line.substr(from);
}

TCliView::TCliView(std::FILE* Out, std::FILE* Err, const TCliOptions& Options,
                   std::stop_source Stop)
    : out_(Out),
      err_(Err),
      dryRun_(Options.Run.DryRun),
      form_(Options.Form),
      verbosity_(Options.Verbosity),
      live_(RedrawsLines(fileno(Err))),
      lineByLine_(IsTerminal(fileno(Out))),
      stop_(std::move(Stop)) {}

// Hands over lines still gathered when Finished did not run. Out must therefore still be open when
// the view is destroyed.
TCliView::~TCliView() {
    if (listed_ != 0) Write(List(), out_);
}

void TCliView::EntryDone(const TEntryOutcome& Outcome, const TTally&) {
    // Polled before anything is filtered out, so a signal counts even for an entry that prints
    // nothing.
    if (InterruptRequested()) stop_.request_stop();
    if (form_ != TOutputForm::Human) {
        Record(Outcome);
        // Skipped and unreadable entries go on to the switch and are told on stderr too; the
        // others end here, so no plain line gets in among the records on stdout.
        if (Outcome.Kind != TOutcomeKind::Skipped && Outcome.Kind != TOutcomeKind::Unreadable)
            return;
    }
    switch (Outcome.Kind) {
        case TOutcomeKind::Renamed:
            if (verbosity_ == TVerbosity::Quiet) break;
            // The list and the status line may share one terminal, so the status goes before the
            // line is written.
            ClearStatus();
            Renamed(Outcome);
            break;
        case TOutcomeKind::Unchanged:
            if (verbosity_ != TVerbosity::Verbose) break;
            ClearStatus();
            Problem(_("unchanged"), Outcome);
            break;
        case TOutcomeKind::Skipped:
            // No verbosity test here or for unreadable folders: problems are shown even when
            // quiet.
            ClearStatus();
            Problem(_("skipped"), Outcome);
            break;
        case TOutcomeKind::Unreadable:
            ClearStatus();
            Problem(_("unreadable"), Outcome);
            break;
        case TOutcomeKind::FolderMade:
        case TOutcomeKind::FolderRemoved:
            if (verbosity_ == TVerbosity::Quiet) break;
            ClearStatus();
            // "new folder: /photos/2024/" (a dry run: one it would make), or an undo's
            // "removed folder: /photos/2024/".
            AddToList(std::string(Outcome.Kind == TOutcomeKind::FolderMade ? _("new folder")
                                                                           : _("removed folder")) +
                      ": " + Printable(Outcome.Directory) + Printable(Outcome.Name) + "/\n");
            if (lineByLine_ || listed_ >= kListBlock) FlushList();
            break;
    }
}

// The line is put together in the list and checked at once; escaped part by part as before when
// any part needs it (an escape never spans two parts).
void TCliView::Renamed(const TEntryOutcome& Outcome) {
    // In an undo the line shows the name the entry got back, which is NewName.
    const std::string_view name = undo_ ? Outcome.NewName : Outcome.Name;
    const size_t size =
        Outcome.Directory.size() + name.size() + (dryRun_ ? 4 + Outcome.NewName.size() : 0);
    // The strict comparison keeps one byte for the newline: with 4000 bytes listed, 4192 are free,
    // so a size of 4191 still fits and 4192 takes the slow path.
    if (size < kListRoom - listed_) {  // room for the line and its newline
        // Bytes behind listed_ are scratch until listed_ moves, so a line that turns out to need
        // escapes is simply abandoned there.
        char* const from = list_.get() + listed_;
        char* at = words::Copy(from, Outcome.Directory);
        at = words::Copy(at, name);
        if (dryRun_) {
            at = words::Copy(at, " -> ");
            at = words::Copy(at, Outcome.NewName);
        }
        if (Outcome.Plain || IsPrintableAscii(std::string_view(from, size))) {
            *at = '\n';
            listed_ += size + 1;
            if (lineByLine_ || listed_ >= kListBlock) FlushList();
            return;
        }
    }
    // Reached for lack of room or because some part needs escaping.
    AddEscapedLine(Outcome.Directory, name, Outcome.NewName);
}

void TCliView::AddEscapedLine(std::string_view Directory, std::string_view Name,
                              std::string_view NewName) {
    std::string line;
    line.append(Printable(Directory)).append(Printable(Name));
    if (dryRun_) line.append(" -> ").append(Printable(NewName));
    line += '\n';
    // Escapes can make the line longer than the size Renamed worked out, so AddToList measures it
    // afresh.
    AddToList(line);
    if (lineByLine_ || listed_ >= kListBlock) FlushList();
}

void TCliView::AddToList(std::string_view Line) {
    // Earlier lines go out first, which keeps the order and leaves listed_ at 0 for the test that
    // follows.
    if (Line.size() > kListRoom - listed_) FlushList();
    // Exactly 8192 bytes still fit the emptied list; 8193 are written directly.
    if (Line.size() > kListRoom) {
        Write(Line, out_);
        return;
    }
    std::memcpy(list_.get() + listed_, Line.data(), Line.size());
    listed_ += Line.size();
}

void TCliView::FlushList() {
    if (listed_ != 0) {
        Write(List(), out_);
        listed_ = 0;
    }
    // Runs even with an empty list, so a failure of a line that AddToList wrote directly is
    // noticed too.
    CheckOutput();
}

// "skipped: PATH -> NEW NAME: reason" ("skipped: PATH: reason" without a new name),
// "unreadable: FOLDER: reason" or "unchanged: PATH".
void TCliView::Problem(const char* Kind, const TEntryOutcome& Outcome) {
    // Lines wait in two places, list_ and then the buffer of stdio, and have to leave them in that
    // order.
    FlushList();
    std::fflush(out_);  // keeps stdout and stderr in order on one terminal
    // Checked again because a buffered write may fail only at the fflush.
    CheckOutput();
    std::fprintf(err_, "%s: ", Kind);
    WritePrintable(Outcome.Directory, err_);
    WritePrintable(Outcome.Name, err_);
    // An entry that got no new name at all (no capture date, a regular expression that gave
    // up, an empty result) has no target to show: the reason says why.
    if (Outcome.Kind == TOutcomeKind::Skipped && !undo_ && !Outcome.NewName.empty()) {
        std::fputs(" -> ", err_);
        WritePrintable(Outcome.NewName, err_);
    }
    // The reason in the user's language where the catalogue has it (the program's own words; a
    // system error's words are the system's).
    if (Outcome.Reason) std::fprintf(err_, ": %s", _(RefusalReason(Outcome.Reason).c_str()));
    if (!Outcome.Other.empty()) {
        std::fputs(" (", err_);
        WritePrintable(Outcome.Other, err_);
        std::fputc(')', err_);
    }
    std::fputc('\n', err_);
}

// -0: STATUS\0OLD PATH\0NEW NAME\0; --json: {"status", "path", "new", "reason"}.
void TCliView::Record(const TEntryOutcome& Outcome) {
    if (listed_ != 0) FlushList();
    const bool unreadable = Outcome.Kind == TOutcomeKind::Unreadable;
    // A folder made or removed: its path with "/", no new name.
    const bool folder =
        Outcome.Kind == TOutcomeKind::FolderMade || Outcome.Kind == TOutcomeKind::FolderRemoved;
    const std::string path = folder ? Outcome.OldPath() + "/" : Outcome.OldPath();
    // A path cannot hold a NUL byte, so the fields need no escaping. An empty new name still gets
    // its NUL, which keeps every record at three fields.
    if (form_ == TOutputForm::Null) {
        std::fputs(StatusWord(Outcome.Kind), out_);
        std::fputc('\0', out_);
        Write(path, out_);
        std::fputc('\0', out_);
        Write(Outcome.NewName, out_);
        std::fputc('\0', out_);
    } else {
        // One object a line, such as {"status": "renamed", "path": "/p/a.jpg", "new": "b.jpg",
        // "reason": null}. The reason stays untranslated here, unlike in Problem.
        std::string line =
            "{\"status\": \"" + std::string(StatusWord(Outcome.Kind)) +
            "\", \"path\": " + JsonString(path) + ", \"new\": " +
            (unreadable || folder ? std::string("null") : JsonString(Outcome.NewName)) +
            ", \"reason\": " +
            (Outcome.Reason
                 ? JsonString(RefusalReason(Outcome.Reason) +
                              (Outcome.Other.empty() ? std::string()
                                                     : " (" + std::string(Outcome.Other) + ")"))
                 : std::string("null")) +
            "}\n";
        Write(line, out_);
    }
    CheckOutput();
}

void TCliView::CheckOutput() {
    // The stream's error flag stays set, so without the first test a later call would overwrite
    // the first errno.
    if (outputError_ != 0 || !std::ferror(out_)) return;
    // Must not become 0, which Written and OutputError take for success; EIO stands in when errno
    // tells nothing.
    outputError_ = errno != 0 ? errno : EIO;
    stop_.request_stop();
}

void TCliView::Walking(const std::string& Directory, const TTally& Tally) {
    // Polled here as well, whether or not a status line is drawn.
    if (InterruptRequested()) stop_.request_stop();
    if (live_) DrawStatus(Directory, Tally);
}

void TCliView::DrawStatus(const std::string& Directory, const TTally& Tally) {
    // A monotonic clock, so setting the system time cannot hold back the redraws.
    const int64_t now = MonotonicMs();
    if (now - lastDraw_ < kStatusIntervalMs) return;
    lastDraw_ = now;
    // The folder comes last because a cut line keeps its end. The width is asked for at each draw,
    // so a resized terminal is followed.
    const std::string line =
        FitStatusLine(Format(_("%s seen, %s renamed, in %s"), Grouped(Tally.Listed).c_str(),
                             Grouped(Tally.Renamed).c_str(), Printable(Directory).c_str()),
                      TerminalColumns(fileno(err_)));
    // Returns to the first column and erases the old text; without a newline the next draw lands
    // on the same row.
    std::fprintf(err_, "\r\033[K%s", line.c_str());
    std::fflush(err_);
    statusShown_ = true;
}

void TCliView::Warning(const std::string& Message) {
    ClearStatus();
    std::fprintf(err_, "tavrix-cli: %s\n", Message.c_str());
}

void TCliView::ClearStatus() {
    // Only DrawStatus sets the flag, and Walking calls it only when live_, so a redirected stderr
    // gets no escape sequences.
    if (!statusShown_) return;
    std::fputs("\r\033[K", err_);
    statusShown_ = false;
}

void TCliView::Finished(const TJobResult& Result) {
    // The gathered lines must come before the totals, and they go out even when the job was
    // refused.
    FlushList();
    ClearStatus();
    if (Result.Refused) return;  // nothing was done: the caller says why
    const TTally& t = Result.Tally;
    // A journal that stopped growing: the renames it lacks cannot be undone, which the
    // finished line says.
    const bool incomplete = undo_ ? Result.RunIncomplete : Result.JournalIncomplete;
    // A negative count means the number is unknown: --json then writes null, and an undo uses the
    // wording without a number.
    const int64_t lost = undo_ ? Result.RunLost : Result.JournalLost;
    if (form_ == TOutputForm::Json) {
        std::string journal;
        // Starts with a comma because it is pasted before the closing brace; a complete journal
        // leaves it empty and both keys absent.
        if (incomplete)
            journal = std::string(", \"journal_incomplete\": true, \"not_journaled\": ") +
                      (lost >= 0 ? std::to_string(lost) : "null");
        if (undo_)
            std::fprintf(out_,
                         "{\"finished\": true, \"restored\": %d, \"skipped\": %d, "
                         "\"unreadable\": %d%s}\n",
                         t.Renamed, t.Skipped, t.Unreadable, journal.c_str());
        else
            std::fprintf(out_,
                         "{\"finished\": true, \"renamed\": %d, \"skipped\": %d, "
                         "\"unchanged\": %d, \"unreadable\": %d%s}\n",
                         t.Renamed, t.Skipped, t.Unchanged, t.Unreadable, journal.c_str());
    } else if (form_ == TOutputForm::Human) {
        // A dry run claims no rename: it says what a run would do.
        if (dryRun_)
            std::fprintf(out_, "%s\n",
                         (t.Renamed == 1 ? std::string(_("Dry run: nothing was renamed; 1 entry "
                                                         "would be renamed."))
                                         : Format(_("Dry run: nothing was renamed; %s entries "
                                                    "would be renamed."),
                                                  Grouped(t.Renamed).c_str()))
                             .c_str());
        else if (undo_)
            std::fprintf(out_, _("Undone! Restored %d files.\n"), t.Renamed);
        else
            std::fprintf(out_, _("Finished! Found and Renamed %d files.\n"), t.Renamed);
        if (incomplete && !undo_)
            std::fprintf(out_,
                         _("The journal stopped growing: %s of these renames are not in it and "
                           "cannot be undone.\n"),
                         Grouped(lost).c_str());
        else if (incomplete && lost >= 0)
            std::fprintf(out_,
                         _("The journal of this run is incomplete: %s of its renames are not in "
                           "it and stay as they are.\n"),
                         Grouped(lost).c_str());
        else if (incomplete)
            std::fputs(_("The journal of this run is incomplete: the renames made after it "
                         "stopped growing are not in it and stay as they are.\n"),
                       out_);
    }
    Flushed();
}

// The fflush comes first so that an error such as a full disk shows up now, while it can still be
// reported.
bool TCliView::Flushed() {
    std::fflush(out_);
    CheckOutput();
    return outputError_ == 0;
}

}  // namespace tavrix
