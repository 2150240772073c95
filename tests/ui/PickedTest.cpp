// The window on picked entries (tavrix ENTRY..., a file manager's selection), on real folders:
// the page File says how many and where, "Include Sub Folders" does not apply and says why, the
// preview and Execute act on the picked entries alone, undo gives the tree back, the pick
// follows its entries' new names, and a folder chosen afterwards ends it.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "WindowFixture.h"
#include "support/TempTree.h"
#include "ui/Preview.h"

using namespace tavrix;
using test::Q;
using test::TempTree;

namespace {

QStringList Listed(const TempTree& Tree) {
    QStringList found;
    for (const std::string& p : Tree.List()) found << QString::fromStdString(p);
    return found;
}

// The tree's root as the pick names it: its real path, without the "/" at the end.
QString RealRoot(const TempTree& Tree) {
    return QString::fromStdString(std::filesystem::canonical(Tree.Folder()).string());
}

}  // namespace

class PickedTest : public QObject, public test::TWindowFixture {
    Q_OBJECT

    QStringList PreviewRows() {
        QStringList rows;
        for (const TPreviewRow& r : form->findChild<TPreviewModel*>("PreviewModel")->Rows())
            rows << Q(r.Path + (r.Kind == TOutcomeKind::Renamed   ? " -> " + r.NewName
                                : r.Kind == TOutcomeKind::Skipped ? " skipped"
                                                                  : " unchanged"));
        return rows;
    }
    QStringList PickedList() {
        QStringList names;
        auto* list = Control<QListWidget>("Picked_Lst");
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        return names;
    }
    void Pick(const TempTree& Tree, const QStringList& Paths) {
        std::vector<std::string> paths;
        for (const QString& p : Paths) paths.push_back(Tree.Path(p.toStdString()));
        form->OpenPaths(paths);
        Control<TDirectoryListBox>("DirectoryListBox")->WaitListed();
    }

  private slots:
    void init() {
        UseOwnState();
        Open();
        answer = true;
    }
    void cleanup() {
        Close();
        RestoreState();
    }

    void thePickedEntriesAlone_data() {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("oldPattern");
        QTest::addColumn<QString>("newPattern");
        QTest::addColumn<QString>("says");  // "@" the tree's root
        QTest::addColumn<QStringList>("preview");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("renamed");
        QTest::newRow("two of three files in one folder")
            << QStringList{"a.jpg", "b.jpg", "c.jpg"} << QStringList{"a.jpg", "b.jpg"} << "*.jpg"
            << "x{$1}.jpg"
            << "Picked entries: 2 in @" << QStringList{"a.jpg -> xa.jpg", "b.jpg -> xb.jpg"}
            << QStringList{"c.jpg", "xa.jpg", "xb.jpg"} << 2;
        QTest::newRow("across two folders")
            << QStringList{"d1/a.jpg", "d1/b.jpg", "d2/c.jpg", "d2/e.jpg"}
            << QStringList{"d1/a.jpg", "d2/c.jpg"} << "*.jpg"
            << "x{$1}.jpg"
            << "Picked entries: 2 in 2 folders below @"
            << QStringList{"d1/a.jpg -> xa.jpg", "d2/c.jpg -> xc.jpg"}
            << QStringList{"d1/", "d1/b.jpg", "d1/xa.jpg", "d2/", "d2/e.jpg", "d2/xc.jpg"} << 2;
        QTest::newRow("a picked folder is renamed, never walked")
            << QStringList{"p/in.jpg", "q.jpg", "r.jpg"} << QStringList{"p", "q.jpg"} << "*"
            << "x{$1}"
            << "Picked entries: 2 in @" << QStringList{"p -> xp", "q.jpg -> xq.jpg"}
            << QStringList{"r.jpg", "xp/", "xp/in.jpg", "xq.jpg"} << 2;
        QTest::newRow("a folder and a file in it, the file first")
            << QStringList{"p/in.jpg", "p/out.jpg"} << QStringList{"p", "p/in.jpg"} << "*"
            << "x{$1}"
            << "Picked entries: 2 in 2 folders below @"
            << QStringList{"p/in.jpg -> xin.jpg", "p -> xp"}
            << QStringList{"xp/", "xp/out.jpg", "xp/xin.jpg"} << 2;
        QTest::newRow("only those whose names match")
            << QStringList{"a.jpg", "b.txt", "c.jpg"} << QStringList{"a.jpg", "b.txt"} << "*.jpg"
            << "x{$1}.jpg"
            << "Picked entries: 2 in @" << QStringList{"a.jpg -> xa.jpg"}
            << QStringList{"b.txt", "c.jpg", "xa.jpg"} << 1;
        QTest::newRow("a missing one is skipped, the rest renamed")
            << QStringList{"a.jpg", "b.jpg"} << QStringList{"a.jpg", "gone.jpg"} << "*.jpg"
            << "x{$1}.jpg"
            << "Picked entries: 2 in @" << QStringList{"gone.jpg skipped", "a.jpg -> xa.jpg"}
            << QStringList{"b.jpg", "xa.jpg"} << 1;
        QTest::newRow("the same entry twice counts once")
            << QStringList{"d/a.jpg", "d/b.jpg"} << QStringList{"d/a.jpg", "d/./a.jpg"} << "*.jpg"
            << "x{$1}.jpg"
            << "Picked entries: 1 in @/d" << QStringList{"a.jpg -> xa.jpg"}
            << QStringList{"d/", "d/b.jpg", "d/xa.jpg"} << 1;
    }
    void thePickedEntriesAlone() {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, picked);
        QFETCH(QString, oldPattern);
        QFETCH(QString, newPattern);
        QFETCH(QString, says);
        QFETCH(QStringList, preview);
        QFETCH(QStringList, after);
        QFETCH(int, renamed);
        TempTree files;
        for (const QString& p : tree) files.Add(p.toStdString());
        const QStringList before = Listed(files);
        // Subfolders asked for before: they do not apply to picked entries.
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        Pick(files, picked);

