// Drives the real window offscreen through one rename run of a folder, as a user would: set the
// folder and both patterns, click "&Execute", answer the finished box. Prints the run's time and,
// per block of 10,000 renamed entries, the time that block took (it must not grow with the number
// already listed), and how often the count on the screen changed during the run.
//
// Usage: QT_QPA_PLATFORM=offscreen window_bench FOLDER OLD_PATTERN NEW_PATTERN
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "WindowControls.h"
#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/RunPresenter.h"
#include "ui/uMain.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_bench FOLDER OLD_PATTERN NEW_PATTERN\n");
        return 2;
    }
    QElapsedTimer startup;
    startup.start();
    QApplication app(argc, argv);
    tavrix::TMain_Frm form;
    form.show();
    const qint64 shown = startup.nsecsElapsed();
    Control<tavrix::TDirectoryListBox>(form, "DirectoryListBox")
        ->SetDirectory(QString::fromLocal8Bit(argv[1]));
    const qint64 chosen = startup.nsecsElapsed();
    SetPatterns(form, argv[2], argv[3]);
    const QLabel* count = Control<QLabel>(form, "Progress_Lab");

    QString finished;
    tavrix::SetInformationBox(
        [&](QWidget*, const QString& text, const QString&) { finished = text; });

    QElapsedTimer clock;
    std::vector<qint64> blocks;
    qint64 blockStart = 0;
    int nextMark = 10000;
    int countChanges = 0;
    QString lastCount;
    // Looked at each time the run offers to pump, just before the window's own pump.
    QObject::connect(Control<tavrix::TRunPresenter>(form, "RunPresenter"),
                     &tavrix::TRunPresenter::Pumping, [&] {
                         if (count->text() != lastCount) {
                             lastCount = count->text();
                             ++countChanges;
                         }
                         if (form.Renamed() >= nextMark) {
                             const qint64 now = clock.nsecsElapsed();
                             blocks.push_back(now - blockStart);
                             blockStart = now;
                             nextMark += 10000;
                         }
                     });

    clock.start();
    Control<QPushButton>(form, "Execute_Btn")->click();
    const double seconds = clock.nsecsElapsed() / 1e9;

    std::printf("%s\n", qPrintable(finished));
    std::printf(
        "window shown after %.3f s, folder chosen (its listing goes on in the background) after "
        "%.3f s\n",
        shown / 1e9, chosen / 1e9);
    std::printf("run seconds %.3f\n", seconds);
    std::printf("count shown %d times\n", countChanges);
    for (size_t i = 0; i < blocks.size(); ++i)
        std::printf("block %zu: %.1f us per entry\n", i + 1, blocks[i] / 1e3 / 10000);
    return finished.isEmpty() ? 1 : 0;
}
