// The result list: every line kept as given, scroll bars that reach every line and the widest
// one, whole-line selection and copying.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "ui/LinesMemo.h"
#include "ui/LinesMemoAccessible.h"

#include <QAccessible>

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

    // A screen reader walks the list by offsets into its text, one "\n" between two lines. The
    // offset at the end of a line (the "\n" after it, or the very end) belongs to that line:
    // the line read there, the caret's line and the character's box are that line's, never the
    // next one's. Every offset of lines of one and of several UTF-16 units, an empty line, and
    // a last line with nothing after it.
    void screenReaderOffsetsStayOnTheirLine_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two lines") << QStringList{"abc", "de"};
        QTest::newRow("one line") << QStringList{"only"};
        QTest::newRow("letters of several units")
            << QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("\U0001F4F7.jpg"), "x"};
        QTest::newRow("an empty line between") << QStringList{"a", "", "bb"};
        QTest::newRow("lines of one character") << QStringList{"a", "b", "c"};
    }
    void screenReaderOffsetsStayOnTheirLine() {
        QFETCH(QStringList, lines);
        InstallLinesMemoAccessible();
        TLinesMemo memo(nullptr);
        memo.resize(400, 10 * memo.LineHeight());
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.AppendLines(lines);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&memo);
        QVERIFY(list != nullptr);
        QAccessibleTextInterface* text = list->textInterface();
        QVERIFY(text != nullptr);
        const QString all = lines.join(QLatin1Char('\n'));
        QCOMPARE(text->characterCount(), static_cast<int>(all.size()));
        QCOMPARE(text->text(0, text->characterCount()), all);
        int lineStart = 0;
        for (int line = 0; line < lines.size(); ++line) {
            const int lineEnd = lineStart + static_cast<int>(lines[line].size());
            int previous = 0;
            for (int offset = lineStart; offset <= lineEnd; ++offset) {
                const QString where = QStringLiteral("offset %1 of line %2").arg(offset).arg(line);
                int start = -1, end = -1;
                const QString read =
                    text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
                QVERIFY2(read == lines[line] || read == lines[line] + QLatin1Char('\n'),
                         qPrintable(where + ": read " + read));
                QVERIFY2(start == lineStart,
                         qPrintable(where + QStringLiteral(": starts at %1").arg(start)));
                text->setCursorPosition(offset);
                QVERIFY2(memo.SelectionFirst() == line && memo.SelectionLast() == line,
                         qPrintable(where + QStringLiteral(": the caret is on line %1")
                                                .arg(memo.SelectionFirst())));
                QCOMPARE(text->cursorPosition(), lineStart);
                const QRect box = text->characterRect(offset);
                const QRect row(memo.viewport()->mapToGlobal(memo.LineRect(line).topLeft()),
                                memo.LineRect(line).size());
                QVERIFY2(!box.isEmpty() && box.top() == row.top() && box.bottom() == row.bottom(),
                         qPrintable(where + ": a box on another line"));
                // Left to right from the line's start; a character's box points back at it.
                // (The second half of a surrogate pair is no place of its own.)
                if (offset < lineEnd && all.at(offset).isLowSurrogate()) continue;
                QVERIFY2(offset == lineStart ? box.left() == row.left() : box.left() > previous,
                         qPrintable(where + QStringLiteral(": a box at x %1").arg(box.left())));
                previous = box.left();
                if (offset < lineEnd)
                    for (const QPoint at : {box.center(), QPoint(box.left(), box.center().y())})
                        QVERIFY2(text->offsetAtPoint(at) == offset,
                                 qPrintable(where + QStringLiteral(": x %1 of its box points at %2")
                                                        .arg(at.x())
                                                        .arg(text->offsetAtPoint(at))));
            }
            lineStart = lineEnd + 1;
        }
        // A selection that ends at a line's end selects that line only, not the next one.
        text->setSelection(0, 0, static_cast<int>(lines[0].size()));
        QCOMPARE(memo.SelectedText(), lines[0]);
        if (lines.size() > 1) {
            text->setSelection(0, 0, static_cast<int>(lines[0].size()) + 1);
            QCOMPARE(memo.SelectedText(), lines[0]);
        }
    }
};

QTEST_MAIN(LinesMemoTest)
#include "LinesMemoTest.moc"
