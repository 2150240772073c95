#include "SideBySide.h"

#include <algorithm>
#include <utility>

namespace tavrix {

std::unique_ptr<TSideFolder> TSideFolder::Child(const std::string& SubName, uint32_t Index,
                                                std::shared_ptr<FolderHandle> Folder,
                                                const std::string& As) const {
    auto child = std::make_unique<TSideFolder>();
    child->Directory = Directory + (As.empty() ? SubName : As) + "/";
    child->Name = SubName;
    child->Parent = std::move(Folder);
    child->Position = Position;
    child->Position.push_back(Index);
    return child;
}

TSideFolder* TFolderQueue::Take() {
    std::unique_lock<std::mutex> held(lock_);
    changed_.wait(held, [&] { return !queue_.empty() || busy_ == 0; });
    if (queue_.empty()) return nullptr;  // nothing queued, nothing being worked on: the end
    TSideFolder* folder = *queue_.begin();
    queue_.erase(queue_.begin());
    ++busy_;
    return folder;
}

void TFolderQueue::Finished(TSideFolder& Folder,
                            std::vector<std::unique_ptr<TSideFolder>> Children) {
    {
        const std::lock_guard<std::mutex> held(lock_);
        for (const auto& child : Children) queue_.insert(child.get());
        Folder.Children = std::move(Children);
        Folder.Done = true;
        --busy_;
    }
    changed_.notify_all();
    reported_.notify_one();  // the relay's only thread
}

void TFolderReports::EntryDone(const TEntryOutcome& Outcome, const TTally&) {
    TSideFolder::TReport report;
    report.Kind = Outcome.Kind;
    report.Name.assign(Outcome.Name);
    report.NewName.assign(Outcome.NewName);
    report.Reason = Outcome.Reason;
    report.Other.assign(Outcome.Other);
    Add(std::move(report));
}

void TFolderReports::Walking(const std::string&, const TTally&) {
    // Entries listed in a row make one report.
    if (!kept_.empty() && kept_.back().What == TSideFolder::TReport::Walking) {
        ++kept_.back().Count;
        if (Due()) Pass();
        return;
    }
    TSideFolder::TReport report;
    report.What = TSideFolder::TReport::Walking;
    Add(std::move(report));
}

void TFolderReports::Warning(const std::string& Message) {
    TSideFolder::TReport report;
    report.What = TSideFolder::TReport::Warning;
    report.Name = Message;
    Add(std::move(report));
}

TFolderReports::~TFolderReports() {
    Pass();
}

void TFolderReports::Add(TSideFolder::TReport Report) {
    kept_.push_back(std::move(Report));
    if (kept_.size() >= kBatch || Due()) Pass();
}

bool TFolderReports::Due() {
    if (!folder_.Watched.load(std::memory_order_relaxed)) return false;
    // The clock is read every kLook reports, not at each.
    if (++unlooked_ < kLook) return false;
    unlooked_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - passed_ < kPause) return false;
    passed_ = now;
    return true;
}

void TFolderReports::Pass() {
    if (kept_.empty()) return;
    bool watched = false;
    {
        const std::lock_guard<std::mutex> lock(queue_.Lock());
        // The relay waits only for the folder it watches, and sets Watched before it looks
        // under the lock: a folder not watched yet is looked at before the relay waits for it.
        watched = folder_.Watched.load(std::memory_order_relaxed);
        auto& reports = folder_.Reports;
        if (reports.empty()) {
            reports.swap(kept_);
        } else {
            // A Walking report kept back continues one passed on before.
            auto from = kept_.begin();
            if (reports.back().What == TSideFolder::TReport::Walking &&
                from->What == TSideFolder::TReport::Walking) {
                reports.back().Count += from->Count;
                ++from;
            }
            reports.insert(reports.end(), std::make_move_iterator(from),
                           std::make_move_iterator(kept_.end()));
        }
    }
    kept_.clear();
    if (watched) queue_.Reported().notify_one();  // the relay's only thread
}

void TReportRelay::HandOverOne(TSideFolder& Folder) {
    std::vector<TSideFolder::TReport> reports;
    // From now on the worker on Folder passes its reports on at least every kPause; what it
    // kept back before comes with the next one, or when the folder is done.
    Folder.Watched.store(true, std::memory_order_relaxed);
    for (bool done = false; !done;) {
        {
            std::unique_lock<std::mutex> held(queue_.Lock());
            queue_.Reported().wait(held, [&] { return !Folder.Reports.empty() || Folder.Done; });
            reports.swap(Folder.Reports);
            done = Folder.Done;
        }
        for (const TSideFolder::TReport& r : reports) {
            switch (r.What) {
                case TSideFolder::TReport::Entry:
                    to_.EntryDone(TEntryOutcome{r.Kind, Folder.Directory, r.Name, r.NewName,
                                                r.Reason, r.Other},
                                  {});
                    break;
                case TSideFolder::TReport::Walking:
                    for (uint32_t k = 0; k < r.Count; ++k) to_.Walking(Folder.Directory, {});
                    break;
                case TSideFolder::TReport::Warning:
                    to_.Warning(r.Name);
                    break;
            }
        }
        reports.clear();
    }
}

void TReportRelay::HandOver(TSideFolder& Root) {
    // The walk's order, depth first: the folders still to hand over, the next on top. A folder's
    // children are final once it is done, and then take its place, the first on top. A folder
    // leaves the stack only once it is done: a worker may be at work on any folder still in it.
    const auto take = [&](TSideFolder& Done) {
        for (auto child = Done.Children.rbegin(); child != Done.Children.rend(); ++child)
            pending_.push_back(std::move(*child));
        Done.Children.clear();
    };
    HandOverOne(Root);
    take(Root);
    while (!pending_.empty()) {
        HandOverOne(*pending_.back());
        const std::unique_ptr<TSideFolder> done = std::move(pending_.back());
        pending_.pop_back();
        take(*done);
    }
}

}  // namespace tavrix
