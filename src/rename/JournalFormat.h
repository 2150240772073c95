// The journal's format (docs/journal.md): what a journal holds, how names are escaped in it, and
// how its lines are read back, one at a time, accepting only what the writer writes.
//
// The text is a header of "key value" lines, an empty line, then one line a folder ("D ./sub/",
// relative to the chosen folder) followed by one line a move in it ("S OLD<tab>NEW"), where S is
// "?" while the move is under way, then "+" when it was made or "-" when it was not. A move that
// makes a name of its own first says so on the next lines: "T NAME" for a temporary name, "R
// NAME" for a reservation. "M SUB/" says that the run is about to make the folder SUB/ (below
// the line's folder), "X SUB/" that an undo is about to remove it again. An undo that went
// through every move ends with the line "end". Names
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

// The process that writes a journal: its id and its start (in clock ticks since boot), which
// together tell it from a later process that got the same id.
struct TWriterProcess {
    int64_t Pid = 0;  // 0: not known (journals written before it was recorded)
    uint64_t Start = 0;
    bool operator==(const TWriterProcess&) const = default;
};

struct TJournalHeader {
    std::string Id;          // the journal's file name without ".journal": its start, sortable
    std::string Started;     // "2026-12-15T12:55:31Z"
    TRunOptions Run;         // folder (absolute, without links), patterns, subfolders
    TFolderId FolderId;      // what identifies the folder
    std::string Undoes;      // for an undo: the id of the run it takes back
    TWriterProcess Process;  // who writes it
};

// The name prefix of the temporary names that a cycle's first entry steps aside to.
inline constexpr std::string_view kCyclePrefix = ".tavrix-cycle-";
inline bool IsCycleName(std::string_view Name) {
    return Name.starts_with(kCyclePrefix);
}

// What an undo decided for one move of its run, written before it acts on it ("U K ..."), so
// that an undo resumed after a kill goes on from the same decision instead of deciding again
// from a disk that the earlier undo had changed meanwhile.
enum class TUndoDecision : char {
    Moves = 'm',     // "U K": the move lines that follow, up to the next "U", take it back
    Internal = 'i',  // "U K aside": moves of the undo's own that take no entry home (a cycle's
                     // entry stepped aside, or brought out from under a temporary name)
    Nothing = 'n',   // "U K none": there is nothing to take back (the move never happened)
    Gone = 'g',      // "U K gone": its entry is under none of the move's names
    Twice = 't',     // "U K half": the entry is under both names (a link made, not yet removed):
                     // the new name is removed
};

struct TUndoNote {
    uint32_t Move = 0;  // the run's move: its index among the run's move lines (from 0)
    TUndoDecision Decision = TUndoDecision::Moves;
    uint32_t FirstLine = 0;  // the undo's own move lines for it: [FirstLine, EndLine)
    uint32_t EndLine = 0;
};

struct TJournalMove {
    std::string Directory;  // relative to the chosen folder: "" or "sub/dir/"
    std::string OldName;
    std::string NewName;
    char State = '?';  // '?' under way (or the process was killed), '+' made, '-' not made;
                       // 'M' the folder NewName ("2024/05/") made, written before it was made;
                       // 'X' that folder removed by an undo, written before it was removed
    // (A move into a folder below has a path as its new name, "2024/05/a.jpg"; its undo one
    // as its old name.)
    bool Folder() const { return State == 'M' || State == 'X'; }
    std::vector<std::string> Temporaries;   // names the entry was moved to on the way
    std::vector<std::string> Reservations;  // placeholders made to rename onto
};

// Moves held compactly, as an undo holds every move of its run: the names in one buffer (a new
// name as what it puts between the beginning and the end it shares with the old one), each
// folder once, 12 bytes a move besides. A move with notes (temporary names, reservations) or
// with names too long for that is kept whole beside them.
class TMoveList {
  public:
    TMoveList() = default;
    explicit TMoveList(const std::vector<TJournalMove>& Moves);
    // Room for the moves of a journal of Bytes bytes, claimed but not touched.
    void Reserve(size_t Bytes);
    void Add(const TJournalMove& Move);
    // A name the last move made of its own (see TJournalMove).
    void AddTemporary(std::string Name);
    void AddReservation(std::string Name);

