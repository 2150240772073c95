// How a front end watches a rename job (or an undo job): the one interface through which the job
// tells what became of every entry, which folders it could not read, what the user must know
// about the whole job, and how it ended.
//
// Every call is made on the thread that runs the job, in the order of the walk, and returns before
// the job goes on. An observer never reaches back into the job: to stop it, a front end requests
// a stop on the token it handed to Run (rename/RenameJob.h), which the job reads after every entry.
#pragma once

#include <cstdint>
#include <string>

#include "Outcome.h"
#include "platform/Problem.h"

namespace tavrix {

// The running counts of a job.
struct TTally {
    int32_t Renamed = 0;     // moved (a dry run: would be moved); an undo: moved back
    int32_t Unchanged = 0;   // the patterns gave the entry its own name back
    int32_t Skipped = 0;     // left as it was; the outcome said why
    int32_t Unreadable = 0;  // folders that could not be read
    int64_t Listed = 0;      // entries listed by the walk so far (an undo: steps taken)
};

// Counts one outcome of Kind in Counts: a TTally, or any counts with its four fields of outcomes.
template <class TCounts>
void Count(TCounts& Counts, TOutcomeKind Kind) {
    switch (Kind) {
        case TOutcomeKind::Renamed:
            ++Counts.Renamed;
            break;
        case TOutcomeKind::Unchanged:
            ++Counts.Unchanged;
            break;
        case TOutcomeKind::Skipped:
            ++Counts.Skipped;
            break;
        case TOutcomeKind::Unreadable:
            ++Counts.Unreadable;
            break;
        case TOutcomeKind::FolderMade:
        case TOutcomeKind::FolderRemoved:
            break;
    }
}

// How a job ended.
struct TJobResult {
    TTally Tally;
    bool Stopped = false;  // a stop request ended it before its end
    // Nothing was done at all, and why: for an undo, the run's folder is no longer the folder
    // the run walked (TJournalFault::FolderMoved) or cannot be opened. (A chosen folder that a
    // run cannot open is an unreadable folder, not a refusal.)
    TProblem Refused;
    // A real run that could keep no journal: it cannot be undone (a warning said why).
    bool Unjournaled = false;
    // The journal this job wrote, when it renamed something; else "".
    std::string JournalPath;
    // The journal stopped growing during the job (a full disk): the JournalLost moves made
    // after that are not in it, and an undo cannot take them back (a warning said so then).
    bool JournalIncomplete = false;
    int64_t JournalLost = 0;
    // An undo of a run whose journal is incomplete: RunLost of the run's moves are not in it
    // (-1: not known, the run was killed before it could count them), so they stay renamed.
    bool RunIncomplete = false;
    int64_t RunLost = -1;
    // An undo: whether it took back every move left (the run is undone), how many of the run's
    // moves are taken back by now (by this undo and the earlier ones), and how many it made.
    bool Completed = false;
    int32_t RestoredInAll = 0;
    int32_t Total = 0;
};

class TJobObserver {
  public:
    virtual ~TJobObserver() = default;
    // What became of one entry, or of one folder that could not be read (TOutcomeKind::
    // Unreadable); Tally already counts it. The outcome's views are valid during the call.
    virtual void EntryDone(const TEntryOutcome& Outcome, const TTally& Tally);
    // The walk listed an entry of Folder, whether or not its name matched: for a status line.
    virtual void Walking(const std::string& Folder, const TTally& Tally);
    // Something about the whole job, in words (say, that it cannot be undone).
    virtual void Warning(const std::string& Message);
    // The job has ended; nothing is called after this.
    virtual void Finished(const TJobResult& Result);
};

}  // namespace tavrix
