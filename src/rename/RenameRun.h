// The inside of a rename job (RenameJob.h), which front ends never see: the walk with the
// finder, the per-folder state and the handling of each entry.
//
// For each entry that the finder reports, other than the "." and ".." folders: the new name is
// built with ReplaceByPattern(name, old pattern, new pattern, 0) and the entry is moved through
// its open folder from name to new name, never replacing anything. The observer is told what
// became of every entry (TEntryOutcome) and of every folder that could not be listed; the stop
// token is read after every listed entry.
//
// Three guards go beyond a plain rename loop:
//  - a new name that is byte for byte the old one is no rename: the entry is "unchanged", not
//    moved and not counted (the loose name test and '?', which captures nothing, often give an
//    entry its own name back);
//  - a new name that is empty, "." or "..", or holds "/" or a NUL byte is refused (CheckNewName):
//    it would move the entry out of its folder or is no name at all;
//  - a name that this run has already produced in the folder being listed is not handled again
//    when the listing shows it once more (see TNameSet).
//
// The extended mode (Options.Extended) plans each folder before its first move: the entries that
// pass the name test are gathered while the folder is listed, put in the run's order (natural
// order of the names, or by time, size or capture date), numbered for {#}, and then handled one
// after another as above. Subfolders are entered in natural order. Patterns it cannot use refuse
// the whole run before anything is listed.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <stop_token>
#include "JobObserver.h"
#include "Journal.h"
#include "Outcome.h"
#include "ProducedNames.h"
#include "RunOptions.h"
#include "finder/FileFinder.h"
#include "patterns/Extended.h"
#include "patterns/Text.h"
#include "platform/FileSystem.h"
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

    // The new name for an entry name under the run's patterns.
    std::string NewNameFor(const std::string& Name) const;

  private:
    // Opens the chosen folder (null when it cannot: reported as unreadable) and, for a real run
    // with a journal folder, starts the journal with the folder as it was opened (its absolute
    // path and its identity), warning when that is impossible.
    std::unique_ptr<FolderHandle> Begin();
    void End();
    void HandleFoundEntry(const std::string& Directory, const TSearchRec& SearchRec,
                          FolderHandle& Folder);
    // The entry under NewName (its outcome reported), or skipped for Refusal (with the Other
    // entry it concerns) when it is set. Parked: the temporary name the entry stepped aside to.
    void HandleEntry(const std::string& Directory, const TSearchRec& Entry,
                     const std::string& NewName, FolderHandle& Folder, std::error_code Refusal,
                     const std::string& Other, const std::string* Parked = nullptr);
    // One entry of a folder's plan: its new name, or why it keeps its name.
    struct TPlanned {
        const TSearchRec* Entry;
        std::string NewName;
        std::error_code Refusal;
        std::string Other;  // SameNewName: another entry that would get the name
    };
    // Carries out a folder's plan: collisions refused, chains from their free end, cycles
    // through a temporary name.
    void CarryOutPlan(const std::string& Directory, FolderHandle& Folder,
                      std::vector<TPlanned>& Plan);
    // Moves Name to a free temporary name of the run in its folder (a dry run: notes the name
    // as free), journaled like any move.
    std::error_code StepAside(const std::string& Directory, FolderHandle& Folder,
                              const std::string& Name, std::string& Parked);
    // Extended mode: the gathered entries of the folder just listed, ordered, numbered, handled.
    void HandleListedFolder(const std::string& Directory, FolderHandle& Folder);
    void HandleListingError(const std::string& Directory, std::error_code Error);
    void SetUpExtendedMode();
    // Never a folder that this run renamed (a dry run: would rename), neither under its old
    // name, which is gone, nor under its new one, which a listing can show again.
    bool MayEnter(const std::string& Directory, const std::string& Name) const;
    void EnterFolder(const std::string& Directory, FolderHandle& Folder);
    std::error_code Move(FolderHandle& Folder, const std::string& Directory,
                         const std::string& Name, const std::string& NewName);
    std::error_code PlanMove(FolderHandle& Folder, const std::string& Directory,
                             const std::string& Name, const std::string& NewName);
    void Report(TOutcomeKind Kind, const std::string& Directory, const std::string& Name,
                const std::string& NewName, std::error_code Reason, const std::string& Other = {});

    TJobObserver& view_;
    FileSystem& files_;
    std::stop_token stop_;
    std::string journalFolder_;
    std::string journalPath_;
    TJournalWriter journalWriter_;
    TJournalWriter* journal_ = nullptr;
    std::string root_;  // the chosen folder, ending in "/"
    bool unjournaled_ = false;
    TFileFinder finder_;
    TRunOptions options_;
    TTally tally_;
    Text oldPattern_;
    Text newPattern_;
    std::string folder_;                     // the folder whose names the sets below describe
    TNameRules rules_ = TNameRules::Posix;   // the names folder_'s file system can hold
    TNameSet produced_;                      // names this run produced in folder_
    TNameSet vacated_;                       // dry run: names planned away from folder_
    std::set<std::string> renamedFolders_;   // folders renamed (dry run: planned), with "/"
    std::set<std::string> producedFolders_;  // their new paths, with "/"

    // Extended mode
    std::unique_ptr<TExtendedPattern> extended_;  // null in the default mode
    TProblem refusal_;                            // the patterns cannot be used
    std::vector<TSearchRec> gathered_;            // the entries of the folder being listed
    int64_t numbered_ = 0;                        // entries numbered so far ({#})
    uint64_t parkings_ = 0;                       // temporary names made so far
};

}  // namespace tavrix
