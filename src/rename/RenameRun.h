// The inside of a rename job (RenameJob.h), which front ends never see: the walk with the
// finder, the per-folder state and the handling of each entry.
//
// For each entry that the finder reports, other than the "." and ".." folders: the new name is
// built as ReplaceByPattern(name, old pattern, new pattern, 0) builds it (TPatternReplacer, which
// makes the same names faster for the usual patterns) and the entry is moved through
// its open folder from name to new name, never replacing anything. The observer is told what
// became of every entry (TEntryOutcome) and of every folder that could not be listed; the stop
// token is read after every listed entry.
//
// Guards beyond a plain rename loop:
//  - a new name that is byte for byte the old one is no rename: the entry is "unchanged", not
//    moved and not counted (the loose name test and '?', which captures nothing, often give an
//    entry its own name back);
//  - a new name that is empty, "." or "..", or holds "/" or a NUL byte is refused (CheckNewName):
//    it would move the entry out of its folder or is no name at all;
//  - a name that this run has already produced in the folder being listed is not handled again
//    when the listing shows it once more (see TNameSet);
//  - on a file system that follows Windows's rules, a new name it cannot hold is refused
//    (CheckNameRules).
//
// The extended mode (Options.Extended) plans each folder before its first move: the entries that
// pass the name test are gathered while the folder is listed, put in the run's order (natural
// order of the names, or by time, size or capture date), numbered for {#}, given their new names,
// and then moved in the order of the folder's plan (Plan.h: collisions skipped, chains from
// their free end, cycles through a temporary name). Subfolders are entered in natural order.
// Patterns it cannot use refuse the whole run before anything is listed.
//
// With subfolders, several folders are worked on at once (one a processor on a local disk, more
// where moves are round trips: FUSE and network mounts; TRunOptions::InFlight), each alone and
// as above, their reports told in the order of the walk one folder at a time (SideBySide.h,
// RunSideBySide.cpp).
//
// The stages, each in a unit of its own: which entries (the finder's walk), their new names (the
// replacer here; the extended mode's gathering, order and numbering in RunExtended.cpp), the plan
// (Plan.h), carrying it out through the journal (Move, StepAside), the reports (the observer).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <stop_token>
#include "JobObserver.h"
#include "Journal.h"
#include "Outcome.h"
#include "Plan.h"
#include "ProducedNames.h"
#include "RunOptions.h"
#include "Sidecars.h"
#include "finder/FileFinder.h"
#include "patterns/Extended.h"
#include "patterns/FastStringUtils.h"
#include "patterns/Text.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Problem.h"

namespace tavrix {

class TRenameRun {
  public:
    // Observer and Files must outlive the run.
    TRenameRun(const TRunOptions& Options, TJobObserver& Observer, FileSystem& Files,
               std::stop_token Stop);
    TRenameRun(const TRenameRun&) = delete;
    TRenameRun& operator=(const TRenameRun&) = delete;

    // Where a real run keeps its journal (empty: none; a dry run never keeps one).
    void SetJournalFolder(std::string Folder) { journalFolder_ = std::move(Folder); }

    // Walks the chosen folder, and tells the observer how it ended.
    TJobResult Execute();

