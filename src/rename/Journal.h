// The journal of a run: what it set out to do, and every move, written before the move is made,
// so that any run can be taken back (see Undo.h), also one whose process was killed halfway.
//
// The format (docs/journal.md) is text: a header of "key value" lines, an empty line, then one
// line a folder ("D ./sub/", relative to the chosen folder) followed by one line a move in it
// ("S OLD<tab>NEW"), where S is "?" while the move is under way, then "+" when it was made or "-"
// when it was not. A move that makes a name of its own first says so on the next lines: "T NAME"
// for a temporary name, "R NAME" for a reservation. An undo that went through every move ends
// with the line "end". Names are exact bytes; a backslash, a tab, a newline and the other
// control characters are written as \\, \t, \n and \xHH. The file is written through a shared
// memory map (platform/StateFiles.h): a killed process leaves every line behind, followed by
// zero bytes.
//
// A journal is also input: the reader accepts only what the writer writes, and only moves of
// plain names in folders below the run's own, so that no journal can make an undo act anywhere
// else. Journals live in a private folder (platform/StateFiles.h); while its run goes on, a
// journal is locked as being written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "JobObserver.h"
#include "RunOptions.h"
#include "platform/FileSystem.h"
#include "platform/StateFiles.h"

namespace tavrix {

inline constexpr int kJournalVersion = 2;
// A new journal leaves at most this many in the folder, itself included.
inline constexpr int kJournalsKept = 50;

struct TJournalHeader {
    std::string Id;       // the journal's file name without ".journal": its start, sortable
    std::string Started;  // "2026-12-15T12:55:31Z"
    TRunOptions Run;      // folder (absolute, without links), patterns, subfolders
    TFolderId FolderId;   // what identifies the folder
    std::string Undoes;   // for an undo: the id of the run it takes back
};

struct TJournalMove {
    std::string Directory;  // relative to the chosen folder: "" or "sub/dir/"
    std::string OldName;
    std::string NewName;
    char State = '?';  // '?' under way (or the process was killed), '+' made, '-' not made
    std::vector<std::string> Temporaries;   // names the entry was moved to on the way
    std::vector<std::string> Reservations;  // placeholders made to rename onto
};

struct TJournal {
    std::string Path;
    TJournalHeader Header;
    std::vector<TJournalMove> Moves;  // in the order they were made (when read whole)
    int32_t MadeCount = 0;            // moves in state '+'
    int32_t UnderWayCount = 0;        // moves in state '?'
    bool Complete = false;            // ends with "end": an undo that went through every move
    bool Running = false;             // its process is still writing it
    int32_t Made() const { return MadeCount; }
};

// Where the journals live: StateFolder() + "/runs".
std::string JournalFolder();

// Opens the journal folder (Create: makes it when missing), checked as platform/StateFiles.h
// says. Null with the reason in Problem (and Missing set, when given, if there is none yet).
std::unique_ptr<PrivateFolder> OpenJournalFolder(const std::string& Folder, bool Create,
                                                 std::string& Problem, bool* Missing = nullptr);

// Escapes Bytes for a journal line (and reads them back: only what JournalEscape writes).
std::string JournalEscape(std::string_view Bytes);
bool JournalUnescape(std::string_view Text, std::string& Bytes);

// Whether Id has the form of a journal's id ("20261215-125531-123456").
bool IsJournalId(std::string_view Id);

class TJournalWriter {
  public:
    // Creates a new journal for Header (Id and Started are filled in) in Folder, which is made
    // with mode 0700 when missing and must be private; the file gets mode 0600. Removes the
    // oldest journals so that at most kJournalsKept remain. Returns "" or what went wrong, in
    // words.
    std::string Start(const std::string& Folder, TJournalHeader Header);

    bool Active() const { return file_ != nullptr; }
    const TJournalHeader& Header() const { return header_; }
    const std::string& Path() const { return path_; }

