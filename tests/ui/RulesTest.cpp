// The Options page's further rules: added, typed, moved and removed as a user does, they change
// the preview exactly as tavrix-cli -x -n FOLDER OLD1 NEW1 OLD2 NEW2 ... says, a run with them
// leaves the tree tavrix-cli leaves, and the journal (tavrix-cli --runs, the runs window) shows
// every rule.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "CliRunner.h"
#include "WindowFixture.h"
#include "rename/JournalStore.h"
#include "support/TempTree.h"
#include "ui/Preview.h"
#include "ui/RulesList.h"
#include "ui/RunsWindow.h"

using namespace tavrix;
using test::TempTree;

namespace {

// Builds the tree from paths known only at run time, so a table row can name them. The caller owns
// the result; executeLeavesWhatTheCommandLineLeaves puts it in a unique_ptr at once.
TempTree* MakeTree(const QStringList& Paths) {
    auto* tree = new TempTree();
    for (const QString& p : Paths) tree->Add(p.toStdString());
    return tree;
}

// The tree's paths as a QStringList, so that QCOMPARE can compare two trees directly. The
// comparison also counts the order in which List() gives the paths.
QStringList Listed(const TempTree& Tree) {
    QStringList found;
    for (const std::string& p : Tree.List()) found << QString::fromStdString(p);
    return found;
}

}  // namespace

// Qt Test calls init before and cleanup after each row of a table, so no rule or setting typed in
// one row reaches the next. The edits go through buttons, keys and cell editors, and only the
// results are read from TRulesList and the preview model.
class RulesTest : public QObject, public test::TWindowFixture {
    Q_OBJECT

