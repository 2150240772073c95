// The window's view of a run: the entry label and the progress bar rule, and names painted alike
// in the entry label, the result list and the preview.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "ui/FileControls.h"
#include "ui/LinesMemo.h"
#include "ui/Preview.h"
#include "ui/RunPresenter.h"

using namespace tavrix;

namespace {

// The UTF-8 bytes of the ellipsis character U+2026, which stands for the chosen folder in the
// entry label.
const std::string kEllipsis = "\xE2\x80\xA6";
// 304 characters long, so that what remains after the chosen folder /p is over the label's limit
// of 255.
const std::string kLongFolder = "/p/" + std::string(300, 'd') + "/";

// Expects valid UTF-8: fromUtf8 would turn bad bytes into replacement characters, so the expected
// texts spell such bytes as escapes.
QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// Each test that needs a presenter makes its own controls and declares them before it. Locals are
// destroyed in reverse order, so the pointers given to SetControls stay valid as long as the
// presenter lives.
class RunPresenterTest : public QObject {
    Q_OBJECT

  private slots:
    // The label is the ellipsis, the directory without the chosen folder, and the entry:
    // /home/u/Photos/2019/ under /home/u/Photos leaves /2019/.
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
        // A slash at the end of the chosen folder must change nothing; the rest still begins with
        // exactly one slash.
        QTest::newRow("ChosenWithSlash") << "/home/u/Photos/"
                                         << "/home/u/Photos/2019/"
                                         << "a" << e + "/2019/a";
        // Here the chosen folder is itself the slash, which must still stand before etc.
        QTest::newRow("FileSystemRoot") << "/"
                                        << "/etc/"
                                        << "hosts" << e + "/etc/hosts";
        // Without /p, 302 characters remain. The first 255 are kept, a slash and 254 times d, and
        // the entry follows directly, as the closing slash is cut off too.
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
        // Begin comes first because it gives the presenter the chosen folder that EntryLabel
        // shortens.
        presenter.Begin(chosen.toStdString(), false, 0);
        QCOMPARE(Q(presenter.EntryLabel(directory.toStdString(), entry.toStdString())), expected);
    }

    // A name that would read as another (an invisible or direction-changing character, a
    // control) or whose bytes are not UTF-8 is painted with the command line's escapes, in the
    // entry label, the result list and the preview's cells alike; two different bytes that are
    // not UTF-8 look different.
    void namesAreShownAlikeEverywhere_data() {
        // The name column holds raw bytes, since a QString could not carry a name that is not
        // UTF-8.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Plain") << QByteArray("IMG_1.JPG") << "IMG_1.JPG";
        QTest::newRow("Letters") << QByteArray("\xc3\xa9t\xc3\xa9.jpg")
                                 << QString::fromUtf8("\u00e9t\u00e9.jpg");
        QTest::newRow("RightToLeftOverride")
            << QByteArray("rtl\xe2\x80\xaetxt.exe") << "rtl\\u202etxt.exe";
        QTest::newRow("ZeroWidthSpace") << QByteArray("a\xe2\x80\x8b.txt") << "a\\u200b.txt";
        // The literal is in two parts because b is a hexadecimal digit and would otherwise be read
        // as part of \x80. The bytes c2 80 are U+0080.
        QTest::newRow("FirstC1Control") << QByteArray(
                                               "a\xc2\x80"
                                               "b.txt")
                                        << "a\\u0080b.txt";
        QTest::newRow("Newline") << QByteArray("a\nb") << "a\\nb";
        // Neither ff nor fe can occur in UTF-8. Plain decoding would paint both as the same
        // replacement character, and the two names would look equal.
        QTest::newRow("ByteFF") << QByteArray("bad\xff.txt") << "bad\\xff.txt";
        QTest::newRow("ByteFE") << QByteArray("bad\xfe.txt") << "bad\\xfe.txt";
    }
    void namesAreShownAlikeEverywhere() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QLabel entryLabel;
        QLabel count;
        TProgressBar bar(nullptr);
        TLinesMemo list(nullptr);
        QCheckBox stop;
        TRunPresenter presenter(nullptr);
        presenter.SetControls({&entryLabel, &count, &bar, &list, &stop});
        presenter.Begin("/p", false, 0);
        const std::string bytes = name.toStdString();
        // The ending is plain ASCII, so the new name must show the same escapes as the old one,
        // followed by .bak.
        const std::string newName = bytes + ".bak";
        TEntryOutcome outcome;
        outcome.Kind = TOutcomeKind::Renamed;
        outcome.Directory = "/p/";
        outcome.Name = bytes;
        outcome.NewName = newName;
        std::stop_source source;
        // The outcome takes the way of a run's report: EntryDone hands it to the feed, and the
        // label and the list are read only after Drain.
        presenter.Feed(source, false)->EntryDone(outcome, TTally{});
        presenter.Drain();
        QCOMPARE(entryLabel.text(), Q(kEllipsis) + "/" + shown);
        QCOMPARE(list.LineCount(), 1);
        // The list gives the whole directory where the label has the ellipsis; only the name must
        // look the same in both.
        QCOMPARE(list.Line(0), "/p/" + shown);
        TPreviewModel model(nullptr);
        // The preview gets the same outcome through RowFor; column 0 is the old name and column 1
        // the new one.
        model.SetRows(TPreviewRows{RowFor(outcome, "/p/")}, false);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), shown);
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), shown + ".bak");
    }

    // The bar fills once for every hundred renamed entries: 100 stands at 100 and 101 starts again
    // at 1. Multiples of 100 give 100 and not 0, and so does 0 itself.
    void progressPosition_data() {
        QTest::addColumn<int>("renamed");
        QTest::addColumn<int>("position");
        // The first pair is written out to give the list its element type, which bare braces such
        // as {99, 99} cannot do.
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
