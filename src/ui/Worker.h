// One job at a time in a worker thread, its result handed to the window's thread: what keeps
// the window answering while a folder is listed or a preview computed.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace tavrix {

class TWorker {
  public:
    // Results are delivered on Context's thread; the worker must not outlive Context.
    explicit TWorker(QObject* Context) : context_(Context) {}
    ~TWorker() { Cancel(); }
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;

    // Stops the job in flight, then runs Job(cancel) in the worker thread; Job stops early when
    // cancel becomes true, and must not throw. Its result goes to Deliver on Context's thread,
    // unless Cancel or Start comes first: a stopped or superseded job's result is never delivered.
    template <typename JobFn, typename DeliverFn>
    void Start(JobFn job, DeliverFn deliver) {
        Cancel();
        busy_ = true;
        const uint64_t generation = generation_;
        thread_ = std::thread(
            [this, generation, job = std::move(job), deliver = std::move(deliver)]() mutable {
                auto result = job(static_cast<const std::atomic<bool>&>(cancel_));
                if (cancel_.load()) return;
                {
                    const std::lock_guard lock(mutex_);
                    done_ = [deliver = std::move(deliver), result = std::move(result)]() mutable {
                        deliver(std::move(result));
                    };
                }
                QMetaObject::invokeMethod(
                    context_, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
            });
    }

    // Stops the job in flight and forgets it.
    void Cancel() {
        ++generation_;
        cancel_ = true;
        if (thread_.joinable()) thread_.join();
        cancel_ = false;
        busy_ = false;
        const std::lock_guard lock(mutex_);
        done_ = nullptr;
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
        if (generation != generation_ || !busy_) return;
        std::function<void()> done;
        {
            const std::lock_guard lock(mutex_);
            done = std::move(done_);
            done_ = nullptr;
        }
        if (!done) return;
        busy_ = false;
        done();
    }

    QObject* context_;
    std::thread thread_;
    std::atomic<bool> cancel_ = false;
    uint64_t generation_ = 0;  // touched on Context's thread only
    bool busy_ = false;
    std::mutex mutex_;
    std::function<void()> done_;  // the finished job's delivery, until it runs
};

}  // namespace tavrix
