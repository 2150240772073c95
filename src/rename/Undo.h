// Takes a journaled run back: every move that the journal shows as made, or as under way when
// its process was killed, is moved back, newest first, with the same move that never replaces
// anything. An entry whose old name is taken again, or that is no longer under its new name, is
// left as it is and reported with its reason. A folder that the run renamed comes back after
// everything inside it, since the run's moves inside a folder come after the folder's own.
//
// An undo acts only on what its run moved:
//  - the run's folder is opened by its absolute path without following any link, and must be
//    the very folder the run walked (the same device and inode), else nothing is done;
//  - every other folder is reached from it through handles, never through a link;
//  - a move under way when the run was killed is decided by what is on disk: never happened
//    (the entry has its old name) is passed over; an entry hidden under the move's temporary
//    name is brought back to its old name; a placeholder of the move's own (an empty
//    reservation) is removed, never "restored".
//
// An undo that is stopped or killed leaves the run partly undone: the next undo of it goes on
// with what the earlier ones have not taken back (PlanUndo). The undo writes a journal of its
// own, which ends with "end" when it went through every move: only then is the run undone.
//
// TUndoRun is the inside of the undo job (RenameJob.h), which front ends use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stop_token>
#include <unordered_map>

#include "JobObserver.h"
#include "Journal.h"
#include "platform/FileSystem.h"

namespace tavrix {

// The header of the journal of an undo of the run that Header describes.
TJournalHeader UndoHeader(const TJournalHeader& Header);
TJournalHeader UndoHeader(const TJournal& Journal);

// One move of the run to take back, and what earlier undos of it did about it.
struct TUndoStep {
    // The last move line of the earlier undos for this move (their own move, from the name they
    // found the entry under to the name they took it to), with the names that move made; or
    // null.
    const TJournalMove* Earlier = nullptr;
    uint32_t Move = 0;  // the run's move ('+' or '?'): its index in TUndoPlan::Moves
    // What the earlier undos decided about this move, when one did (docs/journal.md): the undo
    // goes on from that decision instead of deciding again.
    bool Decided = false;
    TUndoDecision Decision = TUndoDecision::Moves;
};

struct TUndoPlan {
    TJournalHeader Header;               // the run's
    TMoveList Moves;                     // the run's moves, as journaled
    std::vector<TJournal> EarlierUndos;  // read whole: the lines that steps point to
    std::vector<TUndoStep> Steps;        // what is left to take back, newest first
    // For the moves of the run that take an entry on from a temporary name (a cycle's last
    // step): the index of the move whose entry stepped aside to that name.
    std::unordered_map<uint32_t, uint32_t> AsideOf;
    int32_t Total = 0;           // entries the run renamed
    int32_t RestoredBefore = 0;  // taken back by earlier undos
    bool RunIncomplete = false;  // the run's journal stopped growing during the run
    int64_t RunLost = -1;        // moves of the run its journal lacks (-1: not known)
    // The run's journal, held while the undo goes on: no second undo of it meanwhile.
    std::unique_ptr<LineFile> Hold;
};

// What is left to take back of Run (read whole), given the journals of earlier undos of it
// (read whole, oldest first).
TUndoPlan PlanUndo(TJournal Run, std::vector<TJournal> EarlierUndos);

// Everything needed to undo the run Id of the journal folder Folder, given the headers of its
// journals (ReadJournals): refuses a run that is still going or being undone, reads the run and
// its earlier undos, and holds the run's journal. A problem says why it cannot be undone now.
TProblem PrepareUndo(const PrivateFolder& Folder, const std::vector<TJournal>& Journals,
                     const std::string& Id, TUndoPlan& Plan);

class TUndoRun {
  public:
    // Plan, Observer and Files must outlive the undo.
    TUndoRun(const TUndoPlan& Plan, TJobObserver& Observer, FileSystem& Files,
             std::stop_token Stop);

    // Where the undo keeps its own journal (empty: none).
    void SetJournalFolder(std::string Folder) { journalFolder_ = std::move(Folder); }

    // Opens the run's folder and checks that it is the one the run walked: when it is not,
    // nothing is done (TJobResult::Refused says why: "the folder of run ID is no longer at
    // PATH"). Then moves back, reporting each entry as a rename from its new name (Name) to its
    // old one (NewName). The stop token is read after every entry.
    TJobResult Execute();

  private:
    // Where the entry of a move cut short is, by what is on disk.
    struct TWhere {
        enum { Old, New, Hidden, Twice, Gone } Kind = Gone;
        std::string Name;  // for Hidden: the temporary name it is under
    };
    // An entry of a cycle that this undo moved aside: where it is, and where it was before.
    struct TAside {
        std::string At;
        std::string Before;
    };

    FolderHandle* OpenDirectory(FolderHandle& Root, const std::string& Directory);
    TProblem Open();
    void Report(TOutcomeKind Kind, const TJournalMove& Move, std::error_code Reason,
                std::string_view Other = {});
    void Undo(FolderHandle& Folder, const TUndoStep& Step);
    TWhere Locate(FolderHandle& Folder, const TJournalMove& Move);
    void StepAside(FolderHandle& Folder, uint32_t Index, const std::string& From);
    void TakeBack(FolderHandle& Folder, uint32_t Index, const std::string& From);
    std::error_code MoveJournaledBack(FolderHandle& Folder, const std::string& Directory,
                                      const std::string& From, const std::string& To);
    // The folder that holds Path ("2024/05/a.jpg") below Folder, each of its folders opened
    // without following a link (Held keeps it open); Folder itself for a plain name. Leaf gets
    // the last name. Null when a folder cannot be opened (Error says why).
    FolderHandle* FolderOf(FolderHandle& Folder, const std::string& Path, std::string& Leaf,
                           std::unique_ptr<FolderHandle>& Held, std::error_code& Error);
    // RemoveSecondName of two paths below Folder (FolderOf).
    void RemoveSecondName(FolderHandle& Folder, const std::string& Name, const std::string& Other);
    // LookUp of a path below Folder (FolderOf): whether anything is there.
    bool LookUpPath(FolderHandle& Folder, const std::string& Path, bool Exact, TEntryInfo& Info);
    // A folder that the run made ("M"): removed when it is empty again; one that an undo
    // removed ("X", an undo of an undo): made again.
    void UndoFolder(FolderHandle& Folder, const TUndoStep& Step);
    void Decide(uint32_t Index, TUndoDecision Decision);
    // The move whose entry this cycle step (a move from a temporary name) took on, its aside;
    // -1 for any other move.
    int64_t AsideOf(uint32_t Index) const;
    std::string AsideKey(const TJournalMove& Move) const;
    void Restored(const TJournalMove& Move);
    void Skip(const TJournalMove& Move, std::error_code Reason, std::string_view Other = {});

    const TUndoPlan& plan_;
    TJobObserver& view_;
    FileSystem& files_;
    std::stop_token stop_;
    std::string journalFolder_;
    TJournalWriter journal_;
    TJournalWriter* undoJournal_ = nullptr;
    std::unique_ptr<FolderHandle> root_;
    std::string rootPath_;
    std::string directoryPath_;
    std::string openDirectory_;
    std::unique_ptr<FolderHandle> directory_;
    std::error_code directoryError_;
    TTally tally_;
    // Entries of cycles moved aside by this undo (or an earlier one), by their folder and the
    // run's temporary name; a cycle is taken back whole once begun (no stop in between).
    std::map<std::string, TAside> asides_;
    int parkings_ = 0;
};

}  // namespace tavrix
