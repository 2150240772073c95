// What the command line shows of a run: each renamed entry's old path on stdout (a dry run adds
// " -> new name"; -0 and --json write every outcome in their own forms instead), each skipped
// entry and each folder that could not be read on stderr, and on a terminal a live status line on
// stderr. Entries that keep their name print nothing unless asked (-v). Ctrl-C, SIGTERM and
// SIGHUP stop the run after the entry in hand, and so does a failed write of the list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "CliOptions.h"
#include "rename/JobObserver.h"

namespace tavrix {

// Line fitted to a status line of Columns terminal columns: the last column stays free (so the
// terminal never wraps), and a longer line keeps its end behind "...". Never more than
// Columns - 1 bytes; empty when that leaves no room.
std::string FitStatusLine(const std::string& Line, int Columns);

class TCliView final : public TJobObserver {
  public:
    // Stop: requested when a signal came (polled after every entry) or a write of the list
    // failed.
    TCliView(std::FILE* Out, std::FILE* Err, const TCliOptions& Options, std::stop_source Stop);
    ~TCliView() override;
    TCliView(const TCliView&) = delete;
    TCliView& operator=(const TCliView&) = delete;

    // Shows an undo: each restored entry's restored path; "skipped: PATH: reason" for each
    // entry left alone; "Undone! Restored N files." at the end.
    void ShowUndo() { undo_ = true; }

    void EntryDone(const TEntryOutcome& Outcome, const TTally& Tally) override;
    void Walking(const std::string& Folder, const TTally& Tally) override;
    // "tavrix-cli: MESSAGE" on stderr.
    void Warning(const std::string& Message) override;

    // Removes the status line, if one is shown.
    void ClearStatus();
    // Writes the finished line (--json: the closing object; -0: nothing) and flushes the list.
    // False when the list could not be written.
    void Finished(const TJobResult& Result) override;
    bool Written() const { return outputError_ == 0; }
    // The errno of the first failed write to Out, or 0.
    int OutputError() const { return outputError_; }

  private:
    void Renamed(const TEntryOutcome& Outcome);
    // The slow paths of Renamed and Walking, kept out of them (they are called for every entry,
    // and a string of their own would cost each call a stack guard and a frame).
    [[gnu::noinline]] void AddEscapedLine(std::string_view Directory, std::string_view Name,
                                          std::string_view NewName);
    [[gnu::noinline]] void DrawStatus(const std::string& Directory, const TTally& Tally);
    void Problem(const char* Kind, const TEntryOutcome& Outcome);
    void Record(const TEntryOutcome& Outcome);  // -0 and --json
    void CheckOutput();
    bool Flushed();
    // Hands the gathered list to Out (see list_).
    void FlushList();
    // Adds Line to the list; one longer than the list's room goes to Out at once, after the list.
    void AddToList(std::string_view Line);

    std::FILE* out_;
    std::FILE* err_;
    bool dryRun_;
    TOutputForm form_;
    TVerbosity verbosity_;
    bool live_;              // stderr is a terminal
    bool lineByLine_;        // stdout is a terminal: each line is handed over at once
    std::stop_source stop_;  // of the job
    bool undo_ = false;
    bool statusShown_ = false;
    int64_t lastDraw_ = 0;
    int outputError_ = 0;
    // The renamed entries' lines, handed to Out a block at a time (on a terminal a line at a
    // time), as stdio itself would write them to a file, and before anything else is written to
    // Out or its problems are checked. A line is laid out in room of a fixed size (twice a
    // block), where it is checked for escapes once, in place.
    static constexpr size_t kListBlock = 4096;
    static constexpr size_t kListRoom = 2 * kListBlock;
    std::unique_ptr<char[]> list_ = std::make_unique_for_overwrite<char[]>(kListRoom);
    size_t listed_ = 0;  // bytes of list_ in use
    std::string_view List() const { return {list_.get(), listed_}; }
};

}  // namespace tavrix