  private:
    // What the work on one folder keeps: the names it produced, where its reports go. A run
    // that walks one folder at a time has one, reused from folder to folder; folders worked on
    // side by side have one each.
    struct TFolderWork {
        TJobObserver* Sink = nullptr;          // where its outcomes go (see TTallying)
        TExtendedPattern* Pattern = nullptr;   // extended mode: this worker's own
        TFileFinder* Finder = nullptr;         // default mode: whose name test new names meet
        TPatternReplacer* Replacer = nullptr;  // default mode: builds new names
        Text Decoded;                          // default mode: the name in hand, decoded
        std::string NewName;                   // default mode: its new name
        std::string Directory;                 // the folder whose names the sets below describe
        std::string Below;                     // Directory below the chosen folder ("sub/")
        bool PlainDirectory = false;           // Directory is IsPrintableAsciiNoBackslash
        uint64_t Listing = 0;                  // default mode: the listing of Directory
        TNameRules Rules = TNameRules::Posix;  // the names that folder's file system can hold
        TNameSet Produced;                     // names this run produced in it
        TNameSet Vacated;                      // dry run: names planned away from it
        std::vector<TSearchRec> Gathered;      // extended mode: its entries, as listed
        int64_t Numbered = 0;                  // extended mode: entries numbered so far ({#})
        // --counter-per-name: entries numbered so far for each new name without its number.
        std::unordered_map<std::string, int64_t> NumberedByName;
        std::vector<std::string> OtherNames;  // --on-conflict suffix: names failing the test
        uint64_t Parkings = 0;                // temporary names made in it so far
        // Folders renamed (dry run: planned), with "/", and their new paths: never entered.
        std::set<std::string> RenamedFolders;
        std::set<std::string> ProducedFolders;
        // Dry run: folders it would make for moves into them (absolute, with "/").
        std::set<std::string> PlannedFolders;
        // Extended mode with subfolders: the new names of the folders renamed in Directory.
        std::unordered_map<std::string, std::string> FolderNewNames;
    };
    // Counts what it passes on to the run's observer, in the order it is told: the run's tally,
    // whichever worker made the report. The tallies that reports carry in are ignored.
    class TTallying final : public TJobObserver {
      public:
        explicit TTallying(TJobObserver& View) : view_(View) {}
        void EntryDone(const TEntryOutcome& Outcome, const TTally&) override;
        void Walking(const std::string& Folder, const TTally&) override;
        void Warning(const std::string& Message) override { view_.Warning(Message); }
        const TTally& Tally() const { return tally_; }

      private:
        TJobObserver& view_;
        TTally tally_;
    };

    // A listed entry, resolved: its folder (absolute, without links, "/" at the end) and what
    // it is.
    struct TListedEntry {
        std::string Folder;
        TSearchRec Entry;
    };
    // The run's list resolved (RunListed.cpp): root_ becomes the deepest folder holding every
    // entry; paths that cannot be used are reported as skipped.
    std::vector<TListedEntry> ResolveList();
    // Renames the resolved entries, the deepest folders first (a folder's entries are handled
    // before the folder itself may be renamed), each folder opened from Root without links.
    bool WalkList(FolderHandle& Root, std::vector<TListedEntry>& Listed);

    // Opens the chosen folder (null when it cannot: reported as unreadable) and, for a real run
    // with a journal folder, starts the journal with the folder as it was opened (its absolute
    // path and its identity), warning when that is impossible.
    std::unique_ptr<FolderHandle> Begin();
    void End();
    // What the run does at each point of a walk, for the work on the folders it lists.
    class TFolderVisitor;
    // The name test of the run (extended: the pattern's), telling what it learnt of Name.
    bool NamePasses(TFolderWork& W, const std::string& Name, TNameFacts& Facts) const;
    // How many folders to work on side by side below Root: one unless moves are round trips.
    int InFlight(FolderHandle& Root);
    // The walk with several folders in work at once (RunSideBySide.cpp, SideBySide.h).
    bool WalkSideBySide(std::unique_ptr<FolderHandle> Root, int Workers);

