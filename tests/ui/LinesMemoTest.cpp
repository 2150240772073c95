// The result list: every line kept as given, scroll bars that reach every line and the widest
// one, whole-line selection and copying.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "ui/LinesMemo.h"

using namespace tavrix;

namespace {

QStringList Lines(const TLinesMemo& memo) {
    QStringList lines;
    for (int i = 0; i < memo.LineCount(); ++i) lines << memo.Line(i);
    return lines;
}

// The point in the viewport of the middle of a line that is in view.
QPoint At(const TLinesMemo& memo, int line) {
    const int row = line - memo.verticalScrollBar()->value();
    return {10, row * memo.LineHeight() + memo.LineHeight() / 2};
}

}  // namespace

class LinesMemoTest : public QObject {
    Q_OBJECT

  private slots:
    void keepsEveryLine_data() {
        QTest::addColumn<QStringList>("appended");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one") << QStringList{"a"} << QStringList{"a"};
        QTest::newRow("parts of one text") << QStringList{"a\nb"} << QStringList{"a", "b"};
        QTest::newRow("texts one after another")
            << QStringList{"a\nb", "c"} << QStringList{"a", "b", "c"};
        QTest::newRow("empty lines stay")
            << QStringList{"", "a\n\nb"} << QStringList{"", "a", "", "b"};
    }
    void keepsEveryLine() {
        QFETCH(QStringList, appended);
        QFETCH(QStringList, lines);
        TLinesMemo memo(nullptr);
        for (const QString& text : appended) memo.appendPlainText(text);
        QCOMPARE(Lines(memo), lines);
        QCOMPARE(memo.toPlainText(), lines.join('\n'));
        memo.clear();
        QCOMPARE(memo.LineCount(), 0);
        QCOMPARE(memo.toPlainText(), QString());
    }

    void scrollBarsReachEveryLineAndTheWidest() {
        TLinesMemo memo(nullptr);
        memo.resize(200, 10 * memo.LineHeight() + memo.horizontalScrollBar()->sizeHint().height());
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        QStringList lines;
        for (int i = 0; i < 1000; ++i) lines << QString(30, 'l') + QString::number(i);
        // Fewer characters than the others, but far wider: found only once it is in view.
        lines[500] = QString(25, QChar(0x2588));  // full blocks
        memo.AppendLines(lines);
        QScrollBar* v = memo.verticalScrollBar();
        const int visible = memo.viewport()->height() / memo.LineHeight();
        QCOMPARE(v->maximum(), 1000 - visible);
        const int narrow = memo.horizontalScrollBar()->maximum();
        v->setValue(495);
        memo.viewport()->grab();  // painted with line 500 in view
        const int wide = memo.fontMetrics().horizontalAdvance(lines[500]);
        QVERIFY2(memo.horizontalScrollBar()->maximum() >= wide - memo.viewport()->width(),
                 qPrintable(QStringLiteral("%1 < %2 - %3")
                                .arg(memo.horizontalScrollBar()->maximum())
                                .arg(wide)
                                .arg(memo.viewport()->width())));
        QVERIFY(memo.horizontalScrollBar()->maximum() > narrow);
        // End shows the last line; the newest line stays reachable.
        QTest::keyClick(&memo, Qt::Key_End);
        QCOMPARE(v->value() + visible, 1000);
    }

    void selectsAndCopiesWholeLines() {
        TLinesMemo memo(nullptr);
        memo.resize(300, 200);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.AppendLines({"zero", "one", "two", "three", "four"});
        QCOMPARE(memo.SelectedText(), QString());
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, At(memo, 3));
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(memo, 1));
        QCOMPARE(memo.SelectedText(), QStringLiteral("one\ntwo\nthree"));
        QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\ntwo\nthree"));
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, At(memo, 4));
        QCOMPARE(memo.SelectedText(), QStringLiteral("four"));
        QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(memo.SelectedText(), QStringLiteral("zero\none\ntwo\nthree\nfour"));
        // A click below the last line selects the last line, not a line that is not there.
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, {10, 190});
        QCOMPARE(memo.SelectedText(), QStringLiteral("four"));
        memo.clear();
        QCOMPARE(memo.SelectedText(), QString());
    }
};

QTEST_MAIN(LinesMemoTest)
#include "LinesMemoTest.moc"
