// Names typed in the preview's "New name" cell: they replace the pattern's names for the next
// Execute, together as one planned run (a swap typed by hand works), and an empty cell takes the
// edit back. Each case renames a real temp folder.
#include <QTableView>

#include "WindowFixture.h"
#include "ui/Bytes.h"
#include "ui/Tr.h"

using namespace tavrix;
using namespace tavrix::test;

namespace {

// The row of the main page's preview for Path.
int RowOf(TPreviewModel* Model, const std::string& Path) {
    for (size_t i = 0; i < Model->Rows().size(); ++i)
        if (Model->Rows()[i].Path == Path) return static_cast<int>(i);
    return -1;
}

}  // namespace

class PreviewEditTest final : public QObject {
    Q_OBJECT
    TWindowFixture w;

    TPreviewModel* Model() const {
        return w.form->findChild<TPreviewModel*>(QStringLiteral("PreviewModel"));
    }

  private Q_SLOTS:
    void initTestCase() { w.UseOwnState(); }
    void cleanupTestCase() {
        w.Close();
        w.RestoreState();
    }

    // Edits: "path=typed" pairs, typed in order ("" takes the edit back); Expected: the folder
    // afterwards, "name:content" sorted.
    void editsRun_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("edited");
        // The pattern would add "x" to every name; the swap is typed over it.
        QTest::newRow("swap typed by hand") << QStringList{"a.txt=b.txt", "b.txt=a.txt"}
                                            << QStringList{"a.txt:b", "b.txt:a", "cx.txt:c"} << 2;
        QTest::newRow("edit taken back by an empty cell")
            << QStringList{"a.txt=zz.txt", "a.txt="}
            << QStringList{"ax.txt:a", "bx.txt:b", "cx.txt:c"} << 0;
        QTest::newRow("one edit, the rest by the pattern")
            << QStringList{"c.txt=new.txt"} << QStringList{"ax.txt:a", "bx.txt:b", "new.txt:c"}
            << 1;
        QTest::newRow("typed name that is the pattern's own is no edit")
            << QStringList{"b.txt=bx.txt"} << QStringList{"ax.txt:a", "bx.txt:b", "cx.txt:c"} << 0;
    }
    void editsRun() {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, expected);
        QFETCH(int, edited);
        TempTree tree;
        for (const char* n : {"a", "b", "c"}) tree.Write(std::string(n) + ".txt", n);
        w.Open();
        w.ChooseFolder(tree.Folder());
        w.TypePatterns(QStringLiteral("*.txt"), QStringLiteral("{$1}x.txt"));
        w.WaitForPreview();
        TPreviewModel* model = Model();
        auto* grid = w.Control<QTableView>("Preview_Grid");
        QCOMPARE(grid->model(), model);
        for (const QString& e : edits) {
            const QString path = e.section('=', 0, 0);
            const int row = RowOf(model, Bytes(path));
            QVERIFY(row >= 0);
            const QModelIndex cell = model->index(row, 1);
            QVERIFY(model->flags(cell) & Qt::ItemIsEditable);
            QVERIFY(model->setData(cell, e.section('=', 1), Qt::EditRole));
        }
        QCOMPARE(static_cast<int>(model->Edits().size()), edited);
        if (edited > 0) {
            const int row = RowOf(model, model->Edits().begin()->first);
            QCOMPARE(model->data(model->index(row, 2), Qt::DisplayRole).toString(),
                     Tr("edited by hand"));
        }
        w.Execute();
        QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
        QStringList got;
        for (const std::string& n : tree.List()) got << Q(n + ":" + tree.Read(n));
        got.sort();
        QCOMPARE(got, expected);
        // A run's rows are no plan: nothing stays edited, and no cell can be typed in.
        QVERIFY(model->Edits().empty());
        QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
        w.Close();
    }
};

QTEST_MAIN(PreviewEditTest)
#include "PreviewEditTest.moc"
