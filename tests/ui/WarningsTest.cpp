// What the summary line warns about, and "&Execute" asking first when it warns: a placeholder
// the old pattern cannot fill, a token of the extended mode while that mode is off, and skips
// that the extended mode would plan (entries that take each other's names).
#include <QCheckBox>
#include <QTest>

#include "WindowFixture.h"
#include "support/TempTree.h"
#include "ui/LinkLabel.h"
#include "ui/PatternWarnings.h"
#include "ui/Preview.h"

using namespace tavrix;
using test::Q;
using test::TempTree;

// Two tests hand made-up input straight to the functions that look for tokens and count skips; the
// other two drive the window over files in a temporary tree. QTest runs a slot once for each row
// of the slot with the same name plus _data, with init() and cleanup() around each row, so the
// window is opened and closed per row. The window tests need their order: state folder, files,
// patterns, the wait for the preview, then Execute, which may ask a question.
class WarningsTest : public QObject, public test::TWindowFixture {
    Q_OBJECT

    QByteArray state_;

  private slots:
    void init() {
        // Kept before a test points the variable at a folder of its own, so that cleanup() can put
        // it back for the next row.
        state_ = qgetenv("XDG_STATE_HOME");
        Open();
    }
    void cleanup() {
        Close();
        qputenv("XDG_STATE_HOME", state_);
    }

