/*
 * Turns an editing session into the edits of a rename run. A dry run through TListing collects the
 * paths, a private file carries them numbered to the editor, and ReadEditList turns the saved text
 * back into changes that are checked and put into Options.Run.Edits. The position of a path in the
 * listing ties the steps together: a change names its entry by that index, so the list must stay
 * as it is until the checks are over. A fault found before the plan is shown ends the session with
 * a message and an exit code, and the renaming itself is left to the caller.
 */
#include "CliEdit.h"

#include <stdlib.h>

#include <cstring>
#include <map>

#include "CliRun.h"
#include "CliText.h"
#include "CliView.h"
#include "patterns/EditList.h"
#include "platform/Console.h"
#include "platform/Editor.h"
#include "platform/Messages.h"
#include "platform/Path.h"
#include "rename/RenameJob.h"

namespace tavrix {

namespace {

const char* const kEditComment =
    N_("Tavrix: change the names below; each changed name renames its entry.\n"
       "A line left alone, deleted or commented out with '#' changes nothing.\n"
       "Keep each line's number and tab. Escapes: \\\\ \\n \\t \\r \\xHH \\uHHHH.\n"
       "Save and quit to see the plan; quit with an error to rename nothing.");

// The chosen entries' paths below the folder, in the run's order: a dry run whose new names are
// the entries' own.
class TListing final : public TJobObserver {
  public:
    TListing(std::string Root, std::FILE* Err) : root_(std::move(Root)), err_(Err) {}
    // An unreadable folder is reported and gets no line in the list, since there is no name to
    // edit. Any other outcome adds one path, whose index in Paths is what a change refers to
    // later.
    void EntryDone(const TEntryOutcome& O, const TTally&) override {
        if (O.Kind == TOutcomeKind::Unreadable) {
            std::fprintf(err_, "%s: %s: %s\n", _("unreadable"), Printable(O.OldPath()).c_str(),
                         RefusalReason(O.Reason).c_str());
            return;
        }
        Paths.push_back(std::string(BelowFolder(O.Directory, root_)) + std::string(O.Name));
    }
    void Warning(const std::string& Message) override {
        std::fprintf(err_, _("tavrix-cli: warning: %s\n"), Message.c_str());
    }
    std::vector<std::string> Paths;

