// The walk with several folders in work at once, where every move is a round trip to a server
// (a FUSE mount, a network share): moves in one folder wait for each other in the kernel, but
// moves in different folders do not.
//
// The walk's parts, each with one job:
//   TSideFolder    a folder of the walk: where it is, where in the walk's order, what it reported
//                  and which subfolders it found;
//   TFolderQueue   the folders waiting to be worked on, the walk's first first, and the walk's
//                  lock: workers take from it and give back what they found;
//   TFolderReports where a worker's reports of one folder wait for the relay (a TJobObserver):
//                  kept by the worker without a lock and passed on in batches: once a batch is
//                  full, at most kPause after the last while the relay waits for that folder
//                  (the progress shown), and when the folder is done;
//   TReportRelay   on the run's own thread, hands the reports over in the order the walk one
//                  folder at a time makes them: a folder's own, then each subfolder's in turn.
// The worker itself (a thread with a finder, a pattern and a TFolderWork of its own) is the
// run's (TRenameRun::WalkSideBySide), since it handles entries as the run does.
//
// A folder is what the walk one folder at a time makes of it, since nothing in one folder
// depends on another, but for which subfolders of a folder are entered, decided as before once
// the folder is done. Only the order in which different folders finish changes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "JobObserver.h"
#include "Outcome.h"
#include "platform/FileSystem.h"

namespace tavrix {

struct TSideFolder {
    // One report, as the observer will be told it.
    struct TReport {
        enum TWhat : uint8_t { Entry, Walking, Warning } What = Entry;
        TOutcomeKind Kind = TOutcomeKind::Renamed;
        std::string Name;  // Warning: the words
        std::string NewName;
        std::error_code Reason;
        std::string Other;
        uint32_t Count = 1;  // Walking: entries listed in a row
    };

    std::string Directory;                 // ending in "/"
    std::string Name;                      // in its parent ("" for the chosen folder)
    std::shared_ptr<FolderHandle> Parent;  // opened through it; the chosen folder: itself
    std::vector<uint32_t> Position;        // indexes from the chosen folder down: the walk's order
    // Set by the relay once it hands this folder's reports over: from then on reports are
    // passed on at least every TFolderReports::kPause (the progress shown).
    std::atomic<bool> Watched = false;
    // Under the walk's lock:
    std::vector<TReport> Reports;  // not handed over yet
    bool Done = false;             // worked on (or left out after a stop): Children are final
    std::vector<std::unique_ptr<TSideFolder>> Children;

    // A subfolder Name, found as the Index-th to enter, opened through Folder.
    // Walked as Directory + As + "/" when As is given.
    std::unique_ptr<TSideFolder> Child(const std::string& SubName, uint32_t Index,
                                       std::shared_ptr<FolderHandle> Folder,
                                       const std::string& As = {}) const;
};

class TFolderQueue {
  public:
    // The walk begins with Root queued.
    explicit TFolderQueue(TSideFolder& Root) { queue_.insert(&Root); }

    // The next folder to work on, the walk's first first, once one is queued; null when none is
    // queued and none is in work: the walk is over.
    TSideFolder* Take();
    // Folder has been worked on (or left alone): Children, the subfolders it found, join the
    // queue, and its reports are complete.
    void Finished(TSideFolder& Folder, std::vector<std::unique_ptr<TSideFolder>> Children);

    // The walk's lock; its signal to the workers that a folder was queued or finished; and its
    // signal to the relay that a folder reported or finished (apart, so that reports wake no
    // idle worker).
    std::mutex& Lock() { return lock_; }
    std::condition_variable& Changed() { return changed_; }
    std::condition_variable& Reported() { return reported_; }

  private:
    struct ByPosition {
        bool operator()(const TSideFolder* A, const TSideFolder* B) const {
            return A->Position < B->Position;
        }
    };
    std::mutex lock_;
    std::condition_variable changed_;
    std::condition_variable reported_;
    std::set<TSideFolder*, ByPosition> queue_;
    int busy_ = 0;  // folders taken, not finished
};

class TFolderReports final : public TJobObserver {
  public:
    // Reports kept back at most: one lock and one wake-up of the relay for so many entries
    // instead of one each (a wake-up for each cost a third more processor time).
    static constexpr size_t kBatch = 256;
    // How long a report of the folder the relay waits for may be kept back.
    static constexpr std::chrono::milliseconds kPause{10};

    TFolderReports(TSideFolder& Folder, TFolderQueue& Queue) : folder_(Folder), queue_(Queue) {}
    // Passes on what is still kept back (the folder's work is over).
    ~TFolderReports() override;
    TFolderReports(const TFolderReports&) = delete;
    TFolderReports& operator=(const TFolderReports&) = delete;

    void EntryDone(const TEntryOutcome& Outcome, const TTally&) override;
    void Walking(const std::string&, const TTally&) override;
    void Warning(const std::string& Message) override;

  private:
    void Add(TSideFolder::TReport Report);
    // Hands what is kept back to the folder's reports, under the walk's lock.
    void Pass();
    TSideFolder& folder_;
    TFolderQueue& queue_;
    // Whether to pass on what is kept back now.
    bool Due();
    std::vector<TSideFolder::TReport> kept_;        // not passed on yet (no lock)
    std::chrono::steady_clock::time_point passed_;  // last passed on, while watched
    // Reports since the clock was last read (Due); kLook of them take well under a kPause.
    static constexpr int kLook = 8;
    int unlooked_ = kLook - 1;  // (the first report of a watched folder looks at once)
};

class TReportRelay {
  public:
    TReportRelay(TFolderQueue& Queue, TJobObserver& To) : queue_(Queue), to_(To) {}
    // Hands over Root's reports and those of every folder below it, each folder's as they come
    // and once it is done, its subfolders' in the walk's order. A folder is let go once its
    // reports are handed over; those not handed over yet live as long as the relay (which must
    // outlive the workers).
    void HandOver(TSideFolder& Root);

  private:
    // Hands over Folder's reports until it is done.
    void HandOverOne(TSideFolder& Folder);
    TFolderQueue& queue_;
    TJobObserver& to_;
    std::vector<std::unique_ptr<TSideFolder>> pending_;  // to hand over, the next last
};

}  // namespace tavrix
