// The window by keyboard and by screen reader: where the keyboard goes after a folder is typed,
// the keyboard letters of every page, the combo boxes' names.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include "WindowFixture.h"
#include "support/TempTree.h"

using namespace tavrix;
using test::Q;
using test::TempTree;

class AccessTest : public QObject, public test::TWindowFixture {
    Q_OBJECT

    void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), K, Modifiers);
    }

  private slots:
    void init() { Open(); }
    void cleanup() { Close(); }

    // Ctrl+L, a path and Enter: the keyboard is at the old pattern, on the page "File", wherever
    // it was before; Cancel leaves it where it was.
    void typedFolderLeadsToTheOldPattern_data() {
        QTest::addColumn<QString>("from");  // the control with the focus before
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("to");
        QTest::newRow("from Execute") << "Execute_Btn" << 0 << false << "SearchPattern_Edt";
        QTest::newRow("from the mask") << "Mask_Edt" << 0 << false << "SearchPattern_Edt";
        QTest::newRow("from the Preview page")
            << "Preview_Grid" << 2 << false << "SearchPattern_Edt";
        QTest::newRow("Cancel") << "Execute_Btn" << 0 << true << "Execute_Btn";
    }
    void typedFolderLeadsToTheOldPattern() {
        QFETCH(QString, from);
        QFETCH(int, page);
        QFETCH(bool, cancel);
        QFETCH(QString, to);
        TempTree tree{"a.txt"};
        QApplication::setActiveWindow(form.get());
        QTRY_VERIFY(form->isActiveWindow());
        Control<QTabWidget>("PC")->setCurrentIndex(page);
        Control<QWidget>(from.toLatin1().constData())->setFocus();
        QTRY_COMPARE(Focused(), from);
        SetInputBox([&](QWidget*, const QString&, const QString&, const QString&) {
            return cancel ? std::nullopt : std::optional<QString>(Q(tree.Folder()));
        });
        Key(Qt::Key_L, Qt::ControlModifier);
        SetInputBox(nullptr);
        QCOMPARE(Focused(), to);
        QCOMPARE(Control<QTabWidget>("PC")->currentIndex(), cancel ? page : 0);
        if (!cancel) {
            Key(Qt::Key_Return);  // a stray Enter
            WaitIdle();
            QVERIFY(texts.isEmpty());
            QCOMPARE(tree.List(), std::vector<std::string>{"a.txt"});
        }
    }

    // Every caption and button shows its whole text.
    void everyTextFits() {
        const QStringList cut = test::CutTexts(form.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    // No two controls of the window share a keyboard letter, whatever page they are on.
    void everyAccessKeyIsTheWindowsOwn() {
        const QStringList shared = test::SharedAccessKeys(form.get());
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join("; ")));
        QCOMPARE(Control<QCheckBox>("Extended_Chk")->text().section('&', 1).left(1),
                 QStringLiteral("x"));
    }

    // A screen reader names a combo box by its caption and reads the chosen item as its value.
    void comboBoxesAreNamedByTheirCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("drive") << "DriveComboBox"
                               << "Drive";
        QTest::newRow("order") << "Sort_Cmb"
                               << "Number in each folder by";
    }
    void comboBoxesAreNamedByTheirCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        auto* combo = Control<QComboBox>(name.toLatin1().constData());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo);
        QVERIFY(a != nullptr);
        QCOMPARE(a->role(), QAccessible::ComboBox);
        QCOMPARE(a->text(QAccessible::Name), caption);
        QVERIFY(!combo->currentText().isEmpty());
        QCOMPARE(a->text(QAccessible::Value), combo->currentText());
        // Its list is still there to pick from.
        QCOMPARE(a->childCount(), 1);
        QCOMPARE(a->child(0)->object(), combo->view());
        QCOMPARE(a->indexOfChild(a->child(0)), 0);
        QVERIFY(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
    }
};

QTEST_MAIN(AccessTest)
#include "AccessTest.moc"
