// The window's view of a run: the entry label and the progress bar rule.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "ui/FileControls.h"
#include "ui/LinesMemo.h"
#include "ui/RunPresenter.h"

using namespace tavrix;

namespace {

// Feeds two tables of rows to TRunPresenter and compares its answers. Qt Test calls each _data
// function first and then the slot of the same name once per row. Entry labels need a presenter
// that has its controls and has begun a run on the chosen folder, whereas the progress rule is a
// static function and needs neither.
const std::string kEllipsis = "\xE2\x80\xA6";
const std::string kLongFolder = "/p/" + std::string(300, 'd') + "/";

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

class RunPresenterTest : public QObject {
    Q_OBJECT

  private slots:
    void entryLabel_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected");
        const QString e = Q(kEllipsis);
        QTest::newRow("TopFolder") << "/home/u/Photos"
                                   << "/home/u/Photos/"
                                   << "IMG_1.JPG" << e + "/IMG_1.JPG";
        QTest::newRow("Subfolder") << "/home/u/Photos"
                                   << "/home/u/Photos/2019/"
                                   << "IMG_1.JPG" << e + "/2019/IMG_1.JPG";
        // The slash that ends the chosen folder must not be lost from the label: "/home/u/Photos/"
        // gives the same "/2019/" as "/home/u/Photos" would.
        QTest::newRow("ChosenWithSlash") << "/home/u/Photos/"
                                         << "/home/u/Photos/2019/"
                                         << "a" << e + "/2019/a";
        QTest::newRow("FileSystemRoot") << "/"
                                        << "/etc/"
                                        << "hosts" << e + "/etc/hosts";
        // After "/p" the directory still has 302 characters. The first 255 are a slash and 254
        // d's, so the closing slash is cut off and the entry's "n" follows the last d directly.
        QTest::newRow("RestCutAt255")
            << "/p" << Q(kLongFolder) << "n" << e + Q(kLongFolder.substr(2, 255)) + "n";
    }
    void entryLabel() {
        QFETCH(QString, chosen);
        QFETCH(QString, directory);
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        QLabel entryLabel;
        QLabel count;
        TProgressBar bar(nullptr);
        TLinesMemo list(nullptr);
        QCheckBox stop;
        TRunPresenter presenter(nullptr);
        presenter.SetControls({&entryLabel, &count, &bar, &list, &stop});
        // The chosen folder reaches the presenter only here, so Begin has to precede EntryLabel,
        // which is given just the directory and the entry.
        presenter.Begin(chosen.toStdString(), false, 0);
        QCOMPARE(Q(presenter.EntryLabel(directory.toStdString(), entry.toStdString())), expected);
    }

    void progressPosition_data() {
        QTest::addColumn<int>("renamed");
        QTest::addColumn<int>("position");
        // The position repeats every 100 files: 101 shows 1, and 200 shows a full 100 instead of
        // 0. Zero renamed files also give 100.
        for (const auto& [renamed, position] :
             {std::pair{1, 1}, {99, 99}, {100, 100}, {101, 1}, {200, 100}, {0, 100}})
            QTest::newRow(qPrintable(QString::number(renamed))) << renamed << position;
    }
    void progressPosition() {
        QFETCH(int, renamed);
        QFETCH(int, position);
        QCOMPARE(TRunPresenter::ProgressPosition(renamed), position);
    }
};

QTEST_MAIN(RunPresenterTest)
#include "RunPresenterTest.moc"
