// Makes the README's pictures: the window on each page, before and after renaming a demo folder
// of photos. Usage (see scripts/screenshots.sh): tavrix_screenshots DEMO_FOLDER OUT_DIR
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/Preview.h"
#include "ui/uMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    tavrix::TMain_Frm form;
    form.show();
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PC"));
    form.findChild<tavrix::TDirectoryListBox*>(QStringLiteral("DirectoryListBox"))
        ->SetDirectory(folder);
    form.findChild<QLineEdit*>(QStringLiteral("SearchPattern_Edt"))
        ->setText(QStringLiteral("IMG_*-*.JPG"));
    form.findChild<QLineEdit*>(QStringLiteral("NewText_Edt"))
        ->setText(QStringLiteral("{$2}_{$1}.JPG"));
    // The preview of these patterns, shown.
    auto* delay = form.findChild<QTimer*>(QStringLiteral("PreviewDelay"));
    auto* previewer = form.findChild<tavrix::TPreviewer*>(QStringLiteral("Previewer"));
    QElapsedTimer waited;
    waited.start();
    while ((delay->isActive() || previewer->Busy()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/page-file.png"));
    pages->setCurrentIndex(2);  // "Preview"
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/page-preview.png"));
    pages->setCurrentIndex(0);

    // Rename, and picture the Result and Preview pages while the finished box is up.
    tavrix::SetInformationBox([&](QWidget*, const QString&, const QString&) {
        pages->setCurrentIndex(1);  // "Result"
        QApplication::processEvents();
        form.grab().save(out + QStringLiteral("/page-result.png"));
        pages->setCurrentIndex(2);  // "Preview", now the run's report
        QApplication::processEvents();
        form.grab().save(out + QStringLiteral("/page-report.png"));
    });
    form.findChild<QPushButton*>(QStringLiteral("Execute_Btn"))->click();
    return 0;
}
