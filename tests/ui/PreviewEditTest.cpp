// Names typed in the preview's "New name" cell: they replace the pattern's names for the next
// Execute, together as one planned run (a swap typed by hand works); an emptied cell and Escape
// give the pattern's name back; the summary and the preview window show them; a new preview of
// the same inputs keeps them on their entries; a change of the inputs asks before it throws them
// away. Each case renames a real temp folder, typing as a user does (F2, keys, Enter).
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include "WindowFixture.h"
#include "ui/Bytes.h"
#include "ui/PreviewWindow.h"
#include "ui/Tr.h"

using namespace tavrix;
using namespace tavrix::test;

namespace {

// The row of the main page's preview for Path.
int RowOf(const TPreviewModel* Model, const std::string& Path) {
    for (size_t i = 0; i < Model->Rows().size(); ++i)
        if (Model->Rows()[i].Path == Path) return static_cast<int>(i);
    return -1;
}

// The folder's files, "name:content" sorted.
QStringList Tree(const TempTree& T) {
    QStringList got;
    for (const std::string& c : T.Contents()) got << Q(c).replace('=', ':');
    got.sort();
    return got;
}

}  // namespace

class PreviewEditTest final : public QObject {
    Q_OBJECT
    TWindowFixture w;

    TPreviewModel* Model() const {
        return w.form->findChild<TPreviewModel*>(QStringLiteral("PreviewModel"));
    }
    QTableView* Grid() const { return w.Control<QTableView>("Preview_Grid"); }
    QString Summary() const { return w.Control<QLabel>("PreviewSummary_Lab")->text(); }

    // The window on a folder of a.txt, b.txt and c.txt (each holding its letter), the pattern
    // adding "x" to each name, its preview on the Preview page.
    void Start(TempTree& Tree, const QStringList& Names = {"a", "b", "c"}) {
        for (const QString& n : Names) Tree.Write(Bytes(n) + ".txt", Bytes(n));
        w.Open();
        w.ChooseFolder(Tree.Folder());
        w.TypePatterns(QStringLiteral("*.txt"), QStringLiteral("{$1}x.txt"));
        w.WaitForPreview();
        w.form->findChild<QTabWidget*>(QStringLiteral("PC"))
            ->setCurrentWidget(w.Control<QWidget>("Preview_TS"));
        w.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    }

