// Drives the real window offscreen through what a user does with a big folder, and measures how
// long the window's event loop ever failed to answer (a 2 ms timer on the window's thread) in
// each step, and the CPU time of the run and of the undo (the whole process, every thread):
//   choose   the folder, until the tree and the file list show it;
//   preview  from its start to the table showing every row;
//   run      a click on "&Execute" to the finished box (answered at once);
//   undo     a click on "Undo" (question answered yes) to its finished box;
//   stop     a second run, "Stop" ticked 100 ms after the click, to its finished box, then
//            undone again;
//   stop     a second run (Execute right after the undo), "Stop" ticked 100 ms after the click,
//            to its finished box;
//   unstop   the stopped run undone;
//   close    a third run, the window closed 100 ms after the click: how long the close took.
//
// Usage: QT_QPA_PLATFORM=offscreen window_bench FOLDER OLD_PATTERN NEW_PATTERN [--subfolders]
// Prints "STEP seconds S", "STEP cpu seconds S", "STEP longest pause ms M" and the boxes' texts.
// On X (QT_QPA_PLATFORM=xcb) with TAVRIX_PING_PROBE naming bench's ping_probe, the window is also
// measured from outside: the probe pings it every 2 ms (_NET_WM_PING, answered by its event
// loop), and "STEP longest ping ms M" is the longest answer to a ping sent during the step.
#include <sys/resource.h>
#include <time.h>

#include <csignal>
#include <map>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "WindowControls.h"
#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/Preview.h"
#include "ui/uMain.h"

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The step going on, for TAVRIX_SLOW_EVENTS.
const char* stepNow = "start";

// With TAVRIX_SLOW_EVENTS=MS, every event that the window's thread took MS milliseconds or more
// to handle is printed on stderr (the step, the time, the receiver's class and name, the event's
// type): where a pause comes from.
class TimedApplication final : public QApplication {
  public:
    TimedApplication(int& argc, char** argv)
        : QApplication(argc, argv),
          slowNs_(qEnvironmentVariableIntValue("TAVRIX_SLOW_EVENTS") * 1000000LL) {}
    bool notify(QObject* Receiver, QEvent* Event) override {
        if (slowNs_ <= 0) return QApplication::notify(Receiver, Event);
        const long long start = Clock();
        const int type = Event->type();
        const char* kind = Receiver->metaObject()->className();  // the receiver may be gone after
        const QString name = Receiver->objectName();
        const bool handled = QApplication::notify(Receiver, Event);
        const long long took = Clock() - start;
        if (took >= slowNs_)
            std::fprintf(stderr, "slow event: %s %.1f ms %s/%s type %d\n", stepNow,
                         static_cast<double>(took) / 1e6, kind, name.toUtf8().constData(), type);
        return handled;
    }

  private:
    static long long Clock() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
    long long slowNs_;
};

// Each step's start and end on the probe's clock.
std::vector<std::pair<const char*, std::pair<long long, long long>>> spans;

// Times one step: wall, CPU and the longest pause of the event loop while Step and the loop run.
class Step {
  public:
    explicit Step(const char* Name) : name_(Name) {
        stepNow = Name;
        start_ = MonotonicNs();
        cpu_ = CpuSeconds();
        pauses_.Start();
        clock_.start();
    }
    ~Step() {
        const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
        const double cpu = CpuSeconds() - cpu_;
        const double pause = pauses_.StopMs();
        std::printf("%s seconds %.3f\n%s cpu seconds %.3f\n%s longest pause ms %.1f\n", name_,
                    seconds, name_, cpu, name_, pause);
        spans.push_back({name_, {start_, MonotonicNs()}});
    }