    // Before a move of OldName to NewName in Directory (relative to the chosen folder, "" or
    // ending in "/"): writes the intent, and returns the record to pass to Finished.
    size_t Intend(std::string_view Directory, std::string_view OldName, std::string_view NewName);
    // Before the move intended last makes a name of its own (TMoveNotes).
    void Temporary(std::string_view Name);
    void Reservation(std::string_view Name);
    void Finished(size_t Record, bool Made);
    // An undo went through every move: written last, so that a stopped or killed one is told.
    void Complete();

    // Non-zero when the journal stopped growing (an errno, say ENOSPC): the moves after that
    // are not journaled.
    int Error() const { return error_; }
    // Once after the journal stopped growing: the words that tell the user; otherwise "".
    std::string TakeNewProblem();

    // Cuts and closes the file; removes it when nothing was written to it (a run that found
    // nothing to rename leaves no journal). Returns 0 or errno.
    int Close();

  private:
    bool Write(std::string_view Bytes);
    void Note(char Kind, std::string_view Name);

    TJournalHeader header_;
    std::string path_;
    std::string name_;
    std::unique_ptr<PrivateFolder> folder_;
    std::unique_ptr<AppendFile> file_;
    std::string directory_;
    bool directoryWritten_ = false;
    std::string line_;
    size_t moves_ = 0;
    bool complete_ = false;
    int error_ = 0;
    bool errorReported_ = true;
};

// Makes a move by calling Move(TMoveNotes*) (which answers with its error), written to Journal
// first when there is one: the intent before the move, the names it makes of its own before
// it makes them, its outcome after. When the journal has just become unwritable, View is told
// that the moves from here on cannot be undone.
class TJournalNotes final : public TMoveNotes {
  public:
    explicit TJournalNotes(TJournalWriter& Journal) : journal_(Journal) {}
    void Temporary(const std::string& Name) override { journal_.Temporary(Name); }
    void Reservation(const std::string& Name) override { journal_.Reservation(Name); }

  private:
    TJournalWriter& journal_;
};

template <typename MoveFn>
std::error_code MoveJournaled(TJournalWriter* Journal, TJobObserver& View,
                              std::string_view Directory, std::string_view OldName,
                              std::string_view NewName, MoveFn Move) {
    if (Journal == nullptr) return Move(nullptr);
    const size_t record = Journal->Intend(Directory, OldName, NewName);
    TJournalNotes notes(*Journal);
    const std::error_code err = Move(&notes);
    Journal->Finished(record, !err);
    if (const std::string problem = Journal->TakeNewProblem(); !problem.empty())
        View.Warning(problem);
    return err;
}

// How much of a journal to read.
enum class TJournalPart {
    Header,  // the header, the counts, whether complete and whether running; no moves kept
    Whole,   // and every move
};

// Reads the journal file Name of Folder. Returns "" or what is wrong with it; a damaged line
// refuses the whole journal, naming the line.
std::string ReadJournal(const PrivateFolder& Folder, const std::string& Name, TJournalPart Part,
                        TJournal& Journal);
// The same for the journal at Path (its folder must be private).
std::string ReadJournal(const std::string& Path, TJournal& Journal);

// A journal that could not be read, and why.
struct TRefusedJournal {
    std::string Name;
    std::string Reason;
};

// The header and counts of every journal in Folder, newest first; those that cannot be read go
// to Refused when given.
std::vector<TJournal> ReadJournals(const PrivateFolder& Folder,
                                   std::vector<TRefusedJournal>* Refused = nullptr);
std::vector<TJournal> ReadJournals(const std::string& Folder);

// How far a run has been taken back, by the undos among Journals (newest first).
struct TUndoState {
    std::string CompletedBy;  // the undo that went through every move, or ""
    int32_t Restored = 0;     // moves taken back by the undos of it so far
    int32_t Undos = 0;        // undos of it, finished or not
};
TUndoState UndoStateOf(const std::vector<TJournal>& Journals, const std::string& Id);

// Of Journals (newest first): the id of the undo that went through every move of Id, or "".
std::string UndoneBy(const std::vector<TJournal>& Journals, const std::string& Id);

}  // namespace tavrix
