// Makes the README's pictures: the window on each page, after renaming a demo folder of photos.
// Usage (see scripts/screenshots.sh): tavrix_screenshots DEMO_FOLDER OUT_DIR
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/uMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    tavrix::TMain_Frm form;
    form.show();
    form.findChild<tavrix::TDirectoryListBox*>(QStringLiteral("DirectoryListBox"))
        ->SetDirectory(folder);
    form.findChild<QLineEdit*>(QStringLiteral("SearchPattern_Edt"))
        ->setText(QStringLiteral("IMG*-*.JPG"));
    form.findChild<QLineEdit*>(QStringLiteral("NewText_Edt"))
        ->setText(QStringLiteral("IMG{$2}--{$1}.JPG"));
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/page-file.png"));

    // Rename, and picture the Result page while the finished box is up.
    tavrix::SetInformationBox([&](QWidget*, const QString&, const QString&) {
        form.findChild<QTabWidget*>(QStringLiteral("PC"))->setCurrentIndex(1);  // "Result"
        QApplication::processEvents();
        form.grab().save(out + QStringLiteral("/page-result.png"));
    });
    form.findChild<QPushButton*>(QStringLiteral("Execute_Btn"))->click();
    return 0;
}
