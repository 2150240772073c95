// The journal of a run: what it set out to do, and every move, written before the move is made,
// so that any run can be taken back (see Undo.h), also one whose process was killed halfway.
//
// The format (docs/journal.md) is text: a header of "key value" lines, an empty line, then one
// line a folder ("D ./sub/", relative to the chosen folder) followed by one line a move in it
// ("S OLD<tab>NEW"), where S is "?" while the move is under way, then "+" when it was made or "-"
// when it was not. Names are exact bytes; a backslash, a tab, a newline and the other control
// characters are written as \\, \t, \n and \xHH. The file is written through a shared memory map
// (platform/StateFiles.h): a killed process leaves every line behind, followed by zero bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "RunOptions.h"
#include "RunView.h"
#include "platform/StateFiles.h"

namespace tavrix {

inline constexpr int kJournalVersion = 1;
// A new journal leaves at most this many in the folder, itself included.
inline constexpr int kJournalsKept = 50;

struct TJournalHeader {
    std::string Id;       // the journal's file name without ".journal": its start, sortable
    std::string Started;  // "2026-12-15T12:55:31Z"
    TRunOptions Run;      // folder, patterns, subfolders (never a dry run)
    std::string Undoes;   // for an undo: the id of the run it takes back
};

struct TJournalMove {
    std::string Directory;  // relative to the chosen folder: "" or "sub/dir/"
    std::string OldName;
    std::string NewName;
    char State = '?';  // '?' under way (or the process was killed), '+' made, '-' not made
};

struct TJournal {
    std::string Path;
    TJournalHeader Header;
    std::vector<TJournalMove> Moves;  // in the order they were made
    int32_t Made() const;             // moves in state '+'
};

// Where the journals live: StateFolder() + "/runs".
std::string JournalFolder();

// Escapes Bytes for a journal line (and reads them back).
std::string JournalEscape(std::string_view Bytes);
bool JournalUnescape(std::string_view Text, std::string& Bytes);

class TJournalWriter {
  public:
    // Creates a new journal for Header (Id and Started are filled in) in Folder, which is made
    // with mode 0700 when missing; the file gets mode 0600. Removes the oldest journals so that
    // at most kJournalsKept remain. Returns "" or what went wrong, in words.
    std::string Start(const std::string& Folder, TJournalHeader Header);

    bool Active() const { return file_ != nullptr; }
    const TJournalHeader& Header() const { return header_; }
    const std::string& Path() const { return path_; }

    // Before a move of OldName to NewName in Directory (relative to the chosen folder, "" or
    // ending in "/"): writes the intent, and returns the record to pass to Finished.
    size_t Intend(std::string_view Directory, std::string_view OldName, std::string_view NewName);
    void Finished(size_t Record, bool Made);

    // Non-zero when the journal stopped growing (an errno, say ENOSPC): the moves after that
    // are not journaled.
    int Error() const { return error_; }
    // Once after the journal stopped growing: the words that tell the user; otherwise "".
    std::string TakeNewProblem();

    // Cuts and closes the file; removes it when no move was written to it (a run that found
    // nothing to rename leaves no journal). Returns 0 or errno.
    int Close();

  private:
    bool Write(std::string_view Bytes);

    TJournalHeader header_;
    std::string path_;
    std::unique_ptr<AppendFile> file_;
    std::string directory_;
    bool directoryWritten_ = false;
    std::string line_;
    size_t moves_ = 0;
    int error_ = 0;
    bool errorReported_ = true;
};

// Makes a move by calling Move (which answers with its error), written to Journal first when
// there is one: the intent before the move, its outcome after. When the journal has just become
// unwritable, View is told that the moves from here on cannot be undone.
template <typename MoveFn>
std::error_code MoveJournaled(TJournalWriter* Journal, TRunView& View, std::string_view Directory,
                              std::string_view OldName, std::string_view NewName, MoveFn Move) {
    if (Journal == nullptr) return Move();
    const size_t record = Journal->Intend(Directory, OldName, NewName);
    const std::error_code err = Move();
    Journal->Finished(record, !err);
    if (const std::string problem = Journal->TakeNewProblem(); !problem.empty())
        View.Warning(problem);
    return err;
}

// Reads the journal at Path. Returns "" or what is wrong with it.
std::string ReadJournal(const std::string& Path, TJournal& Journal);

// Every readable journal in Folder, newest first.
std::vector<TJournal> ReadJournals(const std::string& Folder);

// Of Journals (newest first): the id of the journal that undid Id, or "".
std::string UndoneBy(const std::vector<TJournal>& Journals, const std::string& Id);

}  // namespace tavrix
