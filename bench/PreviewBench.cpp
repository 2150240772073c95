// Drives the real window offscreen: chooses a folder (until the tree and the file list show
// it), types both patterns, and times the preview (from its start to the table showing every
// row), then clicks "&Execute" and answers the finished box. Meanwhile a 2 ms timer on the
// window's thread measures the longest time the event loop did not answer, while choosing,
// during the preview and during the run.
//
// Usage: QT_QPA_PLATFORM=offscreen preview_bench FOLDER OLD_PATTERN NEW_PATTERN
// Prints: "choose seconds", "choose longest pause ms", "preview seconds", "preview rows", "preview
// longest pause ms", "run seconds", "run longest pause ms".
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "WindowControls.h"
#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/Preview.h"
#include "ui/uMain.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: preview_bench FOLDER OLD_PATTERN NEW_PATTERN\n");
        return 2;
    }
    QApplication app(argc, argv);
    tavrix::TMain_Frm form;
    form.show();
    RunUntil([&] { return form.isVisible(); });
    QElapsedTimer clock;
    PauseMeter pauses;
    {
        // Choosing the folder: the tree and the file list fill in worker threads while the
        // event loop goes on.
        auto* tree = Control<tavrix::TDirectoryListBox>(form, "DirectoryListBox");
        auto* files = Control<tavrix::TFileListBox>(form, "FileListBox");
        QEventLoop loop;
        int listed = 0;
        const auto one = [&] {
            if (++listed == 2) loop.quit();
        };
        QObject::connect(tree, &tavrix::TDirectoryListBox::Listed, &loop, one);
        QObject::connect(files, &tavrix::TFileListBox::Listed, &loop, one);
        pauses.Start();
        clock.start();
        tree->SetDirectory(QString::fromLocal8Bit(argv[1]));
        if (listed < 2) loop.exec();
        std::printf("choose seconds %.3f\n", static_cast<double>(clock.nsecsElapsed()) / 1e9);
        std::printf("choose longest pause ms %.1f\n", pauses.StopMs());
        std::printf("choose listed files %d\n", files->count());
    }

    SetPatterns(form, argv[2], argv[3]);
    auto* delay = Control<QTimer>(form, "PreviewDelay");
    auto* previewer = Control<tavrix::TPreviewer>(form, "Previewer");
    auto* model = Control<tavrix::TPreviewModel>(form, "PreviewModel");
    delay->stop();  // start now, not after the pause in typing
    pauses.Start();
    clock.restart();
    // The window's own event loop runs until the rows are shown, as it would for a user.
    QEventLoop loop;
    QObject::connect(previewer, &tavrix::TPreviewer::Ready, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    form.StartPreview();
    if (previewer->Busy()) loop.exec();
    const double previewSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("preview seconds %.3f\n", previewSeconds);
    std::printf("preview rows %d\n", model->rowCount());
    std::printf("preview longest pause ms %.1f\n", pauses.StopMs());

    QString finished;
    tavrix::SetInformationBox(
        [&](QWidget*, const QString& text, const QString&) { finished = text; });
    pauses.Start();
    clock.restart();
    Control<QPushButton>(form, "Execute_Btn")->click();
    RunUntil([&] { return !form.Busy(); });
    std::printf("run seconds %.3f\n", static_cast<double>(clock.nsecsElapsed()) / 1e9);
    std::printf("run longest pause ms %.1f\n", pauses.StopMs());
    std::printf("run longest pause began at ms %.1f\n", pauses.AtMs());
    std::printf("%s\n", finished.toUtf8().constData());
    return 0;
}
