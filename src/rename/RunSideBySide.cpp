// The run's walk with several folders in work at once (SideBySide.h), where moves are round
// trips or the machine has processors to spare: how many, and the workers.
#include <algorithm>
#include <mutex>
#include <stop_token>
#include <thread>

#include "RenameRun.h"
#include "SideBySide.h"

namespace tavrix {

// Folders side by side
//
// Where every move is a round trip to a server (a FUSE mount, a network share), moves in one
// folder wait for each other in the kernel, but moves in different folders do not. There the
// walk works on up to InFlight folders at once, each on a thread of its own with a finder, an
// extended pattern and a TFolderWork of its own, and each folder's entries still one after
// another in listing order: a folder is what the walk one folder at a time makes of it, since
// nothing in one folder depends on another, but for which subfolders of a folder are entered,
// decided as before once the folder is done. Only the order in which different folders finish
// changes. Their reports are kept per folder (TFolderReports) and handed to the observer, on the
// run's own thread, in the order the walk one folder at a time would make them: a folder's, then
// each of its subfolders' in turn (TReportRelay; TSideFolder::Position orders the queue so). The
// journal takes every move's intent before the move, from whichever thread makes it
// (JournalWriter.h).
//
// The kernel also moves entries of different folders of a local disk in parallel (within one
// folder they take one lock), so there the walk keeps as many folders in flight as
// LocalInFlight says: one a processor, up to kMaxLocalInFlight, and one at a time on one or two.
//
// A run-wide {#} numbers entries across folders in the walk's order: such a run keeps to one
// folder at a time.

int TRenameRun::InFlight(FolderHandle& Root) {
    if (!options_.SubFolders) return 1;
    if (extended_ && extended_->UsesCounter() && !options_.Extended.CounterPerFolder) return 1;
    int wanted = options_.InFlight > 0 ? options_.InFlight : MovesInFlightSetting();
    if (wanted <= 0) wanted = files_.RoundTrips(Root) ? kMaxInFlight : files_.LocalInFlight();
    return std::clamp(wanted, 1, kMaxInFlight);
}

bool TRenameRun::WalkSideBySide(std::unique_ptr<FolderHandle> Root, int Workers) {
    bool stopped = false;  // under the queue's lock
    // The workers stop on the run's stop request, or when the run's thread gives up.
    std::stop_source halt;
    const std::stop_callback forward(stop_, [&halt] { halt.request_stop(); });

    if (journal_ != nullptr) journal_->SetShared(true);
    TSideFolder root;
    root.Directory = root_;
    root.Parent = std::shared_ptr<FolderHandle>(std::move(Root));
    TFolderQueue queue(root);
    TReportRelay relay(queue, tallying_);  // outlives the workers: it owns folders they work on

    // A folder's entries, handled as the walk one folder at a time does, and the subfolders to
    // enter after it.
    const auto workOn = [&](TSideFolder& Folder, TFolderWork& W, TFileFinder& Finder,
                            std::vector<std::unique_ptr<TSideFolder>>& Children) {
        std::shared_ptr<FolderHandle> folder;
        if (Folder.Name.empty()) {
            folder = std::move(Folder.Parent);
        } else {
            std::error_code error;
            folder = std::shared_ptr<FolderHandle>(
                files_.OpenSubFolder(*Folder.Parent, Folder.Name, error));
            Folder.Parent.reset();
            if (!folder) return HandleListingError(W, Folder.Directory, error);
        }
        TFolderVisitor visitor(*this, W);
        const std::vector<TSubFolder> names =
            Finder.ListFolder(Folder.Directory, *folder, visitor, halt.get_token());
        if (Finder.Stopped()) {
            const std::lock_guard<std::mutex> held(queue.Lock());
            stopped = true;
            return;
        }
        for (uint32_t i = 0; i < names.size(); ++i)
            Children.push_back(Folder.Child(names[i].Name, i, folder, names[i].Called));
    };

    // A worker: a thread with a finder, a replacer, an extended pattern and a TFolderWork of its
    // own, taking folders from the queue until the walk is over.
    const auto worker = [&] {
        TFileFinder finder = finder_;
        TPatternReplacer replacer(oldPattern_, newPattern_);
        std::unique_ptr<TExtendedPattern> pattern;
        TPatternError unused;  // the run's own pattern was made from the same words
        if (extended_) pattern = MakeExtendedPattern(unused);
        while (TSideFolder* folder = queue.Take()) {
            std::vector<std::unique_ptr<TSideFolder>> children;
            if (halt.stop_requested()) {
                const std::lock_guard<std::mutex> held(queue.Lock());
                stopped = true;
            } else {
                TFolderReports reports(*folder, queue);
                TFolderWork work;
                work.Sink = &reports;
                work.Pattern = pattern.get();
                work.Finder = &finder;
                work.Replacer = &replacer;
                workOn(*folder, work, finder, children);
                // The outcome of the folder's last move is marked before the folder is done.
                if (journal_ != nullptr) journal_->Settle();
            }
            queue.Finished(*folder, std::move(children));
        }
    };

    std::vector<std::jthread> workers;
    try {
        for (int i = 0; i < Workers; ++i) workers.emplace_back(worker);
        relay.HandOver(root);
    } catch (...) {
        halt.request_stop();
        throw;  // the workers are joined on the way out, once they see the stop
    }
    workers.clear();
    const std::lock_guard<std::mutex> held(queue.Lock());
    return stopped;
}

}  // namespace tavrix
