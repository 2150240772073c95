// The runs window: every journaled run as tavrix-cli --runs lists them, undone one by one from
// the window with the same question and job as Undo, a partly undone run finished, a journal
// that cannot be read listed with its reason; and the summary after an undo.
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "WindowFixture.h"
#include "platform/testing/GatedFileSystem.h"
#include "support/TempTree.h"
#include "ui/LinkLabel.h"
#include "ui/RunsWindow.h"

using namespace tavrix;
using test::Q;
using test::TempTree;

class RunsTest : public QObject, public test::TWindowFixture {
    Q_OBJECT

    TRunsWindow* Runs() {
        QTest::mouseClick(Control<QPushButton>("Runs_Btn"), Qt::LeftButton);
        auto* w = form->findChild<TRunsWindow*>(QStringLiteral("Runs_Frm"));
        QSignalSpy listed(w, &TRunsWindow::Listed);
        if (!listed.wait(10000)) qWarning("the runs were not listed");
        return w;
    }
    QTableWidget* Grid(TRunsWindow* W) {
        return W->findChild<QTableWidget*>(QStringLiteral("Runs_Grid"));
    }
    QStringList Column(TRunsWindow* W, int C) {
        QStringList cells;
        for (int r = 0; r < Grid(W)->rowCount(); ++r) cells << Grid(W)->item(r, C)->text();
        return cells;
    }
    void Run(const QString& Old, const QString& New) {
        TypePatterns(Old, New);
        WaitForPreview();
        Execute();
    }
    // Undo of row Row of the runs window, answered Yes; waits for its end and the new list.
    void UndoRow(TRunsWindow* W, int Row) {
        Grid(W)->selectRow(Row);
        QVERIFY(W->findChild<QPushButton*>(QStringLiteral("RunsUndo_Btn"))->isEnabled());
        QSignalSpy listed(W, &TRunsWindow::Listed);
        answer = true;
        QTest::mouseClick(W->findChild<QPushButton*>(QStringLiteral("RunsUndo_Btn")),
                          Qt::LeftButton);
        WaitIdle();
        QVERIFY(!listed.isEmpty() || listed.wait(10000));
    }

  private slots:
    void init() {
        UseOwnState();
        Open();
    }
    void cleanup() {
        Close();
        RestoreState();
    }

