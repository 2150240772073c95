// The preview window: opened from the summary line and from the Preview page, resizable, with
// every part of a row in a column of its own, sorted in natural order, filtered, the changed
// part of a name marked, a wrong pattern's error in place of the table, a row shown whole, and
// following the main window.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "WindowFixture.h"
#include "support/TempTree.h"
#include "ui/LinkLabel.h"
#include "ui/PreviewWindow.h"

using namespace tavrix;
using test::Q;
using test::TempTree;

class PreviewWindowTest : public QObject, public test::TWindowFixture {
    Q_OBJECT

    TPreviewWindow* Window() const {
        return form->findChild<TPreviewWindow*>(QStringLiteral("Preview_Frm"));
    }
    QTableView* Grid() const {
        return Window()->findChild<QTableView*>(QStringLiteral("PreviewWindow_Grid"));
    }
    // The window opened from the summary line.
    TPreviewWindow* OpenWindow() {
        QTest::mouseClick(Control<TLinkLabel>("PreviewSummary_Lab"), Qt::LeftButton);
        if (!QTest::qWaitForWindowExposed(Window())) qWarning("the preview window is not shown");
        return Window();
    }
    // The cells of one column, top to bottom, as shown.
    QStringList Column(int C) const {
        QStringList cells;
        QAbstractItemModel* m = Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) cells << m->index(r, C).data().toString();
        return cells;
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