    size_t size() const { return moves_.size(); }
    bool empty() const { return moves_.empty(); }
    // The move I, whole.
    TJournalMove operator[](size_t I) const;
    char State(size_t I) const;
    std::string_view OldName(size_t I) const;
    const std::string& Directory(size_t I) const;
    // Whether move I's new name is Name.
    bool NewNameIs(size_t I, std::string_view Name) const;
    // Whether move I goes from or to a cycle's temporary name (IsCycleName).
    bool CycleStep(size_t I) const { return moves_[I].Cycle; }

  private:
    struct TPacked {
        uint32_t At;  // its old name in names_, then the new name's own part
        uint32_t Directory : 28;
        uint32_t State : 2;  // '?', '+', '-'
        uint32_t Whole : 1;  // kept in whole_
        uint32_t Cycle : 1;  // from or to a cycle's temporary name
        uint8_t OldSize;
        uint8_t Prefix;  // bytes of the old name that the new one begins with
        uint8_t Suffix;  // and ends with
        uint8_t Own;     // bytes of the new name between them
    };
    static_assert(sizeof(TPacked) == 12);
    void MakeWhole();
    std::string names_;
    std::vector<std::string> directories_;
    std::vector<TPacked> moves_;
    std::vector<std::pair<uint32_t, TJournalMove>> whole_;  // by index, in order
};

struct TJournal {
    std::string Path;
    TJournalHeader Header;
    std::vector<TJournalMove> Moves;  // in the order they were made (when read whole)
    std::vector<TUndoNote> Notes;     // an undo's decisions, in order (when read whole)
    int32_t MadeCount = 0;            // moves in state '+'
    int32_t UnderWayCount = 0;        // moves in state '?'
    // Entries that the moves made gave a new name: a cycle's step aside and the step that takes
    // its entry on from the temporary name are one entry, and one that went back is none.
    int32_t Entries = 0;
    bool Complete = false;    // ends with "end": an undo that went through every move
    bool Running = false;     // its process is still writing it (its lock is held)
    bool Incomplete = false;  // "incomplete": the journal stopped growing during the run
    int64_t Lost = -1;        // "lost N": moves made after that, which it does not hold (-1: not
                              // known, the process was killed before it could say)
    bool Indexed = false;     // its counts came from the store's index (JournalStore.h), not
                              // from its lines
    int32_t Made() const { return Entries; }
};

// Counts the entries that a journal's moves gave a new name, one move at a time in the
// journal's order: a made move is an entry, but a cycle's step aside to a temporary name and
// the step that takes the entry on from there are one entry, and none when it went back.
class TEntryCount {
  public:
    void Add(const TJournalMove& Move);
    int32_t Entries() const { return entries_; }

  private:
    // Entries stepped aside and not yet taken on: their folder and temporary name, and the
    // name they left.
    std::vector<std::pair<std::string, std::string>> asides_;
    int32_t entries_ = 0;
};

// Entries that an undo's journal (read whole) took back: by its decisions to take one back
// whose first move was made, or, for an undo that names no decisions, by its moves.
int32_t RestoredBy(const TJournal& Undo);

// A journal's file name: its id followed by this.
inline constexpr const char* kJournalSuffix = ".journal";

// Escapes Bytes for a journal line (and reads them back: only what JournalEscape writes);
// AppendJournalEscaped appends them to Out, escaped.
std::string JournalEscape(std::string_view Bytes);
void AppendJournalEscaped(std::string& Out, std::string_view Bytes);
// Whether JournalEscape(Bytes) is Bytes itself (no byte needs an escape).
bool JournalNeedsNoEscape(std::string_view Bytes);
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
    // Whether the lines taken so far ended the header.
    bool HeaderDone() const { return !header_; }
    // The moves go to Moves instead of the journal's (read whole).
    void MovesInto(TMoveList& Moves) { list_ = &Moves; }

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
    TEntryCount count_;
    bool decided_ = false;   // an undo's journal that names its decisions
    bool counting_ = false;  // an undo's decision to take an entry back, whose first line is next
    std::string directory_;
    TJournalMove* last_ = nullptr;
    TJournalMove scratch_;
    TMoveList* list_ = nullptr;
    bool lostSeen_ = false;
    uint32_t MovesSoFar() const {
        return static_cast<uint32_t>(list_ != nullptr ? list_->size() : journal_.Moves.size());
    }
};

}  // namespace tavrix

template <>
struct std::is_error_code_enum<tavrix::TJournalFault> : std::true_type {};