    // Types into the row of Path as a user does: the row chosen by its first cell, F2, the text
    // typed over the name, then Enter. "^esc": Escape while typing; "^row": Escape on the row,
    // not typing; "": the cell emptied.
    void TypeName(const QString& Path, const QString& Text) {
        const int row = RowOf(Model(), Bytes(Path));
        QVERIFY2(row >= 0, qPrintable(Path));
        QTableView* grid = Grid();
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(Model()->index(row, 0));
        if (Text == QLatin1String("^row")) {
            QTest::keyClick(grid, Qt::Key_Escape);
            return;
        }
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY2(editor != nullptr, "F2 opens no editor");
        editor->selectAll();
        if (Text == QLatin1String("^esc")) {
            QTest::keyClicks(editor, QStringLiteral("typed.txt"));
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            if (Text.isEmpty())
                QTest::keyClick(editor, Qt::Key_Delete);
            else
                QTest::keyClicks(editor, Text);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    }

  private Q_SLOTS:
    void initTestCase() { w.UseOwnState(); }
    void cleanupTestCase() {
        w.Close();
        w.RestoreState();
    }
    void cleanup() { w.Close(); }

    // Edits: "path=typed" in order (TypeName's forms); Expected: the folder afterwards.
    void editsRun_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("edited");
        QTest::newRow("swap typed by hand") << QStringList{"a.txt=b.txt", "b.txt=a.txt"}
                                            << QStringList{"a.txt:b", "b.txt:a", "cx.txt:c"} << 2;
        QTest::newRow("shifted series typed by hand")
            << QStringList{"a.txt=b.txt", "b.txt=c.txt", "c.txt=d.txt"}
            << QStringList{"b.txt:a", "c.txt:b", "d.txt:c"} << 3;
        QTest::newRow("edit taken back by an empty cell")
            << QStringList{"a.txt=zz.txt", "a.txt="}
            << QStringList{"ax.txt:a", "bx.txt:b", "cx.txt:c"} << 0;
        QTest::newRow("edit taken back by Escape while typing")
            << QStringList{"a.txt=zz.txt", "a.txt=^esc"}
            << QStringList{"ax.txt:a", "bx.txt:b", "cx.txt:c"} << 0;
        QTest::newRow("edit taken back by Escape on its row")
            << QStringList{"b.txt=zz.txt", "c.txt=yy.txt", "b.txt=^row"}
            << QStringList{"ax.txt:a", "bx.txt:b", "yy.txt:c"} << 1;
        QTest::newRow("one edit, the rest by the pattern")
            << QStringList{"c.txt=new.txt"} << QStringList{"ax.txt:a", "bx.txt:b", "new.txt:c"}
            << 1;
        QTest::newRow("the entry's own name typed: it stays")
            << QStringList{"b.txt=b.txt"} << QStringList{"ax.txt:a", "b.txt:b", "cx.txt:c"} << 1;
        QTest::newRow("typed name that is the pattern's own is no edit")
            << QStringList{"b.txt=bx.txt"} << QStringList{"ax.txt:a", "bx.txt:b", "cx.txt:c"} << 0;
        QTest::newRow("typed name taken by an entry that stays: skipped, the rest renamed")
            << QStringList{"a.txt=c.txt", "c.txt=c.txt"}
            << QStringList{"a.txt:a", "bx.txt:b", "c.txt:c"} << 2;
    }
    void editsRun() {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, expected);
        QFETCH(int, edited);
        TempTree tree;
        Start(tree);
        TPreviewModel* model = Model();
        QCOMPARE(Grid()->model(), model);
        for (const QString& e : edits) TypeName(e.section('=', 0, 0), e.section('=', 1));
        QCOMPARE(static_cast<int>(model->Edits().size()), edited);
        // Marked on the page, counted by the summary, shown in the preview window.
        const QString count =
            Tr("%n edited by hand", edited).replace("%n", QString::number(edited));
        QCOMPARE(Summary().contains(count), edited > 0);
        w.form->ShowPreviewWindow();
        auto* columns = w.form->findChild<TPreviewColumns*>(QStringLiteral("PreviewColumns"));
        QVERIFY(columns != nullptr);
        for (const auto& [row, name] : model->Edits()) {
            QCOMPARE(model->index(row, 2).data().toString(), Tr("edited by hand"));
            QCOMPARE(model->index(row, 1).data().toString(), Q(name));
            QCOMPARE(columns->index(row, TPreviewColumns::NewName).data().toString(), Q(name));
            QCOMPARE(columns->index(row, TPreviewColumns::Outcome).data().toString(),
                     Tr("edited by hand"));
        }
        for (int row = 0; row < model->rowCount(); ++row)
            if (!model->Edited(row))
                QVERIFY(model->index(row, 2).data().toString() != Tr("edited by hand"));
        w.Execute();
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
        QCOMPARE(Tree(tree), expected);
        // A run's rows are no plan: nothing stays edited, and no cell can be typed in.
        QVERIFY(model->Edits().empty());
        QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!Summary().contains(Tr("%n edited by hand", 1).section(' ', 1)));
    }

    // Through the table's accessible interface, as a screen reader or a test tool types: each
    // "New name" cell that can be typed in is editable text; the other cells are not.
    void typedThroughTheAccessibleTable_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("text set whole") << "replace";
        QTest::newRow("typed, deleted, then inserted") << "typed, deleted, then inserted";
        QTest::newRow("the cell's value set") << "value";
    }
    void typedThroughTheAccessibleTable() {
        QFETCH(QString, how);
        TempTree tree;
        Start(tree);
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(Grid());
        QVERIFY(grid != nullptr);
        QAccessibleTableInterface* table = grid->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(grid->childCount(), 4 * 3);
        for (int i = 0; i < grid->childCount(); ++i)
            QCOMPARE(grid->indexOfChild(grid->child(i)), i);
        QCOMPARE(grid->child(1)->text(QAccessible::Name), Tr("New name"));
        QCOMPARE(grid->child(1)->role(), QAccessible::ColumnHeader);
        const auto type = [&](const QString& Entry, const QString& Name) {
            const int row = RowOf(Model(), Bytes(Entry));
            QAccessibleInterface* entry = table->cellAt(row, 0);
            QAccessibleInterface* cell = table->cellAt(row, 1);
            QCOMPARE(entry->text(QAccessible::Name), Entry);
            QVERIFY(entry->editableTextInterface() == nullptr);
            QVERIFY(!entry->state().editable);
            QVERIFY(cell->state().editable);
            QVERIFY(cell->editableTextInterface() != nullptr);
            QAccessibleTextInterface* text = cell->textInterface();
            QCOMPARE(text->text(0, text->characterCount()),
                     QString(Entry).replace(".txt", "x.txt"));
            if (how == "replace") {
                cell->editableTextInterface()->replaceText(0, text->characterCount(), Name);
            } else if (how == "typed, deleted, then inserted") {
                cell->editableTextInterface()->replaceText(0, text->characterCount(), "z.txt");
                QCOMPARE(text->text(0, -1), QStringLiteral("z.txt"));
                // Emptied: the pattern's name is back, and it is what an insertion goes into.
                cell->editableTextInterface()->deleteText(0, text->characterCount());
                QCOMPARE(text->text(0, -1), QString(Entry).replace(".txt", "x.txt"));
                QVERIFY(!Model()->Edited(row));
                cell->editableTextInterface()->deleteText(0, 1);
                cell->editableTextInterface()->insertText(0, Name.left(1));
                cell->editableTextInterface()->replaceText(1, text->characterCount(), Name.mid(1));
            } else {
                cell->setText(QAccessible::Value, Name);
            }
            QCOMPARE(cell->text(QAccessible::Name), Name);
            QCOMPARE(text->text(0, -1), Name);
            QCOMPARE(table->cellAt(row, 2)->text(QAccessible::Name), Tr("edited by hand"));
        };
        type(QStringLiteral("a.txt"), QStringLiteral("b.txt"));
        type(QStringLiteral("b.txt"), QStringLiteral("a.txt"));
        w.Execute();
        QCOMPARE(Tree(tree), (QStringList{"a.txt:b", "b.txt:a", "cx.txt:c"}));
        // A run's rows cannot be typed in.
        QVERIFY(table->cellAt(0, 1)->editableTextInterface() == nullptr);
        QVERIFY(!table->cellAt(0, 1)->state().editable);
    }

    // A new preview of the same inputs (a new entry came first meanwhile): each typed name stays
    // with its entry, not with its row.
    void newPreviewKeepsTheNames() {
        TempTree tree;
        Start(tree);
        TypeName(QStringLiteral("b.txt"), QStringLiteral("a.txt"));
        TypeName(QStringLiteral("a.txt"), QStringLiteral("b.txt"));
        TPreviewModel* model = Model();
        const int a = RowOf(model, "a.txt"), b = RowOf(model, "b.txt");
        tree.Write("0.txt", "0");
        w.form->StartPreview();
        w.WaitForPreview();
        QCOMPARE(model->rowCount(), 4);
        // The new entry moved the row of one of them at least, or this shows nothing.
        QVERIFY(RowOf(model, "a.txt") != a || RowOf(model, "b.txt") != b);
        QCOMPARE(model->Edits().size(), size_t{2});
        QCOMPARE(model->NewNameAt(RowOf(model, "a.txt")), std::string("b.txt"));
        QCOMPARE(model->NewNameAt(RowOf(model, "b.txt")), std::string("a.txt"));
        QVERIFY(!model->Edited(RowOf(model, "0.txt")));
        QVERIFY(w.questions.isEmpty());
        w.Execute();
        QCOMPARE(Tree(tree), (QStringList{"0x.txt:0", "a.txt:b", "b.txt:a", "cx.txt:c"}));
    }

    // Changing what the preview is made of, with names typed: asked first. Yes: the names go,
    // and the run is the new inputs'; No: the input and the names stay as they were.
    void inputChangeAsks_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("expected");
        const QStringList kept{"a.txt:b", "b.txt:a", "cx.txt:c"};
        QTest::newRow("new pattern, no") << "new" << false << kept;
        QTest::newRow("new pattern, yes")
            << "new" << true << QStringList{"ay.txt:a", "by.txt:b", "cy.txt:c"};
        QTest::newRow("old pattern, no") << "old" << false << kept;
        QTest::newRow("old pattern, yes")
            << "old" << true << QStringList{"a.txt:a", "c.txt:c", "x.txt:b"};
        QTest::newRow("subfolders, no") << "subfolders" << false << kept;
        QTest::newRow("subfolders, yes")
            << "subfolders" << true << QStringList{"ax.txt:a", "bx.txt:b", "cx.txt:c"};
        QTest::newRow("folder, no") << "folder" << false << kept;
        QTest::newRow("extended mode, no") << "extended" << false << kept;
    }
    void inputChangeAsks() {
        QFETCH(QString, change);
        QFETCH(bool, answer);
        QFETCH(QStringList, expected);
        TempTree tree;
        Start(tree);
        TempTree other;
        other.Write("z.txt", "z");
        TypeName(QStringLiteral("a.txt"), QStringLiteral("b.txt"));
        TypeName(QStringLiteral("b.txt"), QStringLiteral("a.txt"));
        auto* oldEdt = w.Control<QLineEdit>("SearchPattern_Edt");
        auto* newEdt = w.Control<QLineEdit>("NewText_Edt");
        auto* sub = w.Control<QCheckBox>("SubFolders_Chk");
        auto* extended = w.Control<QCheckBox>("Extended_Chk");
        w.answer = answer;
        if (change == "new") QTest::keyClick(newEdt, Qt::Key_Backspace);
        if (change == "old") oldEdt->setText(QStringLiteral("b*.txt"));
        if (change == "subfolders") sub->setChecked(true);
        if (change == "folder") w.form->OpenFolder(other.Folder());
        if (change == "extended") extended->setChecked(true);
        QCOMPARE(w.questions.size(), 1);
        if (answer && change == "new") {
            newEdt->setText(QStringLiteral("{$1}y.txt"));  // typing goes on
            QCOMPARE(w.questions.size(), 1);               // nothing left to ask about
        }
        if (!answer) {
            QCOMPARE(oldEdt->text(), QStringLiteral("*.txt"));
            QCOMPARE(newEdt->text(), QStringLiteral("{$1}x.txt"));
            QVERIFY(!sub->isChecked());
            QVERIFY(!extended->isChecked());
            QCOMPARE(w.Control<TDirectoryListBox>("DirectoryListBox")->DirectoryBytes(),
                     tree.Folder());
            QCOMPARE(Model()->Edits().size(), size_t{2});
        } else {
            QVERIFY(Model()->Edits().empty());
            // The rows on show are the old inputs': nothing can be typed in them meanwhile.
            QVERIFY(!(Model()->flags(Model()->index(0, 1)) & Qt::ItemIsEditable));
        }
        w.WaitForPreview();
        QCOMPARE(Model()->Edits().empty(), answer);
        w.Execute();
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
        QCOMPARE(Tree(tree), expected);
        QCOMPARE(Tree(other), QStringList{"z.txt:z"});
    }

    // A folder typed a new name while an entry in it is renamed too: the walk would not go into
    // the renamed folder, so nothing is renamed and the user is told.
    void folderAndAnEntryInIt() {
        TempTree tree;
        tree.Write("d/f.txt", "f");
        w.Open();
        w.ChooseFolder(tree.Folder());
        w.Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        w.TypePatterns(QStringLiteral("*"), QStringLiteral("{$1}"));
        w.WaitForPreview();
        QVERIFY(RowOf(Model(), "d") >= 0);
        QVERIFY(Model()->setData(Model()->index(RowOf(Model(), "d"), 1), "e", Qt::EditRole));
        QVERIFY(
            Model()->setData(Model()->index(RowOf(Model(), "d/f.txt"), 1), "g.txt", Qt::EditRole));
        w.Execute();
        QCOMPARE(w.errors.size(), 1);
        QVERIFY2(w.errors[0].contains("d/f.txt"), qPrintable(w.errors[0]));
        QCOMPARE(Tree(tree), QStringList{"d/f.txt:f"});
        QCOMPARE(Model()->Edits().size(), size_t{2});  // still there, to be mended
    }

    // Names that are not UTF-8 or hold a control character show escaped in the cell, and are
    // read back the same way: a cell opened and closed again changes nothing.
    void escapedNamesRoundTrip_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("not UTF-8, left as shown")
            << QByteArray("\xff.txt") << QString() << QByteArray("\xff.txt");
        QTest::newRow("newline, left as shown")
            << QByteArray("a\nb.txt") << QString() << QByteArray("a\nb.txt");
        QTest::newRow("typed with an escape")
            << QByteArray("q.txt") << QStringLiteral("t\\tab.txt") << QByteArray("t\tab.txt");
        QTest::newRow("backslash typed doubled")
            << QByteArray("q.txt") << QStringLiteral("back\\\\slash.txt")
            << QByteArray("back\\slash.txt");
    }
    void escapedNamesRoundTrip() {
        QFETCH(QByteArray, name);
        QFETCH(QString, typed);
        QFETCH(QByteArray, expected);
        TempTree tree;
        tree.Write(name.toStdString(), "n");
        w.Open();
        w.ChooseFolder(tree.Folder());
        w.TypePatterns(QStringLiteral("*.txt"), QStringLiteral("{$1}.txt"));  // names stay
        w.WaitForPreview();
        TPreviewModel* model = Model();
        QCOMPARE(model->rowCount(), 1);
        const QModelIndex cell = model->index(0, 1);
        const QString shown = cell.data(Qt::EditRole).toString();
        QVERIFY(model->setData(cell, typed.isEmpty() ? shown : typed, Qt::EditRole));
        QCOMPARE(model->NewNameAt(0), expected.toStdString());
        QCOMPARE(model->Edited(0), !typed.isEmpty());
        w.Execute();
        QCOMPARE(tree.List(), std::vector<std::string>{expected.toStdString()});
    }
};

QTEST_MAIN(PreviewEditTest)
#include "PreviewEditTest.moc"