    void extendedTokensWhileOff_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("counter and date")
            << "{date:%Y-%m-%d}_{#:3}.jpg" << false << QStringList{"{date:%Y-%m-%d}", "{#:3}"};
        // A token used twice is reported once, at its first place: {#} comes before {mtime}, and
        // the second {#} adds nothing.
        QTest::newRow("each once, in order")
            << "{#}-{mtime}-{#}" << false << QStringList{"{#}", "{mtime}"};
        QTest::newRow("the default mode's placeholders")
            << "{$1}_{$12}.txt" << false << QStringList{};
        // {$0} has only a digit, like {$1}, yet counts as extended; {$1} does so only with a
        // suffix such as :upper.
        QTest::newRow("whole match and case")
            << "{$0}{$1:upper}" << false << QStringList{"{$0}", "{$1:upper}"};
        QTest::newRow("a group's name")
            << "{$what:title}-{$when}" << false << QStringList{"{$what:title}", "{$when}"};
        QTest::newRow("no token in braces") << "{nope}{x}{" << false << QStringList{};
        // The first brace is never closed on its own, so the token is read from the second one:
        // {#}, not {{#}.
        QTest::newRow("innermost pair") << "{{#}" << false << QStringList{"{#}"};
        // The same kind of token gives an empty list here, as there is nothing to warn about once
        // the mode is on.
        QTest::newRow("the mode on") << "{#:3}.jpg" << true << QStringList{};
    }
    void extendedTokensWhileOff() {
        QFETCH(QString, pattern);
        QFETCH(bool, extended);
        QFETCH(QStringList, tokens);
        TExtendedOptions x;
        x.On = extended;
        // Folder and old pattern are the same for every row; only the new pattern and the mode
        // decide the result.
        const TRunOptions options("/tmp", "*", pattern.toStdString(), false, false, x);
        QStringList found;
        for (const std::string& t : ExtendedTokensWhileOff(options)) found << Q(t);
        QCOMPARE(found, tokens);
    }

    // Rows as "K path>new": K is R (renamed), S (skipped, name taken), s (skipped otherwise),
    // U (unchanged).
    void skippedForEachOther_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("count");
        QTest::newRow("nothing skipped") << QStringList{"R a>b", "R c>d"} << 0;
        // Each name is held by the other skipped row, and both rows want to move away, so both
        // count.
        QTest::newRow("a swap") << QStringList{"S a-b>b-a", "S b-a>a-b"} << 2;
        QTest::newRow("in a subfolder") << QStringList{"S x/a-b>b-a", "S x/b-a>a-b", "R c>d"} << 2;
        // The name wanted is x/b, while the entry that moves is y/b: names are compared within one
        // folder.
        QTest::newRow("same name in another folder") << QStringList{"S x/a>b", "R y/b>c"} << 0;
        QTest::newRow("taken by one the run leaves") << QStringList{"S a>b", "U b>b"} << 0;
        QTest::newRow("taken by one renamed") << QStringList{"S a>b", "R b>c"} << 1;
        // All or nothing: without the last row this list counts 1, as above, but one skip for
        // another reason brings the whole count to 0.
        QTest::newRow("one skip for another reason") << QStringList{"S a>b", "R b>c", "s d>e"} << 0;
        QTest::newRow("its own name") << QStringList{"S a>a", "R b>c"} << 0;
        QTest::newRow("two onto one that moves") << QStringList{"S a>c", "S b>c", "R c>d"} << 2;
        // a alone would count, since c moves to d, but b waits for e, which stays, so the result
        // is 0 and not 1.
        QTest::newRow("one of two targets stays")
            << QStringList{"S a>c", "S b>e", "R c>d", "U e>e"} << 0;
    }
    void skippedForEachOther() {
        QFETCH(QStringList, rows);
        QFETCH(int, count);
        TPreviewRows list;
        for (const QString& r : rows) {
            TPreviewRow row;
            // mid(2) drops the kind letter and the space: "S x/a>b" gives the path x/a and the new
            // name b, which carries no folder.
            const QStringList two = r.mid(2).split(QLatin1Char('>'));
            row.Path = two[0].toStdString();
            row.NewName = two[1].toStdString();
            const QChar k = r[0];
            row.Kind = k == QLatin1Char('R')   ? TOutcomeKind::Renamed
                       : k == QLatin1Char('U') ? TOutcomeKind::Unchanged
                                               : TOutcomeKind::Skipped;
            // Small s falls through to Skipped above as well; only this flag tells the two kinds
            // of skip apart.
            row.Taken = k == QLatin1Char('S');
            list.push_back(row);
        }
        // QCOMPARE wants the same type on both sides, hence the int64_t around the int from the
        // table.
        QCOMPARE(SkippedForEachOther(list), int64_t{count});
    }

    void executeAsksWhenTheSummaryWarns_data() {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("oldPattern");
        QTest::addColumn<QString>("newPattern");
        QTest::addColumn<QString>("warning");  // "" for none: no question
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("after");
        const QStringList photo{"IMG_1.jpg"};
        // The answer is No here, yet the file is renamed: with no question asked, the answer is
        // never used.
        QTest::newRow("no warning runs at once") << photo << "IMG_*.jpg"
                                                 << "Foto_{$1}.jpg"
                                                 << "" << false << QStringList{"Foto_1.jpg"};
        QTest::newRow("unfilled placeholder, No")
            << photo << "*"
            << "Foto_{$2}.jpg"
            << "{$2} stays as typed: the old pattern has only 1 '*'" << false << photo;
        // Yes runs it with the placeholder left in the name as plain text.
        QTest::newRow("unfilled placeholder, Yes")
            << photo << "*"
            << "Foto_{$2}.jpg"
            << "{$2} stays as typed: the old pattern has only 1 '*'" << true
            << QStringList{"Foto_{$2}.jpg"};
        QTest::newRow("extended token while off, No")
            << photo << "*.jpg"
            << "{#}.jpg"
            << "{#} is a token of the extended mode, which is off: it would stay as typed" << false
            << photo;
        // For a-b.jpg the stars give a and b, so the new name is b-a.jpg, which the other file
        // holds, and the other way round.
        QTest::newRow("a swap the default mode skips, No")
            << QStringList{"a-b.jpg", "b-a.jpg"} << "*-*.jpg"
            << "{$2}-{$1}.jpg"
            << "2 skipped because their new names are taken by entries that this run renames "
               "too: the extended mode (page Options) would plan them"
            << false << QStringList{"a-b.jpg", "b-a.jpg"};
        // An entry of the folder that the run leaves alone takes the name: no swap.
        QTest::newRow("taken by an entry the run leaves")
            << QStringList{"a.txt", "a.ini"} << "*.txt"
            << "{$1}.ini"
            << "" << false << QStringList{"a.ini", "a.txt"};
    }
    void executeAsksWhenTheSummaryWarns() {
        QFETCH(QStringList, tree);
        QFETCH(QString, oldPattern);
        QFETCH(QString, newPattern);
        QFETCH(QString, warning);
        QFETCH(bool, yes);
        QFETCH(QStringList, after);
        TempTree state;
        qputenv("XDG_STATE_HOME", state.Folder().c_str());
        TempTree files;
        for (const QString& p : tree) files.Add(p.toStdString());
        ChooseFolder(files.Folder());
        TypePatterns(oldPattern, newPattern);
        WaitForPreview();
        const QString summary = Control<TLinkLabel>("PreviewSummary_Lab")->text();
        // Without a warning the sign may stand nowhere in the summary; with one it has to come
        // first, and more text may follow.
        if (warning.isEmpty())
            QVERIFY2(!summary.contains(QStringLiteral("\u26a0")), qPrintable(summary));
        else
            QVERIFY2(summary.startsWith(QStringLiteral("\u26a0 ") + warning), qPrintable(summary));
        // Set before Execute(), because the question comes up during it.
        answer = yes;
        Execute();
        // Comparing the whole list also checks that the question came exactly once, worded as in
        // the summary.
        QCOMPARE(questions,
                 warning.isEmpty() ? QStringList() : QStringList{warning + ".\n\nRename anyway?"});
        QStringList names;
        for (const std::string& n : files.List()) names << Q(n);
        QCOMPARE(names, after);
        // No: nothing ran, no finished box; the window is ready for the next try.
        QCOMPARE(texts.size(), warning.isEmpty() || yes ? 1 : 0);
        QVERIFY(Control<QPushButton>("Execute_Btn")->isEnabled());
        QVERIFY(errors.isEmpty());
    }

    // With the extended mode on, a swap is planned: no warning, and both entries swap.
    void theExtendedModePlansTheSwap() {
        TempTree state;
        qputenv("XDG_STATE_HOME", state.Folder().c_str());
        TempTree files{"a-b.jpg", "b-a.jpg"};
        // A swap leaves the same two names in the folder, so a list of names could not show it;
        // the contents can.
        const std::vector<std::string> before = files.Contents();
        ChooseFolder(files.Folder());
        // Switched on before the wait, so that the summary read below belongs to a preview with
        // the mode on.
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        TypePatterns("*-*.jpg", "{$2}-{$1}.jpg");
        WaitForPreview();
        QVERIFY(
            !Control<TLinkLabel>("PreviewSummary_Lab")->text().contains(QStringLiteral("\u26a0")));
        Execute();
        QVERIFY(questions.isEmpty());
        QCOMPARE(files.Read("a-b.jpg"), "b-a.jpg");  // each file has the other's name
        QVERIFY(files.Contents() != before);
    }
};

QTEST_MAIN(WarningsTest)
#include "WarningsTest.moc"