    void threeRunsTheOldestUndone() {
        TempTree files{"a.txt", "b.doc", "c.ini"};
        ChooseFolder(files.Folder());
        Run("*.txt", "{$1}.md");
        Run("*.doc", "{$1}.odt");
        Run("*.ini", "{$1}.conf");
        QCOMPARE(texts.size(), 3);
        TRunsWindow* w = Runs();
        QVERIFY(w->isVisible() && w->isWindow());
        QCOMPARE(Column(w, 2), (QStringList{"*.ini \u2192 {$1}.conf", "*.doc \u2192 {$1}.odt",
                                            "*.txt \u2192 {$1}.md"}));
        QCOMPARE(Column(w, 1), QStringList(3, Q(files.Folder())));
        QCOMPARE(Column(w, 3), (QStringList{"1", "1", "1"}));
        QCOMPARE(Column(w, 4), QStringList(3, "not undone"));
        QVERIFY(!Column(w, 0)[2].isEmpty());

        UndoRow(w, 2);  // the oldest
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0],
                 "Undo this run? 1 files in " + Q(files.Folder()) + " get their old names back.");
        QCOMPARE(texts.last(), QStringLiteral("Undone! Restored 1 files."));
        QCOMPARE(files.List(), (std::vector<std::string>{"a.txt", "b.odt", "c.conf"}));
        // Newest first: the undo, then the three runs, the oldest undone.
        QCOMPARE(Column(w, 4), (QStringList{"", "not undone", "not undone", "undone"}));
        QVERIFY2(Column(w, 2)[0].startsWith("undo of the run of "), qPrintable(Column(w, 2)[0]));
        Grid(w)->selectRow(3);
        QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("RunsUndo_Btn"))->isEnabled());
        Grid(w)->selectRow(0);  // an undo is not undone from here
        QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("RunsUndo_Btn"))->isEnabled());
        // The last run can still be undone with Undo.
        QVERIFY(Control<QPushButton>("Undo_Btn")->isEnabled());
        QVERIFY(errors.isEmpty());
    }

    // The last run undone from the window: the question for the last run, Undo greys out, and
    // the summary tells what a run would do now, not what the last one did.
    void theLastRunUndoneFromTheWindow() {
        TempTree files{"a.txt", "b.txt"};
        ChooseFolder(files.Folder());
        Run("*.txt", "{$1}.md");
        QCOMPARE(Control<TLinkLabel>("PreviewSummary_Lab")->text(),
                 QStringLiteral("Last run: 2 renamed"));
        TRunsWindow* w = Runs();
        UndoRow(w, 0);
        QCOMPARE(questions, QStringList{"Undo the last run? 2 files in " + Q(files.Folder()) +
                                        " get their old names back."});
        QCOMPARE(files.List(), (std::vector<std::string>{"a.txt", "b.txt"}));
        QVERIFY(!Control<QPushButton>("Undo_Btn")->isEnabled());
        WaitForPreview();
        QCOMPARE(Control<TLinkLabel>("PreviewSummary_Lab")->text(), QStringLiteral("2 to rename"));
    }

    // No: nothing changes, the run stays as it was.
    void answeredNoChangesNothing() {
        TempTree files{"a.txt"};
        ChooseFolder(files.Folder());
        Run("*.txt", "{$1}.md");
        TRunsWindow* w = Runs();
        Grid(w)->selectRow(0);
        answer = false;
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("RunsUndo_Btn")),
                          Qt::LeftButton);
        WaitIdle();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(files.List(), std::vector<std::string>{"a.md"});
        QCOMPARE(Column(w, 4), QStringList{"not undone"});
        QVERIFY(Control<QPushButton>("Undo_Btn")->isEnabled());
    }

    // A journal that cannot be read is listed with why, and cannot be undone.
    void aRefusedJournalWithItsReason() {
        TempTree files{"a.txt"};
        ChooseFolder(files.Folder());
        Run("*.txt", "{$1}.md");
        const std::string runs = stateFolder->Folder() + "/tavrix/runs/";
        std::ofstream(runs + "20200101-000000-000001.journal") << "tavrix journal 2\nnonsense\n";
        TRunsWindow* w = Runs();
        QCOMPARE(Grid(w)->rowCount(), 2);
        QCOMPARE(Column(w, 2)[1], QStringLiteral("20200101-000000-000001.journal"));
        QVERIFY2(Column(w, 4)[1].startsWith("refused: "), qPrintable(Column(w, 4)[1]));
        QVERIFY(Column(w, 4)[1].size() > 12);
        Grid(w)->selectRow(1);
        QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("RunsUndo_Btn"))->isEnabled());
        Grid(w)->selectRow(0);
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("RunsUndo_Btn"))->isEnabled());
    }

    // A stopped undo leaves the run partly undone; Undo in the window finishes it.
    void aPartlyUndoneRunFinished() {
        GatedFileSystem gate;
        gate.Open();
        Open(&gate);
        TempTree files;
        for (int i = 0; i < 5; ++i) files.Add("f" + std::to_string(i) + ".txt");
        const std::vector<std::string> before = files.Contents();
        ChooseFolder(files.Folder());
        Run("*.txt", "{$1}.md");
        TRunsWindow* w = Runs();
        Grid(w)->selectRow(0);
        answer = true;
        gate.Shut();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("RunsUndo_Btn")),
                          Qt::LeftButton);
        gate.Let(2);
        QTRY_VERIFY_WITH_TIMEOUT(gate.WaitHeld(5 + 2, 5), 10000);  // two restored, one in hand
        QTRY_COMPARE(Control<QLabel>("Progress_Lab")->text(), QStringLiteral("2"));
        QSignalSpy listed(w, &TRunsWindow::Listed);
        Control<QCheckBox>("Stop_Chk")->setChecked(true);
        gate.Open();
        WaitIdle();
        QVERIFY(!listed.isEmpty() || listed.wait(10000));
        Control<QCheckBox>("Stop_Chk")->setChecked(false);
        QCOMPARE(Column(w, 4)[1], QStringLiteral("partly undone (3 of 5)"));
        UndoRow(w, 1);
        QCOMPARE(files.Contents(), before);
        QCOMPARE(Column(w, 4).last(), QStringLiteral("undone"));
        Close();  // before the gate goes
    }

    // Without any journal yet, the window says so.
    void noRunsYet() {
        TRunsWindow* w = Runs();
        QCOMPARE(Grid(w)->rowCount(), 0);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("RunsProblem_Lab"))->text(),
                 QStringLiteral("No journaled runs yet."));
    }
};

QTEST_MAIN(RunsTest)
#include "RunsTest.moc"