    QTableWidget* Grid() const { return Control<QTableWidget>("Rules_Grid"); }
    // A click on a disabled button would be dropped without a word, and the test would fail much
    // later with a puzzling list; the check names the button instead.
    void Click(const char* Button) {
        auto* b = Control<QPushButton>(Button);
        QVERIFY2(b->isEnabled(), Button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The cell editor open in the list (the ones closed before are gone first).
    QLineEdit* Editor() const {
        QCoreApplication::processEvents();  // Enter closes the editor by a queued call
        // An item view makes its cell editors children of its viewport. Hidden ones are passed
        // over, and nullptr means that no cell is being edited; TypeRule checks for both states.
        for (QLineEdit* e : Grid()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // Types Old and New into the rule just added, as a user does: the old pattern's cell is
    // being edited; Enter, then the cell at its right, whose editor the first key opens.
    void TypeRule(const QString& Old, const QString& New) {
        // Needs the editor that Add has just opened on the old pattern, and a New that is not
        // empty: its first character is what opens the second editor.
        QLineEdit* editor = Editor();
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, Old);
        QTest::keyClick(editor, Qt::Key_Return);
        // The first editor must be gone before the arrow key is sent; otherwise the new pattern
        // could end up in the old one's cell.
        QVERIFY(Editor() == nullptr);
        QTest::keyClick(Grid(), Qt::Key_Right);
        // The first character goes to the grid, which opens the editor with it, and the rest goes
        // to that editor. For {$1}-2.txt the grid gets { and the editor gets $1}-2.txt.
        QTest::keyClicks(Grid(), New.left(1));
        editor = Editor();
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, New.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(Editor() == nullptr);
    }
    // Steps: "add OLD NEW", "add-empty", "pick ROW", "up", "down", "remove", "key-up", "key-down",
    // "key-del".
    void Do(const QStringList& Steps) {
        // Each step is split at its spaces, so a pattern used here cannot contain one: "add
        // *-1.txt {$1}-2.txt" gives w[1] = *-1.txt and w[2] = {$1}-2.txt. Steps that move or
        // remove work on the current row, which is the rule added last unless a pick comes
        // between.
        for (const QString& step : Steps) {
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == "add") {
                Click("AddRule_Btn");
                TypeRule(w[1], w[2]);
            } else if (w[0] == "add-empty") {  // added, then left with Escape
                Click("AddRule_Btn");
                QLineEdit* editor = Editor();
                QVERIFY(editor != nullptr);
                QTest::keyClick(editor, Qt::Key_Escape);
            } else if (w[0] == "pick") {
                // Rows count from 0 and cover only the further rules; the first rule is in the
                // pattern fields, so "pick 0" selects what the messages call rule 2.
                Grid()->setCurrentCell(w[1].toInt(), 0);
            } else if (w[0] == "up") {
                Click("RuleUp_Btn");
            } else if (w[0] == "down") {
                Click("RuleDown_Btn");
            } else if (w[0] == "remove") {
                Click("RemoveRule_Btn");
            } else if (w[0] == "key-up") {
                // Control makes the arrow move the rule; the plain arrow only moves the current
                // cell, as TypeRule uses it.
                QTest::keyClick(Grid(), Qt::Key_Up, Qt::ControlModifier);
            } else if (w[0] == "key-down") {
                QTest::keyClick(Grid(), Qt::Key_Down, Qt::ControlModifier);
            } else if (w[0] == "key-del") {
                QTest::keyClick(Grid(), Qt::Key_Delete);
            } else {
                QFAIL(qPrintable("no step " + step));
            }
        }
    }
    // Flattens the rules to old, new, old, new, the order in which tavrix-cli takes them, so the
    // same list serves as expectation and as arguments.
    QStringList Shown() const {
        QStringList rules;
        for (const auto& [o, n] : Control<TRulesList>("Rules_Lst")->Rules())
            rules << QString::fromStdString(o) << QString::fromStdString(n);
        return rules;
    }
    // Brings the model's rows into the text form that OutcomeLines also gives for the command
    // line's output, so the two can be compared line by line.
    QStringList PreviewLines() const {
        return test::OutcomeLines(form->findChild<TPreviewModel*>()->Rows());
    }

  private slots:
    // The order matters: the state is switched before the window opens, and cleanup puts it back
    // only after the window has closed, so the window never runs across the change.
    void init() {
        UseOwnState();
        Open();
        // The page as a user finds it (the rules are edited there).
        Control<QTabWidget>("PC")->setCurrentWidget(Control<QWidget>("Options_Scroll"));
    }
    void cleanup() {
        Close();
        RestoreState();
    }

    // r3 matches only what r2 makes, so the order of the rules shows in the result. With r2 then
    // r3, a.txt becomes a-1.txt, a-2.txt and a-3.txt; with r3 first, its *-2.txt meets a-1.txt and
    // does not match.
    void previewAsTheCommandLineSays_data() {
        QTest::addColumn<QString>("old1");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rules");  // the rules after the steps, old and new
        const QStringList r2{"*-1.txt", "{$1}-2.txt"};
        const QStringList r3{"*-2.txt", "{$1}-3.txt"};
        QTest::newRow("one rule added")
            << "*.txt"
            << "{$1}-1.txt" << false << QStringList{"add *-1.txt {$1}-2.txt"} << r2;
        QTest::newRow("two rules in a row")
            << "*.txt"
            << "{$1}-1.txt" << false
            << QStringList{"add *-1.txt {$1}-2.txt", "add *-2.txt {$1}-3.txt"} << r2 + r3;
        // No pick is needed before "up": the rule just added is the current one.
        QTest::newRow("the second moved up")
            << "*.txt"
            << "{$1}-1.txt" << false
            << QStringList{"add *-1.txt {$1}-2.txt", "add *-2.txt {$1}-3.txt", "up"} << r3 + r2;
        QTest::newRow("the first moved down")
            << "*.txt"
            << "{$1}-1.txt" << false
            << QStringList{"add *-1.txt {$1}-2.txt", "add *-2.txt {$1}-3.txt", "pick 0", "down"}
            << r3 + r2;
        // The current cell must follow the moved rule. The list goes r3 r2, then r2 r3, then r3
        // r2; if the cell stayed on row 0, "key-up" would have nothing to move and the last step
        // would end with r2 r3.
        QTest::newRow("moved by the keyboard, down and up again")
            << "*.txt"
            << "{$1}-1.txt" << false << QStringList{"add *-1.txt {$1}-2.txt",
                                                    "add *-2.txt {$1}-3.txt",
                                                    "pick 0",
                                                    "key-down",
                                                    "key-up",
                                                    "key-down"}
            << r3 + r2;
        QTest::newRow("the first removed")
            << "*.txt"
            << "{$1}-1.txt" << false
            << QStringList{"add *-1.txt {$1}-2.txt", "add a* z{$1}", "pick 0", "remove"}
            << QStringList{"a*", "z{$1}"};
        QTest::newRow("the last removed by the keyboard")
            << "*.txt"
            << "{$1}-1.txt" << false
            << QStringList{"add *-1.txt {$1}-2.txt", "add *-2.txt {$1}-3.txt", "key-del"} << r2;
        // A rule left with Escape before anything was typed must not count as a rule, so only r2
        // is expected.
        QTest::newRow("one added and left empty")
            << "*.txt"
            << "{$1}-1.txt" << false << QStringList{"add *-1.txt {$1}-2.txt", "add-empty"} << r2;
        // A new rule goes below the current row and not to the end: with row 0 picked, r3 lands
        // between the other two, and a.txt can run through to a-4.txt.
        QTest::newRow("added between two")
            << "*.txt"
            << "{$1}-1.txt" << false
            << QStringList{"add *-1.txt {$1}-2.txt", "add *-3.txt {$1}-4.txt", "pick 0",
                           "add *-2.txt {$1}-3.txt"}
            << r2 + r3 + QStringList{"*-3.txt", "{$1}-4.txt"};
        // The first rule puts each name together again unchanged (a.txt gives a and txt), so any
        // change in the preview comes from the later rule.
        QTest::newRow("counter and case in a later rule")
            << "*.*"
            << "{$1}.{$2}" << false << QStringList{"add *.txt {#:2}_{$1:upper}.txt"}
            << QStringList{"*.txt", "{#:2}_{$1:upper}.txt"};
        // Traced for b-1.txt: the first rule gives b-1.md, the second B-1.md, and the third, with
        // B and 1 captured, 1-B.md.
        QTest::newRow("regular expressions")
            << "^(.*)\\.txt$"
            << "{$1}.md" << true
            << QStringList{"add ^b(.*)$ B{$1}", "add ^(.*)-(\\d)\\.md$ {$2}-{$1}.md"}
            << QStringList{"^b(.*)$", "B{$1}", "^(.*)-(\\d)\\.md$", "{$2}-{$1}.md"};
    }
    void previewAsTheCommandLineSays() {
        QFETCH(QString, old1);
        QFETCH(QString, new1);
        QFETCH(bool, regex);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rules);
        TempTree files{"a.txt", "b-1.txt", "c.jpg", "sub/", "sub/d.txt", "bx-2.txt"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        // The extended mode comes before the steps, because the rules list is disabled without it.
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        Control<QCheckBox>("Regex_Chk")->setChecked(regex);
        TypePatterns(old1, new1);
        Do(steps);
        QCOMPARE(Shown(), rules);
        WaitForPreview();
        // The options mirror the check boxes set above: -x the extended mode, -r the subfolders,
        // --regex the regular expressions.
        QStringList args{"-x", "-n", "-0", "-r"};
        if (regex) args << "--regex";
        args << test::Q(files.Folder()) << old1 << new1 << rules;
        const test::TCliResult cli = test::RunCli(args);
        QCOMPARE(cli.Exit, 0);
        QCOMPARE(PreviewLines(), test::OutcomeLines(cli.Out, files.Root()));
        // The rules changed the names: the first rule alone gives another preview.
        QStringList first{"-x", "-n", "-0", "-r"};
        if (regex) first << "--regex";
        first << test::Q(files.Folder()) << old1 << new1;
        // If the window and the command line both ignored the further rules, the comparison above
        // would still hold; this one would not.
        QVERIFY(PreviewLines() != test::OutcomeLines(test::RunCli(first).Out, files.Root()));
    }

    // A rule typed only half is an error of that rule, said where the preview would be; the
    // extended mode off leaves the rules out (and their list cannot be used).
    void aFaultyRuleIsNamed() {
        TempTree files{"a.txt"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        TypePatterns("*.txt", "{$1}.md");
        // The old pattern is good and only the new one is at fault, so the message has to name
        // both the rule and its half.
        Do({"add *.md {$1:shout}.md"});
        WaitForPreview();
        auto* problem = Control<QLabel>("PreviewProblem_Lab");
        QVERIFY2(problem->text().startsWith("Rule 2, new pattern:"), qPrintable(problem->text()));
        // The list numbers its rules as the message does.
        QCOMPARE(Grid()->verticalHeaderItem(0)->text(), QString("2"));
        QVERIFY(form->findChild<TPreviewModel*>()->Rows().empty());
        Control<QCheckBox>("Extended_Chk")->setChecked(false);
        QVERIFY(!Control<TRulesList>("Rules_Lst")->isEnabled());
        WaitForPreview();
        QVERIFY(problem->text().isEmpty());
        QCOMPARE(PreviewLines(), QStringList{"renamed a.txt -> a.md"});
    }

    // The patterns are one flat list whose first pair goes into the pattern fields. In the first
    // row IMG_001.JPG becomes photo_001.jpg, and photo_0* then captures 01.jpg, which gives
    // p01.jpg.
    void executeLeavesWhatTheCommandLineLeaves_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("patterns");  // old and new of each rule
        QTest::addColumn<QStringList>("options");   // tavrix-cli's, as the window sets them
        const QStringList tree{"IMG_001.JPG", "IMG_002.JPG",     "notes.txt",
                               "sub/",        "sub/IMG_003.JPG", "sub/IMG_2.jpg"};
        QTest::newRow("two rules")
            << tree << QStringList{"IMG_*.JPG", "photo_{$1}.jpg", "photo_0*", "p{$1}"}
            << QStringList{};
        QTest::newRow("with subfolders and a counter")
            << tree << QStringList{"IMG_*.*", "{#:3}.{$2}", "*.JPG", "{$1}_{$1}.jpg"}
            << QStringList{"-r"};
        // a2.txt becomes x2.txt and then b2.txt, a name that is already there. The row expects no
        // particular outcome, only the same one from both programs.
        QTest::newRow("a chain into a name taken")
            << QStringList{"a1.txt", "a2.txt", "b2.txt"}
            << QStringList{"a*.txt", "x{$1}.txt", "x2.txt", "b2.txt"} << QStringList{};
    }
    void executeLeavesWhatTheCommandLineLeaves() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, patterns);
        QFETCH(QStringList, options);
        // Two equal trees, because both runs really rename: a shared one would already be changed
        // when the second run starts.
        std::unique_ptr<TempTree> window(MakeTree(paths));
        std::unique_ptr<TempTree> cli(MakeTree(paths));
        ChooseFolder(window->Folder());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(options.contains("-r"));
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        TypePatterns(patterns[0], patterns[1]);
        // Starts at 2, after the pair typed into the pattern fields; four patterns make one pass,
        // with i = 2.
        for (qsizetype i = 2; i + 1 < patterns.size(); i += 2)
            Do({"add " + patterns[i] + ' ' + patterns[i + 1]});
        WaitForPreview();
        answer = true;  // a warning's question, if any
        Execute();
        QCOMPARE(errors, QStringList());
        // Unlike the preview test this leaves out -n, so the command line renames the files in its
        // own tree.
        const test::TCliResult r = test::RunCli(QStringList{"-x"} + options +
                                                QStringList{test::Q(cli->Folder())} + patterns);
        QVERIFY2(r.Exit >= 0 && r.Exit != 2, r.Err.constData());  // 2: a usage error
        QCOMPARE(Listed(*window), Listed(*cli));
        // Two runs that renamed nothing would leave equal trees too, so the tree must also differ
        // from the start.
        QVERIFY(Listed(*window) != paths);

        // The window's run in the journal, with every rule: tavrix-cli --runs and the runs
        // window.
        const test::TCliResult runs = test::RunCli({"--runs"});
        QCOMPARE(runs.Exit, 0);
        const QList<QByteArray> lines = runs.Out.split('\n');
        QByteArray rulesText;
        // The text that --runs prints after the first rule; for the first row it is ", then
        // 'photo_0*' -> 'p{$1}'".
        for (qsizetype i = 2; i + 1 < patterns.size(); i += 2)
            rulesText +=
                ", then '" + patterns[i].toUtf8() + "' -> '" + patterns[i + 1].toUtf8() + "'";
        qsizetype shown = 0;
        for (const QByteArray& line : lines)
            if (line.contains(test::Q(window->Folder()).toUtf8()) && line.contains(rulesText))
                ++shown;
        // The folder tells the window's run from the command line's, which worked in the other
        // tree, so exactly one line may match.
        QVERIFY2(shown == 1, runs.Out.constData());
        std::string problem;
        const std::vector<TRunLine> seen = ReadRunLines(JournalFolder(), problem);
        QVERIFY2(problem.empty(), problem.c_str());
        qsizetype matching = 0;
        for (const TRunLine& l : seen) {
            if (l.Folder.find(window->Folder()) == std::string::npos) continue;
            // The first rule has its own two fields and the others are in MoreRules; joined in
            // this order they must give the typed list back.
            QStringList got{QString::fromStdString(l.OldPattern),
                            QString::fromStdString(l.NewPattern)};
            for (const auto& [o, n] : l.MoreRules)
                got << QString::fromStdString(o) << QString::fromStdString(n);
            QCOMPARE(got, patterns);
            ++matching;
        }
        // Without this count, a journal in which no run names the folder would pass the loop
        // unnoticed. QCOMPARE wants the same type on both sides, hence qsizetype(1).
        QCOMPARE(matching, qsizetype(1));
    }
};

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(RulesTest)
#include "RulesTest.moc"
