// The window's worker thread: only the latest job's result is ever delivered, on the window's
// thread; a cancelled job's never, a stopped job's always; Finish delivers at once, and only once.
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <deque>
#include <thread>
#include <utility>

#include "ui/Worker.h"

using namespace tavrix;

class WorkerTest : public QObject {
    Q_OBJECT

  private:
    // A job that returns Value once Release is set (or it is stopped: then -1).
    static auto Held(int Value, const std::atomic<bool>& Release) {
        return [Value, &Release](std::stop_token stop) {
            while (!Release.load() && !stop.stop_requested()) std::this_thread::yield();
            return stop.stop_requested() ? -1 : Value;
        };
    }

    QList<int> delivered_;
    QList<bool> onWindowThread_;

    auto Record() {
        return [this](int value) {
            delivered_ << value;
            onWindowThread_ << (QThread::currentThread() == thread());
        };
    }

    // Counts its destructions, and those that ran on the test's own thread.
    struct Tracked {
        static inline std::atomic<int> gone{0};
        static inline std::atomic<int> goneHere{0};
        static inline std::thread::id here;
        bool live = true;
        Tracked() = default;
        Tracked(Tracked&& o) noexcept : live(std::exchange(o.live, false)) {}
        Tracked& operator=(Tracked&&) = delete;
        ~Tracked() {
            if (!live) return;
            ++gone;
            if (std::this_thread::get_id() == here) ++goneHere;
        }
    };

  private slots:
    // A big list is freed on another thread, a small one at once; either way the caller's is
    // left empty and every element is freed exactly once.
    void freeAside_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("aside");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("small") << 100 << false;
        QTest::newRow("just under the bar") << 19999 << false;
        QTest::newRow("at the bar") << 20000 << true;
        QTest::newRow("big") << 300000 << true;
    }
    void freeAside() {
        QFETCH(int, size);
        QFETCH(bool, aside);
        Tracked::gone = 0;
        Tracked::goneHere = 0;
        Tracked::here = std::this_thread::get_id();
        std::deque<Tracked> list(static_cast<size_t>(size));
        FreeAside(list);
        QVERIFY(list.empty());
        QTRY_COMPARE(Tracked::gone.load(), size);
        QCOMPARE(Tracked::goneHere.load(), aside ? 0 : size);
        list.resize(3);  // still usable
        QCOMPARE(list.size(), size_t{3});
        list.clear();
        QCOMPARE(Tracked::gone.load(), size + 3);
    }

    void init() {
        delivered_.clear();
        onWindowThread_.clear();
    }

    // The first job is done and its result on its way when the second starts: the first's
    // result must not show, not even for a moment.
    void aSupersededResultIsNeverDelivered() {
        TWorker worker(this);
        std::atomic<bool> now = true, later = false;
        worker.Start(Held(1, now), Record());
        QThread::msleep(20);  // the first is done and has posted its delivery
        worker.Start(Held(2, later), Record());
        QCoreApplication::processEvents();  // the first's delivery arrives here
        QCOMPARE(delivered_, QList<int>{});
        later = true;
        QTRY_COMPARE(delivered_, QList<int>{2});
        QCOMPARE(onWindowThread_, QList<bool>{true});
        QVERIFY(!worker.Busy());
    }

    void aCancelledJobStopsAndDeliversNothing() {
        TWorker worker(this);
        std::atomic<bool> never = false;
        worker.Start(Held(1, never), Record());
        QVERIFY(worker.Busy());
        worker.Cancel();  // returns only because the job saw the stop
        QVERIFY(!worker.Busy());
        QTest::qWait(20);
        QCOMPARE(delivered_, QList<int>{});
    }

    // A stop (the worker's own, or one through the caller's source) ends the job early, and
    // what it did is delivered: a stopped run still tells how far it got.
    void aStoppedJobIsDelivered_data() {
        QTest::addColumn<bool>("callersSource");
        QTest::newRow("RequestStop") << false;
        QTest::newRow("CallersSource") << true;
    }
    void aStoppedJobIsDelivered() {
        QFETCH(bool, callersSource);
        TWorker worker(this);
        std::atomic<bool> never = false;
        std::stop_source stop;
        worker.Start(Held(1, never), Record(), stop);
        if (callersSource)
            stop.request_stop();
        else
            worker.RequestStop();
        QVERIFY(worker.Busy());
        QTRY_COMPARE(delivered_, QList<int>{-1});
        QVERIFY(!worker.Busy());
    }

    void finishDeliversAtOnceAndOnlyOnce() {
        TWorker worker(this);
        std::atomic<bool> now = true;
        worker.Start(Held(3, now), Record());
        worker.Finish();
        QCOMPARE(delivered_, QList<int>{3});
        QTest::qWait(20);  // the queued delivery finds nothing left to deliver
        QCOMPARE(delivered_, QList<int>{3});
        worker.Finish();  // nothing in flight: nothing happens
        QCOMPARE(delivered_, QList<int>{3});
    }
};

QTEST_MAIN(WorkerTest)
#include "WorkerTest.moc"