  private:
    const char* name_;
    long long start_;
    double cpu_;
    PauseMeter pauses_;
    QElapsedTimer clock_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "--subfolders") == 0)) {
        std::fprintf(stderr, "usage: window_bench FOLDER OLD_PATTERN NEW_PATTERN [--subfolders]\n");
        return 2;
    }
    TimedApplication app(argc, argv);
    tavrix::TMain_Frm form;
    form.show();
    RunUntil([&] { return form.isVisible(); });
    // The probe from outside, on X only.
    QProcess probe;
    QTemporaryDir probeDir;
    const QString probeOut = probeDir.filePath(QStringLiteral("pings"));
    const QString probePath = qEnvironmentVariable("TAVRIX_PING_PROBE");
    if (!probePath.isEmpty()) {
        probe.start(probePath, {QString::number(form.winId()), QStringLiteral("2"), probeOut});
        RunUntil([&] { return probe.canReadLine() || probe.state() == QProcess::NotRunning; });
        if (!probe.canReadLine()) qFatal("the ping probe got no answer");
    }
    QStringList boxes;
    tavrix::SetInformationBox([&](QWidget*, const QString& text, const QString&) {
        boxes << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    });
    tavrix::SetQuestionBox([](QWidget*, const QString&, const QString&) { return true; });
    auto* tree = Control<tavrix::TDirectoryListBox>(form, "DirectoryListBox");
    auto* files = Control<tavrix::TFileListBox>(form, "FileListBox");
    auto* execute = Control<QPushButton>(form, "Execute_Btn");
    auto* undo = Control<QPushButton>(form, "Undo_Btn");
    auto* stop = Control<QCheckBox>(form, "Stop_Chk");
    auto* previewer = Control<tavrix::TPreviewer>(form, "Previewer");
    const auto idle = [&] { return !form.Busy(); };
    {
        Step step("choose");
        bool treeListed = false, filesListed = false;
        QObject::connect(tree, &tavrix::TDirectoryListBox::Listed, [&] { treeListed = true; });
        QObject::connect(files, &tavrix::TFileListBox::Listed, [&] { filesListed = true; });
        tree->SetDirectory(QString::fromLocal8Bit(argv[1]));
        RunUntil([&] { return treeListed && filesListed; });
    }
    Control<QCheckBox>(form, "SubFolders_Chk")->setChecked(argc == 5);
    SetPatterns(form, argv[2], argv[3]);
    {
        Step step("preview");
        Control<QTimer>(form, "PreviewDelay")->stop();  // start now, not after the typing pause
        bool ready = false;
        QObject::connect(previewer, &tavrix::TPreviewer::Ready, [&] { ready = true; });
        form.StartPreview();
        RunUntil([&] { return ready; });
    }
    {
        Step step("run");
        execute->click();
        RunUntil(idle);
    }
    {
        Step step("undo");
        undo->click();
        RunUntil(idle);
    }
    {
        Step step("stop");
        execute->click();
        QTimer::singleShot(100, stop, [stop] { stop->setChecked(true); });
        RunUntil(idle);
    }
    {
        Step step("unstop");
        undo->click();  // unticks "Stop" and takes the stopped run back
        RunUntil(idle);
    }
    {
        Step step("close");
        execute->click();
        QElapsedTimer clock;
        bool closed = false;
        QTimer::singleShot(100, &form, [&] {
            clock.start();
            form.close();
            closed = true;
            std::printf("close took ms %.1f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
        });
        RunUntil([&] { return closed; });
    }
    if (probe.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(probe.processId()), SIGTERM);
        probe.waitForFinished(5000);
        QFile pings(probeOut);
        if (!pings.open(QIODevice::ReadOnly)) qFatal("the ping probe wrote nothing");
        std::map<const char*, long long> longest;
        for (const QByteArray& line : pings.readAll().split('\n')) {
            const QList<QByteArray> two = line.split(' ');
            if (two.size() != 2) continue;
            const long long sent = two[0].toLongLong(), answered = two[1].toLongLong();
            for (const auto& [name, span] : spans)
                if (sent >= span.first && sent <= span.second)
                    longest[name] = std::max(longest[name], answered - sent);
        }
        for (const auto& [name, span] : spans)
            std::printf("%s longest ping ms %.1f\n", name,
                        static_cast<double>(longest[name]) / 1e6);
    }
    for (const QString& box : boxes) std::printf("box: %s\n", box.toUtf8().constData());
    return boxes.size() == 5 ? 0 : 1;
}
