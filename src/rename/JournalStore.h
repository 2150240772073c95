// The journal store: the private folder where journals live (platform/StateFiles.h), their
// listing newest first, pruning, reading one back through the format's parser (JournalFormat.h),
// and how far each run has been undone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JournalFormat.h"
#include "platform/StateFiles.h"

namespace tavrix {

// Where the journals live: StateFolder() + "/runs".
std::string JournalFolder();

// Opens the journal folder (Create: makes it when missing), checked as platform/StateFiles.h
// says. Null with Problem set (ENOENT when there is none yet).
std::unique_ptr<PrivateFolder> OpenJournalFolder(const std::string& Folder, bool Create,
                                                 TProblem& Problem);

// The journals of Folder, by file name, oldest first.
std::vector<std::string> JournalNames(const PrivateFolder& Folder);
// Removes the oldest journals of Folder so that at most Keep remain. Only journals go: files
// named like one that say so on their first line.
void PruneJournals(PrivateFolder& Folder, int Keep);

// Reads the journal file Name of Folder: a problem says what is wrong with it (a damaged line
// refuses the whole journal, naming the line: TJournalFault::Damaged).
TProblem ReadJournal(const PrivateFolder& Folder, const std::string& Name, TJournalPart Part,
                     TJournal& Journal);
// The same, read whole with its moves into Moves (compactly) instead of Journal.Moves.
TProblem ReadJournal(const PrivateFolder& Folder, const std::string& Name, TMoveList& Moves,
                     TJournal& Journal);
// The same for the journal at Path (its folder must be private).
TProblem ReadJournal(const std::string& Path, TJournal& Journal);

// What a journal's lines add up to (TJournal's counts). The store keeps them in an index beside
// the journals ("runs.index"), for the journals whose writer has ended, with each journal's
// stamp: a journal whose stamp differs from its entry (written, cut or replaced since), or that
// may still be written, is read again, never taken from the index.
struct TJournalCounts {
    int32_t Made = 0;      // TJournal::MadeCount
    int32_t UnderWay = 0;  // TJournal::UnderWayCount
    int32_t Entries = 0;   // TJournal::Entries
    bool Complete = false;
    bool Incomplete = false;
    int64_t Lost = -1;
    bool operator==(const TJournalCounts&) const = default;
};
TJournalCounts CountsOf(const TJournal& Journal);
// The name of the index in the journal folder.
inline constexpr const char* kJournalIndex = "runs.index";
// Puts the counts of the journal Name of Folder into the index, with its stamp now: for its
// writer, once it has closed it (its lines add up to Counts).
void RememberJournal(const PrivateFolder& Folder, const std::string& Name,
                     const TJournalCounts& Counts);
// The same with the stamp that the writer's Close left it (AppendFile::Stamp), which saves
// opening it again; a stamp that was not told (all zero) is taken from the file.
void RememberJournal(const PrivateFolder& Folder, const std::string& Name, TFileStamp Stamp,
                     const TJournalCounts& Counts);

// A journal that could not be read, and why.
struct TRefusedJournal {
    std::string Name;
    std::string Reason;
};

// The header and counts of every journal in Folder, newest first; those that cannot be read go
// to Refused when given. The counts of a journal whose writer has ended come from the index when
// its entry there has the journal's stamp (TJournal::Indexed); the others are read whole, and the
// index learns those that no process writes any more.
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