        auto* label = Control<QLabel>("Picked_Lab");
        QVERIFY(label->isVisible());
        QCOMPARE(label->accessibleName(), says.replace("@", RealRoot(files)));
        QVERIFY(!Control<QWidget>("FileListBox")->isVisible());
        auto* sub = Control<QCheckBox>("SubFolders_Chk");
        QVERIFY(!sub->isEnabled());
        QVERIFY(sub->accessibleDescription().contains("does not apply"));
        QVERIFY(Control<QLabel>("PickedNote_Lab")->isVisible());
        QVERIFY(Control<QLabel>("PickedNote_Lab")->text().contains("Include Sub Folders"));

        TypePatterns(oldPattern, newPattern);
        WaitForPreview();
        QCOMPARE(PreviewRows(), preview);
        QCOMPARE(Listed(files), before);  // the preview renames nothing

        Execute();
        QCOMPARE(Listed(files), after);
        QCOMPARE(form->Renamed(), renamed);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].contains(QString::number(renamed)), qPrintable(texts[0]));

        Control<QPushButton>("Undo_Btn")->click();
        WaitIdle();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(Listed(files), before);
        // Still the pick, under its own names again: the same preview.
        QVERIFY(label->isVisible());
        WaitForPreview();
        QCOMPARE(PreviewRows(), preview);
    }

    // The pick goes on under the new names: a second run renames the same entries again.
    void thePickFollowsItsRenamedEntries() {
        TempTree files{"p/in.jpg", "p/out.jpg", "q.jpg", "r.jpg"};
        Pick(files, {"p", "p/in.jpg", "q.jpg"});
        QCOMPARE(PickedList(), (QStringList{"p", "p/in.jpg", "q.jpg"}));
        TypePatterns("*", "x{$1}");
        WaitForPreview();
        Execute();
        QCOMPARE(PickedList(), (QStringList{"xp", "xp/xin.jpg", "xq.jpg"}));
        TypePatterns("x*", "y{$1}");
        WaitForPreview();
        QCOMPARE(PreviewRows(),
                 (QStringList{"xp/xin.jpg -> yin.jpg", "xp -> yp", "xq.jpg -> yq.jpg"}));
        Execute();
        QCOMPARE(Listed(files),
                 (QStringList{"r.jpg", "yp/", "yp/out.jpg", "yp/yin.jpg", "yq.jpg"}));
        // The undo of the last run gives the pick the names that run found.
        Control<QPushButton>("Undo_Btn")->click();
        WaitIdle();
        QCOMPARE(PickedList(), (QStringList{"xp", "xp/xin.jpg", "xq.jpg"}));
        QCOMPARE(Listed(files),
                 (QStringList{"r.jpg", "xp/", "xp/out.jpg", "xp/xin.jpg", "xq.jpg"}));
    }

    // A name typed in the preview's cell goes to Execute with the pick: only picked entries are
    // renamed, the typed one to its typed name. A folder chosen then asks first; No keeps the
    // typed name, the folder and the pick.
    void aNameTypedInThePreview() {
        TempTree files{"d/a.jpg", "d/b.jpg", "d/c.jpg", "e/"};
        Pick(files, {"d/a.jpg", "d/b.jpg"});
        TypePatterns("*.jpg", "x{$1}.jpg");
        WaitForPreview();
        auto* model = form->findChild<TPreviewModel*>("PreviewModel");
        QVERIFY(model->setData(model->index(0, 1), "typed.jpg", Qt::EditRole));
        answer = false;
        ChooseFolder(files.Path("e"));
        QCOMPARE(questions.size(), 1);
        QVERIFY(Control<QLabel>("Picked_Lab")->isVisible());
        QTest::mouseClick(Control<QPushButton>("WholeFolder_Btn"), Qt::LeftButton);
        QCOMPARE(questions.size(), 2);
        QVERIFY(Control<QLabel>("Picked_Lab")->isVisible());
        QCOMPARE(model->Edits().size(), size_t{1});
        answer = true;
        Execute();
        QCOMPARE(Listed(files), (QStringList{"d/", "d/c.jpg", "d/typed.jpg", "d/xb.jpg", "e/"}));
    }

    // What the command line's paths open: one folder as before; one file, or more than one
    // path (folders too), as a pick.
    void whatThePathsOpen_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("picks");
        QTest::addColumn<int>("rows");  // of the preview of *.jpg
        QTest::newRow("one folder") << QStringList{"d"} << false << 2;
        QTest::newRow("one folder, with a slash") << QStringList{"d/"} << false << 2;
        QTest::newRow("a link to a folder") << QStringList{"link"} << false << 2;
        QTest::newRow("one file") << QStringList{"d/a.jpg"} << true << 1;
        QTest::newRow("two folders") << QStringList{"d", "e"} << true << 0;
        QTest::newRow("a folder and a file") << QStringList{"e", "d/a.jpg"} << true << 1;
    }
    void whatThePathsOpen() {
        QFETCH(QStringList, paths);
        QFETCH(bool, picks);
        QFETCH(int, rows);
        TempTree files{"d/a.jpg", "d/b.jpg", "e/"};
        files.Link("link", "d");
        Pick(files, paths);
        QCOMPARE(Control<QLabel>("Picked_Lab")->isVisible(), picks);
        QCOMPARE(Control<QCheckBox>("SubFolders_Chk")->isEnabled(), !picks);
        QCOMPARE(Control<QWidget>("FileListBox")->isVisible(), !picks);
        TypePatterns("*.jpg", "x{$1}.jpg");
        WaitForPreview();
        QCOMPARE(PreviewRows().size(), rows);
    }

    // A path that is not there keeps the folder's error; the window stays where it was.
    void aMissingPathAloneIsTheFoldersError() {
        TempTree files{"a.jpg"};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form->OpenPaths({files.Path("gone")}));
        QVERIFY(!Control<QLabel>("Picked_Lab")->isVisible());
    }

    // Choosing a folder, or "Whole folder", ends the pick: the whole folder again.
    void aFolderChosenEndsThePick_data() {
        QTest::addColumn<bool>("button");
        QTest::newRow("another folder") << false;
        QTest::newRow("Whole folder") << true;
    }
    void aFolderChosenEndsThePick() {
        QFETCH(bool, button);
        TempTree files{"a.jpg", "b.jpg", "d/c.jpg"};
        Pick(files, {"a.jpg"});
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        if (button)
            QTest::mouseClick(Control<QPushButton>("WholeFolder_Btn"), Qt::LeftButton);
        else
            ChooseFolder(files.Path("d"));
        QVERIFY(!Control<QLabel>("Picked_Lab")->isVisible());
        QVERIFY(!Control<QPushButton>("WholeFolder_Btn")->isVisible());
        QVERIFY(Control<QWidget>("FileListBox")->isVisible());
        QVERIFY(Control<QCheckBox>("SubFolders_Chk")->isEnabled());
        QVERIFY(Control<QCheckBox>("SubFolders_Chk")->accessibleDescription().isEmpty());
        TypePatterns("*.jpg", "x{$1}.jpg");
        WaitForPreview();
        QStringList rows = PreviewRows();
        rows.sort();
        QCOMPARE(rows,
                 button ? (QStringList{"a.jpg -> xa.jpg", "b.jpg -> xb.jpg", "d/c.jpg -> xc.jpg"})
                        : (QStringList{"c.jpg -> xc.jpg"}));
    }

    // Every text of the pick fits its place; a long folder is shortened on the page, whole for
    // screen readers and in the hint.
    void itsTextsFit() {
        TempTree files{"a-folder-with-a-rather-long-name-that-goes-on-and-on-and-on/a.jpg",
                       "a-folder-with-a-rather-long-name-that-goes-on-and-on-and-on/b.jpg"};
        const std::string folder = "a-folder-with-a-rather-long-name-that-goes-on-and-on-and-on/";
        Pick(files, {Q(folder + "a.jpg"), Q(folder + "b.jpg")});
        auto* label = Control<QLabel>("Picked_Lab");
        QVERIFY(label->accessibleName().endsWith(Q(folder.substr(0, folder.size() - 1))));
        QCOMPARE(label->toolTip(), label->accessibleName());
        QVERIFY(label->text().contains(QChar(0x2026)));
        QCOMPARE(test::CutTexts(form.get()), QStringList());
        QCOMPARE(test::SharedAccessKeys(form.get()), QStringList());
        QCOMPARE(Control<QListWidget>("Picked_Lst")->accessibleName(), QString("Picked entries"));
    }
};

QTEST_MAIN(PickedTest)
#include "PickedTest.moc"
