// What the window benchmarks share: finding a control of the window by its object name, typing
// both patterns, waiting while the window's event loop runs, and measuring how long that loop
// did not answer.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// A control of the window, by its object name; ends the benchmark when there is none.
template <typename W>
W* Control(const QObject& form, const char* name) {
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no control %s", name);
    return w;
}

// Types the old-name and the new-name pattern, given as command-line bytes.
inline void SetPatterns(const QObject& form, const char* oldPattern, const char* newPattern) {
    Control<QLineEdit>(form, "SearchPattern_Edt")->setText(QString::fromLocal8Bit(oldPattern));
    Control<QLineEdit>(form, "NewText_Edt")->setText(QString::fromLocal8Bit(newPattern));
}

// Runs the event loop until Done() is true (looked at every millisecond).
inline void RunUntil(const std::function<bool()>& Done) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Done()) loop.quit();
    });
    poll.start();
    if (!Done()) loop.exec();
}

// The longest gap between two ticks of a fast timer: how long the event loop did not answer.
class PauseMeter {
  public:
    PauseMeter() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (now - last_ > longest_) {
                longest_ = now - last_;
                at_ = last_;
            }
            last_ = now;
        });
    }
    // The first gap counts from Start, so that work done right after it (a click handled at once)
    // is measured too.
    void Start() {
        longest_ = 0;
        last_ = 0;
        clock_.start();
        timer_.start();
    }
    double StopMs() {
        timer_.stop();
        return static_cast<double>(longest_) / 1e6;
    }
    // When the longest pause began, in ms after Start.
    double AtMs() const { return static_cast<double>(at_) / 1e6; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 at_ = 0;
};