    // An entry that passed the name test.
    void HandleFoundEntry(TFolderWork& W, const TWalkEntry& Found);
    // Directory below the chosen folder, as the journal names it: W.Below when Directory is
    // W.Directory itself (the default mode hands that on).
    std::string_view Below(const TFolderWork& W, const std::string& Directory) const {
        return &Directory == &W.Directory ? std::string_view(W.Below)
                                          : BelowFolder(Directory, root_);
    }
    // The entry under NewName (its outcome reported), or skipped for Refusal (with the Other
    // entry it concerns) when it is set. Parked: the temporary name the entry stepped aside to.
    // Plain: Directory, the entry's name and NewName are known to be IsPrintableAsciiNoBackslash.
    void HandleEntry(TFolderWork& W, const std::string& Directory, const TSearchRec& Entry,
                     const std::string& NewName, FolderHandle& Folder, std::error_code Refusal,
                     std::string_view Other, const std::string* Parked = nullptr,
                     bool Plain = false);
    // One entry of a folder's plan: its new name, or why it keeps its name.
    struct TPlanned {
        const TSearchRec* Entry;
        std::string NewName;
        std::error_code Refusal;
        std::string Other;                       // the other entry its refusal concerns, if any
        size_t Group = static_cast<size_t>(-1);  // --with-sidecars: its group's first entry
    };
    // Carries out a folder's plan (Plan.h: collisions refused, chains from their free end,
    // cycles through a temporary name), step by step. Kept: the folder's names outside it.
    void CarryOutPlan(TFolderWork& W, const std::string& Directory, FolderHandle& Folder,
                      std::vector<TPlanned>& Plan, const std::vector<std::string_view>& Kept = {});
    // --with-sidecars: the folder's names, and its files that are no sidecars by --exclude.
    std::error_code ListFolderFiles(FolderHandle& Folder, std::vector<TSearchRec>& Files,
                                    std::vector<std::string>& Names);
    // The plan's entries (ItemOf: each one's index in the run's order) with the sidecars of each
    // behind it, in groups, the sidecars' new names made from its new name and checked.
    void AddSidecars(TFolderWork& W, const std::string& Directory, std::vector<TPlanned>& Plan,
                     const std::vector<size_t>& ItemOf, const std::vector<TSidecar>& Sidecars,
                     const std::vector<TSearchRec>& Files);
    // Steps [From, To) of a folder's plan that move a group (and what a cycle ties to it): all
    // carried out, or each move made taken back (journaled) and the group reported skipped.
    void CarryOutGroup(TFolderWork& W, const std::string& Directory, FolderHandle& Folder,
                       std::vector<TPlanned>& Plan, const std::vector<TPlanStep>& Steps,
                       size_t From, size_t To);
    // Moves Name to a free temporary name of the run in its folder (a dry run: notes the name
    // as free), journaled like any move.
    std::error_code StepAside(TFolderWork& W, const std::string& Directory, FolderHandle& Folder,
                              const std::string& Name, std::string& Parked);
    // Extended mode: the gathered entries of the folder just listed, ordered, numbered, handled.
    void HandleListedFolder(TFolderWork& W, const std::string& Directory, FolderHandle& Folder);
    void HandleListingError(TFolderWork& W, const std::string& Directory, std::error_code Error);
    void SetUpExtendedMode();
    // The extended pattern of the run's options (each worker has one of its own).
    std::unique_ptr<TExtendedPattern> MakeExtendedPattern(TPatternError& Error) const;
    // The subfolders of Directory to enter next, in the run's order.
    // Extended mode with subfolders: a folder this run renamed (a dry run: would rename) is
    // entered under its new name, so that its contents are renamed too.
    void ChooseSubFolders(TFolderWork& W, const std::string& Directory,
                          std::vector<TSubFolder>& Names) const;
    // Entry, a folder of Directory, now under NewName.
    void FolderRenamed(TFolderWork& W, const std::string& Directory, const std::string& Name,
                       const std::string& NewName) const;
    // Never a folder that this run renamed (a dry run: would rename), neither under its old
    // name, which is gone, nor under its new one, which a listing can show again.
    static bool MayEnter(const TFolderWork& W, const std::string& Directory,
                         const std::string& Name);
    void EnterFolder(TFolderWork& W, const std::string& Directory, FolderHandle& Folder);
    // Moves Entry, now under Name, to NewName (a dry run: what the move would answer).
    std::error_code Move(TFolderWork& W, FolderHandle& Folder, const std::string& Directory,
                         const TSearchRec& Entry, const std::string& Name,
                         const std::string& NewName, bool Plain);
    std::error_code PlanMove(TFolderWork& W, FolderHandle& Folder, const TSearchRec& Entry,
                             const std::string& NewName);
    // Extended mode (RunMoveInto.cpp): Name of Folder into the folder below that NewName, a
    // path, names; the folders on the way opened without links, the missing ones made (each
    // journaled first, and reported); a dry run makes nothing and reports what it would make.
    std::error_code MoveInto(TFolderWork& W, FolderHandle& Folder, const std::string& Directory,
                             const std::string& Name, const std::string& NewName);
    // Why the folder Name of Parent on a new name's way could not be opened (Error).
    std::error_code FolderOnTheWay(FolderHandle& Parent, const std::string& Name,
                                   std::error_code Error);
    // Whether the entry Directory + Name was moved there by this run (from a folder above).
    bool MovedIn(const std::string& Directory, const std::string& Name) const;
    // --on-conflict suffix: the names already in the folders that Plan's paths go into, as
    // "SUB/NAME", to Others.
    void AddNamesBelow(FolderHandle& Folder, const std::vector<TPlanned>& Plan,
                       std::vector<std::string>& Others);
    static void Report(TFolderWork& W, TOutcomeKind Kind, const std::string& Directory,
                       const std::string& Name, const std::string& NewName, std::error_code Reason,
                       std::string_view Other = {}, bool Plain = false);

