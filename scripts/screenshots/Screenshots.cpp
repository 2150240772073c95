// Makes the README's pictures: the window on each page, before and after renaming a demo folder
// of photos; with --scale2 the page "File" at a desktop scale of 2 (page-file-scale2.png), with
// --dark the page "File" in a dark palette (page-file-dark.png). Usage (see
// scripts/screenshots.sh): tavrix_screenshots DEMO_FOLDER OUT_DIR [--scale2 | --dark]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/Preview.h"
#include "ui/uMain.h"

namespace {

// A dark palette, as a dark desktop theme gives one.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xb8));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    dark.setColor(QPalette::ToolTipBase, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::ToolTipText, Qt::white);
    return dark;
}

}  // namespace

int main(int argc, char** argv) {
    const QString mode = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (mode == QStringLiteral("--scale2")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) return 2;
    if (mode == QStringLiteral("--dark")) QApplication::setPalette(DarkPalette());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    tavrix::TMain_Frm form;
    form.show();
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PC"));
    form.findChild<tavrix::TDirectoryListBox*>(QStringLiteral("DirectoryListBox"))
        ->SetDirectory(folder);
    form.findChild<QLineEdit*>(QStringLiteral("SearchPattern_Edt"))
        ->setText(QStringLiteral("IMG_*-*.JPG"));
    const bool options = mode == QStringLiteral("--options");
    if (options) form.findChild<QCheckBox*>(QStringLiteral("Extended_Chk"))->setChecked(true);
    form.findChild<QLineEdit*>(QStringLiteral("NewText_Edt"))
        ->setText(options ? QStringLiteral("{$2:title}_{#:3}.jpg")
                          : QStringLiteral("{$2}_{$1}.JPG"));
    // The preview of these patterns, shown.
    auto* delay = form.findChild<QTimer*>(QStringLiteral("PreviewDelay"));
    auto* previewer = form.findChild<tavrix::TPreviewer*>(QStringLiteral("Previewer"));
    QElapsedTimer waited;
    waited.start();
    while ((delay->isActive() || previewer->Busy()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    if (mode == QStringLiteral("--scale2")) {
        form.grab().save(out + QStringLiteral("/page-file-scale2.png"));
        return 0;
    }
    if (options) {                  // the extended mode: its page, and the preview it gives
        pages->setCurrentIndex(3);  // "Options"
        QApplication::processEvents();
        form.grab().save(out + QStringLiteral("/page-options.png"));
        pages->setCurrentIndex(2);
        QApplication::processEvents();
        form.grab().save(out + QStringLiteral("/page-preview-extended.png"));
        return 0;
    }
    if (mode == QStringLiteral("--dark")) {
        form.grab().save(out + QStringLiteral("/page-file-dark.png"));
        return 0;
    }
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
    // The run goes on in a worker thread; its end shows the box above.
    waited.restart();
    while (form.Busy() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return 0;
}