  private:
    std::string root_;
    std::FILE* err_;
};

// The folder part of a path below the chosen folder: "" or "sub/".
std::string_view FolderPart(std::string_view Path) {
    // The slash stays in the result: "a/b.txt" gives "a/" and "b.txt" gives "". The result is a
    // view into Path and lives only as long as Path's text.
    const size_t slash = Path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : Path.substr(0, slash + 1);
}

// R.First has a meaning only for NumberTwice, where it is the earlier line with the same number.
// None gives an empty text.
std::string FaultText(const TEditReading& R) {
    switch (R.Fault) {
        case TEditFault::NotALine:
            return Format(_("line %zu of the list is not NUMBER<tab>PATH"), R.Line);
        case TEditFault::BadEscape:
            return Format(_("line %zu of the list holds an escape that cannot be read"), R.Line);
        case TEditFault::NoSuchNumber:
            return Format(_("line %zu of the list has a number that was not given out"), R.Line);
        case TEditFault::NumberTwice:
            return Format(_("line %zu of the list gives the number of line %zu again"), R.Line,
                          R.First);
        case TEditFault::None:
            break;
    }
    return {};
}

// Whether the user answers yes to Question on the terminal.
bool Confirmed(const char* Question, std::FILE* Err) {
    // The question has no newline at its end, so it is flushed to be seen before the wait for
    // input.
    std::fputs(Question, Err);
    std::fflush(Err);
    char answer[256];
    // End of input counts as no.
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
    answer[std::strcspn(answer, "\n")] = '\0';
    // rpmatch knows the yes and no words of the user's language. It answers 0 for no and -1 for
    // anything else, so only a clear yes goes on.
    return rpmatch(answer) == 1;
}

}  // namespace

bool EditNames(TCliOptions& Options, FileSystem& Files, std::FILE* Out, std::FILE* Err, int& Exit) {
    TRunOptions& run = Options.Run;
    // Cleared before the copy below, so that the listing run sees no edits from earlier.
    run.Edits.clear();
    // The entries, as a dry run that renames nothing lists them.
    TRunOptions listRun = run;
    listRun.DryRun = true;
    TListing listing(WithTrailingSlash(run.Folder), Err);
    TRenameJob(listRun, Files).Run(listing);
    const std::vector<std::string>& paths = listing.Paths;
    Exit = kExitOk;
    if (paths.empty()) {
        std::fputs(_("No entry matches: there is nothing to edit.\n"), Out);
        return false;
    }
    const std::string editor = EditorCommand();
    if (editor.empty()) {
        std::fputs(_("tavrix-cli: no text editor found: set VISUAL or EDITOR\n"), Err);
        Exit = kExitBadFolder;
        return false;
    }
    std::string file;
    if (const TProblem p =
            WritePrivateFile(EditListText(paths, _(kEditComment)), "tavrix-edit-", file)) {
        std::fprintf(Err, _("tavrix-cli: the list of names cannot be written: %s\n"),
                     Printable(p.Words).c_str());
        Exit = kExitBadFolder;
        return false;
    }
    // The editor may share the terminal, so what is still buffered must come out before it starts.
    std::fflush(Out);
    std::fflush(Err);
    int status = 0;
    TProblem problem = RunEditor(editor, file, status);
    std::string text;
    if (!problem && status == 0) problem = ReadWholeFile(file, text);
    // Removed before any result is looked at, so each way out below leaves the list deleted. The
    // text is read only after a status of 0.
    RemoveFile(file);
    if (problem) {
        std::fprintf(Err, _("tavrix-cli: the editor cannot be used: %s; nothing was renamed\n"),
                     Printable(problem.Words).c_str());
        Exit = kExitBadFolder;
        return false;
    }
    if (status != 0) {
        std::fprintf(Err, _("tavrix-cli: the editor ended with status %d; nothing was renamed\n"),
                     status);
        Exit = kExitBadFolder;
        return false;
    }
    const TEditReading reading = ReadEditList(text, paths);
    if (reading.Fault != TEditFault::None) {
        std::fprintf(Err, _("tavrix-cli: %s; nothing was renamed\n"), FaultText(reading).c_str());
        Exit = kExitUsage;
        return false;
    }
    // Each changed line's line number, by the entry's path.
    std::map<std::string_view, size_t> changedOn;
    for (const TEditChange& c : reading.Changes) {
        const std::string& old = paths[c.Index];
        const std::string_view folder = FolderPart(old);
        // A new name with '/' moves the entry into a folder below its own, as in the
        // extended mode (the run refuses "..", empty folder names and links on the way).
        if (!c.NewPath.starts_with(folder) || c.NewPath.size() == folder.size()) {
            std::fprintf(Err,
                         _("tavrix-cli: line %zu of the list, %s: an entry stays in its folder "
                           "or goes into a folder below it (%s); nothing was renamed\n"),
                         c.Line, Printable(c.NewPath).c_str(),
                         folder.empty() ? "./" : Printable(folder).c_str());
            Exit = kExitUsage;
            return false;
        }
        // The key is a view into paths, which therefore must not change while changedOn is in use.
        changedOn.emplace(old, c.Line);
        run.Edits.emplace(old, c.NewPath.substr(folder.size()));
    }
    // An entry renamed inside a folder renamed too: the run would not find it.
    for (const auto& [path, number] : changedOn) {
        // Walks up through the parents: for "a/b/c" it looks up "a/b", then "a", and ends when no
        // folder part is left. The slash is cut off because changedOn holds folders without one.
        for (std::string_view folder = FolderPart(path); !folder.empty();
             folder = FolderPart(folder.substr(0, folder.size() - 1))) {
            const auto renamed = changedOn.find(folder.substr(0, folder.size() - 1));
            if (renamed == changedOn.end()) continue;
            std::fprintf(
                Err,
                _("tavrix-cli: line %zu of the list renames an entry in a folder that "
                  "line %zu renames too: rename the folder in an edit of its own; nothing was "
                  "renamed\n"),
                number, renamed->second);
            run.Edits.clear();
            Exit = kExitUsage;
            return false;
        }
    }
    if (run.Edits.empty()) {
        std::fputs(_("No name was changed: nothing to rename.\n"), Out);
        return false;
    }
    // The question needs someone to answer it, so input that is not a terminal goes on without
    // asking, as does --yes. A dry run shows the plan itself.
    if (run.DryRun || Options.Yes || !IsTerminal(0)) return true;
    // On a terminal: the plan first, then the question.
    TCliOptions preview = Options;
    preview.Run.DryRun = true;
    std::stop_source stop;
    {
        // The block ends the view's life before the question is put.
        TCliView view(Out, Err, preview, stop);
        TRenameJob(preview.Run, Files).Run(view, stop.get_token());
    }
    // The plan goes to Out and the question to Err; without this flush the question could appear
    // first.
    std::fflush(Out);
    if (!Confirmed(_("Rename these entries? [y/N] "), Err)) {
        std::fputs(_("Nothing was renamed.\n"), Out);
        return false;
    }
    return true;
}

}  // namespace tavrix