    TJobObserver& view_;
    FileSystem& files_;
    std::stop_token stop_;
    std::string journalFolder_;
    std::string journalPath_;
    bool journalIncomplete_ = false;  // the journal stopped growing during the run
    int64_t journalLost_ = 0;         // moves made after that
    TJournalWriter journalWriter_;
    TJournalWriter* journal_ = nullptr;
    std::string root_;  // the chosen folder, ending in "/"
    bool unjournaled_ = false;
    TFileFinder finder_;
    TRunOptions options_;
    TTallying tallying_;
    Text oldPattern_;
    Text newPattern_;
    std::unique_ptr<TPatternReplacer> replacer_;
    // A new name that ends with the replacer's FixedEnd fails the name test, as FixedEnd does
    // (the usual "*.txt" -> "{$1}.ini"): the walk can never meet it again.
    bool fixedEndFails_ = false;
    // The default mode's new names are made of listed names' bytes and the new pattern's text,
    // which holds neither "/" nor a NUL byte: no new name can (CheckComposedName).
    bool composedNames_ = false;
    // And that text is IsPrintableAsciiNoBackslash: so is a new name whose listed name and folder
    // are.
    bool plainNewNames_ = false;
    // Extended mode, --on-conflict suffix: the names failing the name test are kept per folder.
    bool keepOtherNames_ = false;
    // Extended mode with subfolders: renamed folders are walked under their new names.
    bool walkRenamed_ = false;
    // Filters (Options.Filters), only asked when some is set.
    bool filtering_ = false;
    std::vector<std::unique_ptr<TFileFinder>> excluded_;  // each --exclude GLOB's name test
    mutable std::mutex excludedLock_;
    bool Excluded(const std::string& Name) const;
    bool Chosen(const TSearchRec& Entry) const;  // files-only, folders-only, exclude
    bool MayEnterFiltered(const std::string& Directory, const std::string& Name) const;
    TFolderWork work_;  // one folder at a time

    // Entries moved into folders below (absolute paths), which the walk may list later.
    std::set<std::string> movedIn_;
    mutable std::mutex movedInLock_;
    std::atomic<bool> anyMovedIn_{false};

    // Extended mode
    std::unique_ptr<TExtendedPattern> extended_;  // null in the default mode
    TProblem refusal_;                            // the patterns cannot be used
};

// The run's side of a walk: each entry that passes the name test is handled (the extended mode
// gathers it), the folder's end carries out the extended mode's plan and chooses the subfolders
// to enter; every report goes to Work's sink.
class TRenameRun::TFolderVisitor final : public TWalkVisitor {
  public:
    TFolderVisitor(TRenameRun& Run, TFolderWork& Work) : run_(Run), work_(Work) {}
    bool TestsNames() const override { return run_.extended_ != nullptr; }
    bool NamePasses(const std::string& Name) override { return work_.Pattern->NamePasses(Name); }
    TWalkState Visit(const TWalkEntry& Entry) override;
    void Walked(const std::string& Directory) override { work_.Sink->Walking(Directory, {}); }
    void ListingError(const std::string& Directory, std::error_code Error) override {
        run_.HandleListingError(work_, Directory, Error);
    }
    TWalkState Listed(const std::string& Directory, FolderHandle& Folder,
                      std::vector<TSubFolder>& SubFolders) override;

  private:
    TRenameRun& run_;
    TFolderWork& work_;
};

}  // namespace tavrix
