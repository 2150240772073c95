// What the command line shows of a run: each renamed entry's old path on stdout (a dry run adds
// " -> new name"), each skipped entry on stderr, and on a terminal a live status line on stderr.
// Ctrl-C stops the run after the entry in hand.
#pragma once

#include <cstdint>
#include <cstdio>

#include "rename/RenameRun.h"

namespace tavrix {

class TCliView final : public TRunView {
  public:
    TCliView(std::FILE* Out, std::FILE* Err, bool DryRun);

    // The run that Ctrl-C stops.
    void Watch(TRenameRun& Run) { run_ = &Run; }

    void EntryHandled(const TEntryOutcome& Outcome) override;
    void EntryListed(const std::string& Directory) override;
    void ProcessMessages() override;

    // Removes the status line, if one is shown.
    void ClearStatus();
    int Skipped() const { return skipped_; }

  private:
    void Renamed(const TEntryOutcome& Outcome);
    void Skipped(const TEntryOutcome& Outcome);

    std::FILE* out_;
    std::FILE* err_;
    bool dryRun_;
    bool live_;  // stderr is a terminal
    TRenameRun* run_ = nullptr;
    bool statusShown_ = false;
    int64_t lastDraw_ = 0;
    int64_t seen_ = 0;
    int64_t renamed_ = 0;
    int skipped_ = 0;
};

}  // namespace tavrix
