// What the command line shows of a run: each renamed entry's old path on stdout (a dry run adds
// " -> new name"; -0 and --json write every outcome in their own forms instead), each skipped
// entry and each folder that could not be read on stderr, and on a terminal a live status line on
// stderr. Entries that keep their name print nothing unless asked (-v). Ctrl-C, SIGTERM and
// SIGHUP stop the run after the entry in hand, and so does a failed write of the list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "CliOptions.h"
#include "rename/RenameRun.h"

namespace tavrix {

// Line fitted to a status line of Columns terminal columns: the last column stays free (so the
// terminal never wraps), and a longer line keeps its end behind "...". Never more than
// Columns - 1 bytes; empty when that leaves no room.
std::string FitStatusLine(const std::string& Line, int Columns);

class TCliView final : public TRunView {
  public:
    TCliView(std::FILE* Out, std::FILE* Err, const TCliOptions& Options);

    // The run that a signal or a failed write stops.
    void Watch(TRenameRun& Run) { run_ = &Run; }

    void EntryHandled(const TEntryOutcome& Outcome) override;
    void EntryListed(const std::string& Directory) override;
    void ProcessMessages() override;

    // Removes the status line, if one is shown.
    void ClearStatus();
    // Writes the finished line (--json: the closing object; -0: nothing) and flushes the list.
    // False when the list could not be written.
    bool Finish(const TRenameRun& Run);
    // The errno of the first failed write to Out, or 0.
    int OutputError() const { return outputError_; }

  private:
    void Renamed(const TEntryOutcome& Outcome);
    void Problem(const char* Kind, const TEntryOutcome& Outcome);
    void Record(const TEntryOutcome& Outcome);  // -0 and --json
    void CheckOutput();

    std::FILE* out_;
    std::FILE* err_;
    bool dryRun_;
    TOutputForm form_;
    TVerbosity verbosity_;
    bool live_;  // stderr is a terminal
    TRenameRun* run_ = nullptr;
    bool statusShown_ = false;
    int64_t lastDraw_ = 0;
    int64_t seen_ = 0;
    int outputError_ = 0;
};

}  // namespace tavrix