    void opensFromTheSummaryAndThePage_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click on the summary") << "click";
        QTest::newRow("Enter on the summary") << "enter";
        QTest::newRow("the Preview page's button") << "button";
    }
    void opensFromTheSummaryAndThePage() {
        QFETCH(QString, how);
        TempTree files{"a.txt", "b.txt"};
        ChooseFolder(files.Folder());
        TypePatterns("*.txt", "{$1}.md");
        WaitForPreview();
        QVERIFY(Window() == nullptr || !Window()->isVisible());
        if (how == "click") {
            QTest::mouseClick(Control<TLinkLabel>("PreviewSummary_Lab"), Qt::LeftButton);
        } else if (how == "enter") {
            Control<TLinkLabel>("PreviewSummary_Lab")->setFocus();
            QTest::keyClick(Control<TLinkLabel>("PreviewSummary_Lab"), Qt::Key_Return);
        } else {
            Control<QTabWidget>("PC")->setCurrentWidget(Control<QWidget>("Preview_TS"));
            QTest::mouseClick(Control<QPushButton>("PreviewWindow_Btn"), Qt::LeftButton);
        }
        TPreviewWindow* w = Window();
        QVERIFY(w != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->isWindow());
        // Resizable and maximizable, unlike the main window.
        QVERIFY(w->minimumSize() != w->maximumSize());
        QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(w->width() > form->width());
        QCOMPARE(Grid()->model()->rowCount(), 2);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("PreviewWindowSummary_Lab"))->text(),
                 QStringLiteral("2 to rename"));
        // A second time: the same window.
        QTest::mouseClick(Control<TLinkLabel>("PreviewSummary_Lab"), Qt::LeftButton);
        QCOMPARE(form->findChildren<TPreviewWindow*>().size(), 1);
    }

    // Each part of a row in its own column, whole: the folder, the name, the new name, the
    // outcome, the reason.
    void everyPartInAColumnOfItsOwn() {
        TempTree files{"Holiday 2024 Spain/IMG_0001.JPG", "Holiday 2024 Spain/0001.jpg",
                       "IMG_0002.JPG"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        TypePatterns("IMG_*.JPG", "{$1}.jpg");
        WaitForPreview();
        OpenWindow();
        Grid()->sortByColumn(TPreviewColumns::Name, Qt::AscendingOrder);
        QCOMPARE(Column(TPreviewColumns::Folder), (QStringList{"Holiday 2024 Spain", ""}));
        QCOMPARE(Column(TPreviewColumns::Name), (QStringList{"IMG_0001.JPG", "IMG_0002.JPG"}));
        QCOMPARE(Column(TPreviewColumns::NewName), (QStringList{"0001.jpg", "0002.jpg"}));
        QCOMPARE(Column(TPreviewColumns::Outcome), (QStringList{"skipped", "will be renamed"}));
        QCOMPARE(Column(TPreviewColumns::Reason),
                 (QStringList{"an entry with the new name already exists", ""}));
        // Each shown whole: its column is as wide as its text.
        for (int c : {TPreviewColumns::Folder, TPreviewColumns::Name, TPreviewColumns::NewName,
                      TPreviewColumns::Outcome})
            for (const QString& text : Column(c))
                QVERIFY2(Grid()->columnWidth(c) >= Grid()->fontMetrics().horizontalAdvance(text),
                         qPrintable(text));
        // Each cell reads its own text to a screen reader.
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(Grid())->tableInterface();
        QCOMPARE(table->cellAt(0, TPreviewColumns::Reason)->text(QAccessible::Name),
                 QStringLiteral("an entry with the new name already exists"));
        QCOMPARE(table->cellAt(0, TPreviewColumns::Folder)->text(QAccessible::Name),
                 QStringLiteral("Holiday 2024 Spain"));
        // The skipped row stands out as on the Preview page.
        QVERIFY(
            Grid()->model()->index(0, TPreviewColumns::Name).data(Qt::BackgroundRole).isValid());
        QVERIFY(
            !Grid()->model()->index(1, TPreviewColumns::Name).data(Qt::BackgroundRole).isValid());
    }

    void sortsInNaturalOrder_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("names");  // the Name column, top to bottom
        // Numbers by value, letters ignoring case: byte order would put "c-10" before "b-1"'s
        // new name "1-b"... and "B-3" before "a-2".
        QTest::newRow("by name") << int(TPreviewColumns::Name) << false
                                 << QStringList{"a-2", "b-1", "B-3", "c-10"};
        QTest::newRow("by name, descending")
            << int(TPreviewColumns::Name) << true << QStringList{"c-10", "B-3", "b-1", "a-2"};
        QTest::newRow("by new name")
            << int(TPreviewColumns::NewName) << false << QStringList{"b-1", "a-2", "B-3", "c-10"};
        QTest::newRow("by new name, descending")
            << int(TPreviewColumns::NewName) << true << QStringList{"c-10", "B-3", "a-2", "b-1"};
        // One outcome, one folder: then by name.
        QTest::newRow("by outcome")
            << int(TPreviewColumns::Outcome) << false << QStringList{"a-2", "b-1", "B-3", "c-10"};
        QTest::newRow("by folder")
            << int(TPreviewColumns::Folder) << false << QStringList{"a-2", "b-1", "B-3", "c-10"};
    }
    void sortsInNaturalOrder() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, names);
        TempTree files{"c-10", "a-2", "B-3", "b-1"};
        ChooseFolder(files.Folder());
        TypePatterns("*-*", "{$2}-{$1}");
        WaitForPreview();
        OpenWindow();
        Grid()->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(Column(TPreviewColumns::Name), names);
    }

    // Folders by natural order too, ignoring case.
    void foldersInNaturalOrder() {
        TempTree files{"d10/x-1", "d9/x-1", "D8/x-1", "x-2"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        TypePatterns("x-*", "y-{$1}");
        WaitForPreview();
        OpenWindow();
        Grid()->sortByColumn(TPreviewColumns::Folder, Qt::AscendingOrder);
        QCOMPARE(Column(TPreviewColumns::Folder), (QStringList{"", "D8", "d9", "d10"}));
        Grid()->sortByColumn(TPreviewColumns::Folder, Qt::DescendingOrder);
        QCOMPARE(Column(TPreviewColumns::Folder), (QStringList{"d10", "d9", "D8", ""}));
    }

    void onlyTheRowsThatWentWrong() {
        TempTree files{"a.txt", "a.ini", "b.txt", "c.txt", "c.ini"};
        ChooseFolder(files.Folder());
        TypePatterns("*.txt", "{$1}.ini");
        WaitForPreview();
        OpenWindow();
        QCOMPARE(Grid()->model()->rowCount(), 3);
        Window()->findChild<QCheckBox*>(QStringLiteral("ProblemsOnly_Chk"))->setChecked(true);
        Grid()->sortByColumn(TPreviewColumns::Name, Qt::AscendingOrder);
        QCOMPARE(Column(TPreviewColumns::Name), (QStringList{"a.txt", "c.txt"}));
        Window()->findChild<QCheckBox*>(QStringLiteral("ProblemsOnly_Chk"))->setChecked(false);
        QCOMPARE(Grid()->model()->rowCount(), 3);
    }

    void changedPart_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QPoint>("inOld");
        QTest::addColumn<QPoint>("inNew");
        QTest::newRow("extension") << "a.txt"
                                   << "a.md" << QPoint(2, 3) << QPoint(2, 2);
        QTest::newRow("prefix") << "IMG_1.jpg"
                                << "Foto_1.jpg" << QPoint(0, 3) << QPoint(0, 4);
        QTest::newRow("middle") << "a-b-c"
                                << "a-x-c" << QPoint(2, 1) << QPoint(2, 1);
        QTest::newRow("inserted") << "ab"
                                  << "aXb" << QPoint(1, 0) << QPoint(1, 1);
        // A repeated letter at the seam is counted once.
        QTest::newRow("overlap") << "aa"
                                 << "aaa" << QPoint(2, 0) << QPoint(2, 1);
        QTest::newRow("all") << "abc"
                             << "xyz" << QPoint(0, 3) << QPoint(0, 3);
    }
    void changedPart() {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QPoint, inOld);
        QFETCH(QPoint, inNew);
        QCOMPARE(TPreviewColumns::ChangedPart(oldName, newName, false), inOld);
        QCOMPARE(TPreviewColumns::ChangedPart(oldName, newName, true), inNew);
    }

    // The cells of the names know their changed part; an unchanged name has none.
    void namesCarryTheirChangedPart() {
        TempTree files{"IMG_1.jpg", "keep.jpg"};
        ChooseFolder(files.Folder());
        TypePatterns("*.jpg", "{$1}.jpg");
        Control<QLineEdit>("SearchPattern_Edt")->setText("IMG_*.jpg");
        Control<QLineEdit>("NewText_Edt")->setText("Foto_{$1}.jpg");
        WaitForPreview();
        OpenWindow();
        QAbstractItemModel* m = Grid()->model();
        QCOMPARE(m->index(0, TPreviewColumns::NewName).data(TPreviewColumns::ChangedRole).toPoint(),
                 QPoint(0, 4));
        QCOMPARE(m->index(0, TPreviewColumns::Name).data(TPreviewColumns::ChangedRole).toPoint(),
                 QPoint(0, 3));
        QVERIFY(
            !m->index(0, TPreviewColumns::Outcome).data(TPreviewColumns::ChangedRole).isValid());
    }

    // A pattern the extended mode cannot use: its error in place of the table, in the window
    // and on the Preview page; a good pattern brings the table back.
    void patternErrorInPlaceOfTheTable() {
        TempTree files{"a.txt"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        TypePatterns("*", "x{nope}");
        WaitForPreview();
        OpenWindow();
        const QString error = QStringLiteral("New pattern: {nope} is no token");
        auto* stack = Window()->findChild<QStackedWidget*>();
        auto* problem = Window()->findChild<QLabel*>(QStringLiteral("PreviewWindowProblem_Lab"));
        QCOMPARE(stack->currentWidget(), problem);
        QVERIFY2(problem->text().startsWith(error), qPrintable(problem->text()));
        Control<QTabWidget>("PC")->setCurrentWidget(Control<QWidget>("Preview_TS"));
        QVERIFY(Control<QLabel>("PreviewProblem_Lab")->isVisible());
        QVERIFY(!Control<QTableView>("Preview_Grid")->isVisible());
        QVERIFY(Control<QLabel>("PreviewProblem_Lab")->text().startsWith(error));

        TypePatterns("*.txt", "{$1}.md");
        WaitForPreview();
        QCOMPARE(stack->currentWidget(), Grid());
        QVERIFY(!Control<QLabel>("PreviewProblem_Lab")->isVisible());
        QVERIFY(Control<QTableView>("Preview_Grid")->isVisible());
    }

    // A double-click (or Enter) shows the row whole.
    void aRowShownWhole() {
        TempTree files{"Holiday 2024 Spain/IMG_0001.JPG", "Holiday 2024 Spain/0001.jpg"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        TypePatterns("IMG_*.JPG", "{$1}.jpg");
        WaitForPreview();
        OpenWindow();
        const QModelIndex first = Grid()->model()->index(0, TPreviewColumns::Outcome);
        const QPoint at = Grid()->visualRect(first).center();
        // A double-click as the window system sends it: press, release, double-click, release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, at, Grid()->viewport()->mapToGlobal(at), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Grid()->viewport(), &e);
        }
        QTRY_COMPARE(texts.size(), 1);
        QCOMPARE(texts[0], QStringLiteral("Folder: Holiday 2024 Spain\nName: IMG_0001.JPG\n"
                                          "New name: 0001.jpg\nOutcome: skipped\n"
                                          "Reason: an entry with the new name already exists"));
        // Enter on the chosen row, too.
        Grid()->setFocus();
        QTest::keyClick(Grid(), Qt::Key_Return);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], texts[0]);
    }

    // A run shows in the window; closing the main window closes it.
    void followsTheMainWindow() {
        TempTree files{"a.txt", "b.txt"};
        ChooseFolder(files.Folder());
        TypePatterns("*.txt", "{$1}.md");
        WaitForPreview();
        TPreviewWindow* w = OpenWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(Column(TPreviewColumns::Outcome),
                 (QStringList{"will be renamed", "will be renamed"}));
        Execute();
        QCOMPARE(Column(TPreviewColumns::Outcome), (QStringList{"renamed", "renamed"}));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("PreviewWindowSummary_Lab"))->text(),
                 QStringLiteral("Last run: 2 renamed"));
        QPointer<TPreviewWindow> closed = w;
        form->close();
        QTRY_VERIFY(closed == nullptr);
    }
};

QTEST_MAIN(PreviewWindowTest)
#include "PreviewWindowTest.moc"
