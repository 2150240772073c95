// The rename run: the one engine behind every front end, so that the window and the command line
// rename exactly alike.
//
// For each entry that the finder reports, other than the "." and ".." folders: the new name is
// built with ReplaceByPattern(name, old pattern, new pattern, 0) and the entry is moved from
// Directory + name to Directory + new name, never replacing anything. After every handled entry,
// moved or not, the view's stop state is copied into the finder's Stop argument and the view
// pumps its events once. The view is told what became of every entry (TEntryOutcome), and of
// every folder that could not be listed.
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
// A dry run moves nothing: it asks the file system whether each move would succeed after the
// moves planned before it, and reports the plan as the run would report the moves.
//
// A run keeps all its state in itself and reaches the disk only through its FileSystem: runs of
// different objects may go on in different threads.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "Journal.h"
#include "Outcome.h"
#include "ProducedNames.h"
#include "RunOptions.h"
#include "RunView.h"
#include "finder/FileFinder.h"
#include "patterns/Text.h"
#include "platform/FileSystem.h"

namespace tavrix {

// Sets Finder up for a run of Options: the wildcard name test ignoring case, every kind of entry
// (hidden ones and folders too), no details read (the run uses only the name and the folder
// bit), Root = the folder with a trailing "/", SubFolders and Filename (the old pattern) from
// Options, and Files as its file system. Events are left to the caller.
void SetUpFinder(TFileFinder& Finder, const TRunOptions& Options, FileSystem& Files);

class TRenameRun {
  public:
    // View and Files must outlive the run.
    explicit TRenameRun(TRunView& View, FileSystem& Files = RealFileSystem());
    TRenameRun(const TRunOptions& Options, TRunView& View, FileSystem& Files = RealFileSystem());
    TRenameRun(const TRenameRun&) = delete;
    TRenameRun& operator=(const TRenameRun&) = delete;

    // Starts a run: fixes its inputs, forgets the last run, sets the count to 0.
    void Prepare(const TRunOptions& Options);
    // Where a real run keeps its journal, which every move is written to before it is made
    // (empty: no journal; a dry run never keeps one).
    void SetJournalFolder(std::string Folder) { journalFolder_ = std::move(Folder); }
    // The journal of the last run, when it was kept (it renamed something); else "".
    const std::string& JournalPath() const { return journalPath_; }

    const TRunOptions& Options() const { return options_; }
    FileSystem& Files() const { return files_; }
    // Entries renamed so far in the current run (a dry run: planned).
    int32_t Renamed() const { return renamed_; }
    // Entries that kept their name, entries skipped, and folders that could not be listed.
    int32_t Unchanged() const { return unchanged_; }
    int32_t Skipped() const { return skipped_; }
    int32_t Unreadable() const { return unreadable_; }

    // Walks the chosen folder with a finder of its own, set up by SetUpFinder, and returns the
    // count. The view sees every listed entry and pumps after each.
    int32_t Execute();
    // The two ends of Execute, for a caller that walks with its own finder: Begin opens the
    // chosen folder (null when it cannot: reported as unreadable) and, for a real run with a
    // journal folder, starts the journal with the folder as it was opened (its absolute path and
    // its identity), telling the view when that is impossible. End closes the journal.
    std::unique_ptr<FolderHandle> Begin();
    void End();
    // Ends Execute's walk after the entry in hand. Safe from any thread.
    void Stop() { finder_.Stop(); }

    // The whole handling of one reported entry (a finder's OnFileFound). Folder: the open folder
    // Directory, through which the entry is moved (the finder's CurrentFolder); without it, the
    // folder is opened by its path.
    void HandleFoundEntry(const std::string& Directory, const TSearchRec& SearchRec, bool& Stop,
                          FolderHandle* Folder = nullptr);
    // A folder that the walk could not list, or whose listing broke off (a finder's
    // OnListingError): counted and reported.
    void HandleListingError(const std::string& Directory, std::error_code Error);
    // Whether the walk may enter the folder Name of Directory (a finder's OnSubFolder): never a
    // folder that this run renamed (a dry run: would rename), neither under its old name, which
    // is gone, nor under its new one, which a listing can show again. So a renamed folder is
    // never entered, whatever the file system's listing order, and a dry run, which renames
    // nothing, foresees the run.
    bool MayEnter(const std::string& Directory, const std::string& Name) const;

    // The new name for an entry name under the run's patterns.
    std::string NewNameFor(const std::string& Name) const;

  private:
    void EnterFolder(const std::string& Directory);
    std::error_code Move(FolderHandle* Folder, const std::string& Directory,
                         const std::string& Name, const std::string& NewName);
    std::error_code PlanMove(FolderHandle* Folder, const std::string& Directory,
                             const std::string& Name, const std::string& NewName);
    void Report(TOutcomeKind Kind, const std::string& Directory, const std::string& Name,
                const std::string& NewName, std::error_code Reason);

    TRunView& view_;
    FileSystem& files_;
    std::string journalFolder_;
    std::string journalPath_;
    TJournalWriter journalWriter_;
    TJournalWriter* journal_ = nullptr;
    std::string root_;    // the chosen folder, ending in "/"
    TFileFinder finder_;  // Execute's
    TRunOptions options_;
    int32_t renamed_ = 0;
    int32_t unchanged_ = 0;
    int32_t skipped_ = 0;
    int32_t unreadable_ = 0;
    Text oldPattern_;
    Text newPattern_;
    std::string folder_;                     // the folder whose names the sets below describe
    TNameSet produced_;                      // names this run produced in folder_
    TNameSet vacated_;                       // dry run: names planned away from folder_
    std::set<std::string> renamedFolders_;   // folders renamed (dry run: planned), with "/"
    std::set<std::string> producedFolders_;  // their new paths, with "/"
};

}  // namespace tavrix
