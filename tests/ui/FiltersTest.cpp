// The Options page's choice of entries (files only or folders only, how deep, hidden folders,
// names left alone): a run from the window renames what the command line's --files-only,
// --folders-only, --max-depth, --hidden and --exclude would, and the preview shows the same.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "WindowFixture.h"
#include "support/TempTree.h"
#include "ui/Preview.h"

using namespace tavrix;
using test::TempTree;

// Sets the Options page's filters, runs a real rename on a small tree and compares the names left
// on disk with a fixed list, one data row per filter setting. The preview is read before the run,
// and its count of renames must equal the number of renamed entries in that list. QTest calls init
// and cleanup around each row, so a row starts with a newly opened window.
class FiltersTest : public QObject, public test::TWindowFixture {
    Q_OBJECT

  private slots:
    // The state is switched before the window opens, and cleanup gives it back only once the
    // window is closed.
    void init() {
        UseOwnState();
        Open();
    }
    void cleanup() {
        Close();
        RestoreState();
    }

    void runHonoursTheFilters_data() {
        QTest::addColumn<int>("kinds");  // 0 files and folders, 1 files only, 2 folders only
        QTest::addColumn<int>("depth");  // -1 no limit
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QStringList>("after");
        // What tavrix-cli -r with the same filters leaves (a renamed folder is not walked).
        QTest::newRow("nothing filtered")
            << 0 << -1 << false << QString("")
            << QStringList{"-n.h/", "-n.h/f.txt",  "a-n.txt", "b/",          "b/c-n.txt",
                           "b/d/",  "b/d/e-n.txt", "g-n.x/",  "g-n.x/h.txt", "skip-n.tmp"};
        // With g.x keeping its name, the walk enters it and h.txt becomes h-n.txt; .h is hidden
        // and stays unwalked.
        QTest::newRow("files only")
            << 1 << -1 << false << QString("")
            << QStringList{".h/",  ".h/f.txt",    "a-n.txt", "b/",          "b/c-n.txt",
                           "b/d/", "b/d/e-n.txt", "g.x/",    "g.x/h-n.txt", "skip-n.tmp"};
        QTest::newRow("folders only")
            << 2 << -1 << false << QString("")
            << QStringList{"-n.h/", "-n.h/f.txt", "a.txt",  "b/",          "b/c.txt",
                           "b/d/",  "b/d/e.txt",  "g-n.x/", "g-n.x/h.txt", "skip.tmp"};
        // Depth 0 reaches a.txt but not b/c.txt, although subfolders are switched on.
        QTest::newRow("the folder alone")
            << 0 << 0 << false << QString("")
            << QStringList{"-n.h/", "-n.h/f.txt", "a-n.txt", "b/",          "b/c.txt",
                           "b/d/",  "b/d/e.txt",  "g-n.x/",  "g-n.x/h.txt", "skip-n.tmp"};
        // Depth 1 reaches b/c.txt and stops before b/d/e.txt.
        QTest::newRow("one level")
            << 0 << 1 << false << QString("")
            << QStringList{"-n.h/", "-n.h/f.txt", "a-n.txt", "b/",          "b/c-n.txt",
                           "b/d/",  "b/d/e.txt",  "g-n.x/",  "g-n.x/h.txt", "skip-n.tmp"};
        // Files only, because a renamed .h would not be walked and the hidden option would show no
        // effect.
        QTest::newRow("hidden folders walked")
            << 1 << -1 << true << QString("")
            << QStringList{".h/",  ".h/f-n.txt",  "a-n.txt", "b/",          "b/c-n.txt",
                           "b/d/", "b/d/e-n.txt", "g.x/",    "g.x/h-n.txt", "skip-n.tmp"};
        // The pattern d has no dot to match, so its exclusion shows only in e.txt keeping its
        // name: an excluded folder is not walked.
        QTest::newRow("two patterns, spaces around them")
            << 0 << -1 << false << QString(" *.tmp ;; d ")
            << QStringList{"-n.h/", "-n.h/f.txt", "a-n.txt", "b/",          "b/c-n.txt",
                           "b/d/",  "b/d/e.txt",  "g-n.x/",  "g-n.x/h.txt", "skip.tmp"};
    }
    void runHonoursTheFilters() {
        QFETCH(int, kinds);
        QFETCH(int, depth);
        QFETCH(bool, hidden);
        QFETCH(QString, exclude);
        QFETCH(QStringList, after);
        TempTree files{"a.txt", "b/",       "b/c.txt",  "b/d/", "b/d/e.txt",
                       ".h/",   ".h/f.txt", "skip.tmp", "g.x/", "g.x/h.txt"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        Control<QComboBox>("Kinds_Cmb")->setCurrentIndex(kinds);
        Control<QSpinBox>("MaxDepth_Spn")->setValue(depth);
        Control<QCheckBox>("Hidden_Chk")->setChecked(hidden);
        Control<QLineEdit>("Exclude_Edt")->setText(exclude);
        // a.txt becomes a-n.txt and .h becomes -n.h, its first part being empty; b and d have no
        // dot and keep their names.
        TypePatterns("*.*", "{$1}-n.{$2}");
        WaitForPreview();
        // The preview foresees exactly the renames that follow.
        const TPreviewRows& rows = form->findChild<TPreviewModel*>()->Rows();
        // Counted before Execute, since rows is a reference to the model's own list.
        const auto foreseen = static_cast<qsizetype>(CountRows(rows).Renamed);
        Execute();
        QStringList found;
        for (const std::string& p : files.List()) found << QString::fromStdString(p);
        QCOMPARE(found.join(QLatin1Char(' ')), after.join(QLatin1Char(' ')));
        // Only an entry's own name counts: g-n.x/ adds one, g-n.x/h.txt none. A folder's trailing
        // slash leaves an empty last section, hence -2.
        qsizetype renamed = 0;
        for (const QString& p : after)
            if (p.section(QLatin1Char('/'), p.endsWith(QLatin1Char('/')) ? -2 : -1)
                    .contains(QStringLiteral("-n.")))
                ++renamed;
        QCOMPARE(foreseen, renamed);
    }
};

QTEST_MAIN(FiltersTest)
#include "FiltersTest.moc"
