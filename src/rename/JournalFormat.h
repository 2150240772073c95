// The journal's format (docs/journal.md): what a journal holds, how names are escaped in it, and
// how its lines are read back, one at a time, accepting only what the writer writes.
//
// The text is a header of "key value" lines, an empty line, then one line a folder ("D ./sub/",
// relative to the chosen folder) followed by one line a move in it ("S OLD<tab>NEW"), where S is
// "?" while the move is under way, then "+" when it was made or "-" when it was not. A move that
// makes a name of its own first says so on the next lines: "T NAME" for a temporary name, "R
// NAME" for a reservation. An undo that went through every move ends with the line "end". Names
// are exact bytes; a backslash, a tab, a newline and the other control characters are written as
// \\, \t, \n and \xHH.
//
// A journal is also input: only moves of plain names in folders below the run's own are
// accepted, so that no journal can make an undo act anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RunOptions.h"
#include "platform/FileSystem.h"
#include "platform/Problem.h"

namespace tavrix {

// What is wrong with a journal, or why a journaled run cannot be undone now.
enum class TJournalFault {
    Damaged = 1,   // a line the writer never writes: the whole journal is refused
    OtherVersion,  // written by another version of the program
    Running,       // its run is still renaming
    BeingUndone,   // another undo of it goes on
    FolderMoved,   // the run's folder is no longer where the run walked it
};
const std::error_category& JournalFaultCategory();
std::error_code make_error_code(TJournalFault Fault);

inline constexpr int kJournalVersion = 2;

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

// A journal's file name: its id followed by this.
inline constexpr const char* kJournalSuffix = ".journal";

// Escapes Bytes for a journal line (and reads them back: only what JournalEscape writes);
// AppendJournalEscaped appends them to Out, escaped.
std::string JournalEscape(std::string_view Bytes);
void AppendJournalEscaped(std::string& Out, std::string_view Bytes);
// Whether JournalEscape(Bytes) is Bytes itself (no byte needs an escape).
bool JournalClean(std::string_view Bytes);
bool JournalUnescape(std::string_view Text, std::string& Bytes);

// Whether Id has the form of a journal's id ("20261215-125531-123456").
bool IsJournalId(std::string_view Id);

// The header's text, from the first line to the empty line that ends it.
// The extended mode's settings as the journal header (and --runs) writes them:
// "regex=no case-sensitive=no start=1 step=1 sort=name order=ascending counter=run".
std::string ExtendedText(const TExtendedOptions& X);
std::string JournalHeaderText(const TJournalHeader& Header);

// How much of a journal to read.
enum class TJournalPart {
    Header,  // the header, the counts, whether complete; no moves kept
    Whole,   // and every move
};

// Reads a journal's lines one at a time into Journal.
class TJournalParser {
  public:
    // Name: the journal's file name, which must be its id followed by kJournalSuffix.
    TJournalParser(TJournal& Journal, std::string Name, TJournalPart Part);
    // Takes the next line (without its newline). A problem says what is wrong with it, with its
    // number ("line 7: a damaged move line"); after a problem the journal is refused whole.
    TProblem Line(std::string_view Text);
    // The journal has no more lines: a problem when something is missing.
    TProblem End() const;
    // Lines taken so far.
    int LinesTaken() const { return number_; }

  private:
    // "" or what is wrong; OtherVersion set for a first line of another version.
    std::string Take(std::string_view Text, bool& OtherVersion);

    TJournal& journal_;
    std::string name_;
    TJournalPart part_;
    int number_ = 0;
    uint32_t seen_ = 0;  // header keys read
    bool header_ = true;
    bool ended_ = false;
    std::string directory_;
    TJournalMove* last_ = nullptr;
    TJournalMove scratch_;
};

}  // namespace tavrix

template <>
struct std::is_error_code_enum<tavrix::TJournalFault> : std::true_type {};
