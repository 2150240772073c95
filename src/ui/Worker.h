// One job at a time in a worker thread, its result handed to the window's thread: what keeps
// the window answering while a folder is listed, a preview computed, or a run or an undo goes on.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace tavrix {

// Frees a big container (a million rows take tens of milliseconds to free) on a thread of its
// own, so that the window's thread does not wait for it; Value is left empty. Small ones are
// cleared at once.
template <typename T>
void FreeAside(T& Value) {
    constexpr size_t kBig = 20000;
    if (static_cast<size_t>(Value.size()) < kBig) {
        Value.clear();
        return;
    }
    std::thread([gone = std::move(Value)]() mutable { T last = std::move(gone); }).detach();
    Value.clear();  // a moved-from container is valid; now also empty
}

class TWorker {
  public:
    // Results are delivered on Context's thread; the worker must not outlive Context.
    explicit TWorker(QObject* Context) : context_(Context) {}
    ~TWorker() { Cancel(); }
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;

    // Cancels the job in flight, then runs Job(stop) in the worker thread, where stop is
    // Stop's token (a new source unless one is given, so that the caller can also request the
    // stop through its own copy); Job ends early when a stop is requested, and must not throw.
    // Its result goes to Deliver on Context's thread, unless Cancel or Start comes first: a
    // cancelled or superseded job's result is never delivered. A job that a stop request ended
    // (RequestStop, or the caller's own source) is delivered like any other.
    template <typename JobFn, typename DeliverFn>
    void Start(JobFn job, DeliverFn deliver, std::stop_source Stop = {}) {
        Cancel();
        busy_ = true;
        stop_ = Stop;
        const uint64_t generation = generation_;
        thread_ = std::thread([this, generation, token = Stop.get_token(), job = std::move(job),
                               deliver = std::move(deliver)]() mutable {
            auto result = job(token);
            {
                // A job cancelled meanwhile is joined by Cancel, which then drops this.
                const std::lock_guard lock(mutex_);
                done_ = [deliver = std::move(deliver), result = std::move(result)]() mutable {
                    deliver(std::move(result));
                };
            }
            QMetaObject::invokeMethod(
                context_, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
        });
    }

    // Asks the job in flight to end after the entry in hand; its result is still delivered.
    void RequestStop() { stop_.request_stop(); }

    // Stops the job in flight and forgets it.
    void Cancel() {
        {
            const std::lock_guard lock(mutex_);
            ++generation_;
            done_ = nullptr;
        }
        stop_.request_stop();
        if (thread_.joinable()) thread_.join();
        const std::lock_guard lock(mutex_);
        done_ = nullptr;
        busy_ = false;
    }

    // Waits for the job in flight and delivers its result now, on the calling (Context's) thread.
    void Finish() {
        if (!busy_) return;
        if (thread_.joinable()) thread_.join();
        Deliver(generation_);
    }

    // A job is started and its result not yet delivered.
    bool Busy() const { return busy_; }

  private:
    void Deliver(uint64_t generation) {
        std::function<void()> done;
        {
            const std::lock_guard lock(mutex_);
            if (generation != generation_ || !busy_ || !done_) return;
            done = std::move(done_);
            done_ = nullptr;
        }
        if (thread_.joinable()) thread_.join();  // it has nothing left to do
        busy_ = false;
        done();
    }

    QObject* context_;
    std::thread thread_;
    std::stop_source stop_{std::nostopstate};
    uint64_t generation_ = 0;  // written on Context's thread only, under the mutex
    bool busy_ = false;
    std::mutex mutex_;
    std::function<void()> done_;  // the finished job's delivery, until it runs
};

}  // namespace tavrix
