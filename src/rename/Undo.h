// Takes a journaled run back: every move that the journal shows as made, or as under way when
// its process was killed, is moved back, newest first, with the same move that never replaces
// anything. An entry whose old name is taken again, or that is no longer under its new name, is
// left as it is and reported with its reason. A move under way whose entry still has its old
// name never happened and is passed over. A folder that the run renamed comes back after
// everything inside it, since the run's moves inside a folder come after the folder's own.
//
// Every folder is reached from the chosen one through handles, never through a link, like a
// run's walk. The undo writes a journal of its own (SetJournal), so an undo can be undone.
#pragma once

#include <atomic>
#include <cstdint>

#include "Journal.h"
#include "RunView.h"
#include "platform/FileSystem.h"

namespace tavrix {

// The header of the journal of an undo of Journal.
TJournalHeader UndoHeader(const TJournal& Journal);

class TUndoRun {
  public:
    // Journal, View and Files must outlive the undo.
    TUndoRun(const TJournal& Journal, TRunView& View, FileSystem& Files = RealFileSystem());

    void SetJournal(TJournalWriter* Journal) { undoJournal_ = Journal; }

    // Moves back, reporting each entry to the view as a rename from its new name (Name) to its
    // old one (NewName), and returns how many were restored. The view's stop is read after
    // every entry.
    int32_t Execute();
    // Ends Execute after the entry in hand. Safe from any thread.
    void Stop() { stopped_ = true; }

    int32_t Restored() const { return restored_; }
    int32_t Skipped() const { return skipped_; }
    // The folder of the run could not be opened at all.
    int32_t Unreadable() const { return unreadable_; }

  private:
    FolderHandle* OpenDirectory(FolderHandle& Root, const std::string& Directory);
    void Report(TOutcomeKind Kind, const TJournalMove& Move, std::error_code Reason);

    const TJournal& journal_;
    TRunView& view_;
    FileSystem& files_;
    TJournalWriter* undoJournal_ = nullptr;
    std::string root_;
    std::string directoryPath_;
    std::string openDirectory_;
    std::unique_ptr<FolderHandle> directory_;
    int directoryError_ = 0;
    std::atomic<bool> stopped_ = false;
    int32_t restored_ = 0;
    int32_t skipped_ = 0;
    int32_t unreadable_ = 0;
};

}  // namespace tavrix
