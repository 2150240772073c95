// The rename job: the one engine behind every front end. The command line, its dry run, the
// window's preview, the window's run and the undo all make a job and call Run; nothing else of
// the engine is theirs to wire. A job walks (or, for an undo, reads its plan), renames or plans,
// journals and counts by itself, tells one observer (JobObserver.h) what becomes of each entry,
// and ends after the entry in hand when a stop is requested on the token handed to Run, from
// any thread.
//
// A job keeps all its state in itself and reaches the disk only through its FileSystem: jobs of
// different objects may go on in different threads, and a job may run on a thread other than
// the one that made it.
#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "JobObserver.h"
#include "RunOptions.h"
#include "platform/FileSystem.h"

namespace tavrix {

class PrivateFolder;
struct TJournal;
struct TUndoPlan;

// Renames (or, for a dry run, plans) every entry of the chosen folder, and with SubFolders of
// the folders below it, whose name matches the old pattern, to the name the new pattern builds:
//  - a new name that is byte for byte the old one is no rename: "unchanged", not counted;
//  - a new name that is empty, "." or "..", or holds "/" or a NUL byte is refused (CheckNewName);
//  - a move never replaces an existing entry;
//  - a name the job has produced in a folder is not handled again when the listing shows it once
//    more, and a renamed folder is never entered (under either name).
// A real run with a journal folder writes every move to its journal before making it, so that
// it can be undone; a run that cannot keep a journal goes on and says so (a warning, and
// TJobResult::Unjournaled). A dry run moves nothing: it asks the file system whether each move
// would succeed after the moves planned before it.
class TRenameJob {
  public:
    explicit TRenameJob(TRunOptions Options, FileSystem& Files = RealFileSystem());

    // Where a real run keeps its journal (empty, the default: none).
    void SetJournalFolder(std::string Folder) { journalFolder_ = std::move(Folder); }
    const TRunOptions& Options() const { return options_; }

    // Runs the job once, start to end, on the calling thread; Observer's Finished is its last
    // call. A chosen folder that cannot be opened is an unreadable folder, not a refusal.
    TJobResult Run(TJobObserver& Observer, std::stop_token Stop = {});

  private:
    TRunOptions options_;
    FileSystem& files_;
    std::string journalFolder_;
};

// Takes a journaled run back (rename/Undo.h tells how): made from the run's journal, prepared
// (the journals read, the run held against a second undo), then run.
class TUndoJob {
  public:
    explicit TUndoJob(FileSystem& Files = RealFileSystem());
    ~TUndoJob();
    TUndoJob(TUndoJob&&) noexcept;
    TUndoJob& operator=(TUndoJob&&) noexcept;

    // Plans the undo of run Id in the journal folder Folder, whose journals Journals are
    // (ReadJournals): refuses a run that is still going or being undone and one whose journal is
    // refused. A problem says why it cannot be undone now.
    TProblem Prepare(const PrivateFolder& Folder, const std::vector<TJournal>& Journals,
                     const std::string& Id);
    // The same, opening and reading the journal folder at Folder first.
    TProblem Prepare(const std::string& Folder, const std::string& Id);
    // Plans the undo of Journal (read whole) as if nothing of it had been undone before.
    void PrepareFrom(const TJournal& Journal);

    // Where the undo keeps its own journal (empty, the default: none).
    void SetJournalFolder(std::string Folder) { journalFolder_ = std::move(Folder); }

    // What the prepared undo is about: the run's folder, and how many of its moves are still to
    // take back.
    const std::string& Folder() const;
    int32_t Left() const;

    // Runs the prepared undo once, on the calling thread. A run folder that is no longer the
    // one the run walked refuses the whole undo (TJobResult::Refused): nothing is changed.
    TJobResult Run(TJobObserver& Observer, std::stop_token Stop = {});

  private:
    FileSystem* files_;
    std::string journalFolder_;
    std::unique_ptr<TUndoPlan> plan_;
};

}  // namespace tavrix
