/*
 * Presents the list to assistive tools as one read-only text, in which a position is an offset in
 * UTF-16 units with one "\n" between two lines. StartOf and LineOf translate between such offsets
 * and line indexes, and the selection, cursor and geometry methods are built on them. Both add up
 * line lengths from the first line on, so their cost grows with the line's index. No text or
 * selection is stored here: each answer is read from the memo when asked for.
 */
#include "LinesMemoAccessible.h"

#include <QAccessible>
#include <algorithm>

#include "LinesMemo.h"

namespace tavrix {

namespace {

QAccessibleInterface* Factory(const QString& ClassName, QObject* Object) {
    // Qt passes the class name from the meta object, namespace included, so renaming the class or
    // its namespace means changing this string. Null leaves the object to other factories.
    if (ClassName == QLatin1String("tavrix::TLinesMemo") && Object != nullptr &&
        Object->isWidgetType())
        return new TLinesMemoAccessible(static_cast<TLinesMemo*>(Object));
    return nullptr;
}

// The UTF-16 units of the character at Column: two for a surrogate pair, else one.
int CharacterLength(const QString& Text, int Column) {
    // Half a pair on its own, or a high half at the end of the text, counts as one unit, so a walk
    // by this length still moves on.
    return Column + 1 < Text.size() && Text.at(Column).isHighSurrogate() &&
                   Text.at(Column + 1).isLowSurrogate()
               ? 2
               : 1;
}

}  // namespace

void InstallLinesMemoAccessible() {
    // A static local is initialised once, so further calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

TLinesMemoAccessible::TLinesMemoAccessible(TLinesMemo* Memo)
    : QAccessibleWidget(Memo, QAccessible::EditableText) {}

TLinesMemo* TLinesMemoAccessible::Memo() const {
    return static_cast<TLinesMemo*>(widget());
}

void* TLinesMemoAccessible::interface_cast(QAccessible::InterfaceType Type) {
    // The cast matters: the text interface is a second base with an address of its own, which a
    // void pointer made from plain "this" would miss.
    if (Type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(Type);
}

QAccessible::State TLinesMemoAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    // The role is that of an editable text; this flag says that it cannot be changed.
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

QString TLinesMemoAccessible::text(QAccessible::Text Kind) const {
    if (Kind == QAccessible::Value) return Memo()->toPlainText();
    return QAccessibleWidget::text(Kind);
}

// Lines of 3, 0 and 5 characters start at 0, 4 and 5.
int TLinesMemoAccessible::StartOf(int Line) const {
    int start = 0;
    for (int i = 0; i < Line; ++i) start += Memo()->LineSize(i) + 1;
    return start;
}

int TLinesMemoAccessible::LineOf(int Offset, int* LineStart) const {
    const TLinesMemo* memo = Memo();
    int start = 0;
    for (int i = 0; i < memo->LineCount(); ++i) {
        const int end = start + memo->LineSize(i);
        if (Offset <= end || i + 1 == memo->LineCount()) {
            if (LineStart != nullptr) *LineStart = start;
            return i;
        }
        start = end + 1;
    }
    if (LineStart != nullptr) *LineStart = 0;
    return -1;
}

// There is at most one selection, index 0; another index gives an empty range. The end excludes
// the last line's "\n": of lines with 3, 0 and 5 characters, the last two selected give 4 to 10.
void TLinesMemoAccessible::selection(int SelectionIndex, int* StartOffset, int* EndOffset) const {
    *StartOffset = *EndOffset = 0;
    const int first = Memo()->SelectionFirst();
    if (SelectionIndex != 0 || first < 0) return;
    const int last = Memo()->SelectionLast();
    *StartOffset = StartOf(first);
    *EndOffset = StartOf(last) + Memo()->LineSize(last);
}

int TLinesMemoAccessible::selectionCount() const {
    return Memo()->SelectionFirst() < 0 ? 0 : 1;
}

// Replaces the selection, as the list holds a single range.
void TLinesMemoAccessible::addSelection(int StartOffset, int EndOffset) {
    setSelection(0, StartOffset, EndOffset);
}

void TLinesMemoAccessible::removeSelection(int) {
    Memo()->SelectLines(-1, -1);
}

// The list selects whole lines: those that the offsets touch.
void TLinesMemoAccessible::setSelection(int, int StartOffset, int EndOffset) {
    Memo()->SelectLines(LineOf(StartOffset, nullptr),
                        LineOf(std::max(StartOffset, EndOffset - 1), nullptr));
}

int TLinesMemoAccessible::cursorPosition() const {
    const int first = Memo()->SelectionFirst();
    return first < 0 ? 0 : StartOf(first);
}

// The list has no caret, so its selection stands in for one: the line at Position is selected, and
// cursorPosition then gives that line's start, not Position itself.
void TLinesMemoAccessible::setCursorPosition(int Position) {
    const int line = LineOf(Position, nullptr);
    Memo()->SelectLines(line, line);
    if (line >= 0) Memo()->ShowLine(line);
}

// Joins all lines for each call, however short the range; a reversed range gives an empty text.
QString TLinesMemoAccessible::text(int StartOffset, int EndOffset) const {
    return Memo()->toPlainText().mid(StartOffset, std::max(0, EndOffset - StartOffset));
}

int TLinesMemoAccessible::characterCount() const {
    return Memo()->CharacterCount();
}

QRect TLinesMemoAccessible::characterRect(int Offset) const {
    int start = 0;
    const int line = LineOf(Offset, &start);
    if (line < 0) return {};
    const QFontMetrics metrics = Memo()->fontMetrics();
    const QString text = Memo()->Line(line);
    const QRect row = Memo()->LineRect(line);
    int column = std::clamp(Offset - start, 0, static_cast<int>(text.size()));
    // The second half of a surrogate pair is inside its character: the box is the character's.
    if (column > 0 && column < text.size() && text.at(column).isLowSurrogate() &&
        text.at(column - 1).isHighSurrogate())
        --column;
    const int x = row.x() + metrics.horizontalAdvance(text.left(column));
    // At the end of a line there is no character to measure, so the box is one pixel wide, like a
    // caret.
    const int w = column < text.size()
                      ? metrics.horizontalAdvance(text.mid(column, CharacterLength(text, column)))
                      : 1;
    const QPoint origin = Memo()->viewport()->mapToGlobal(QPoint(x, row.y()));
    return QRect(origin, QSize(w, row.height()));
}

int TLinesMemoAccessible::offsetAtPoint(const QPoint& Point) const {
    const QPoint local = Memo()->viewport()->mapFromGlobal(Point);
    const int line = Memo()->LineAtPoint(local);
    if (line < 0) return -1;
    const QString text = Memo()->Line(line);
    const QFontMetrics metrics = Memo()->fontMetrics();
    // Relative to where the text starts, which LineRect shifts by the horizontal scrolling.
    const int x = local.x() - Memo()->LineRect(line).x();
    // Character by character: half a surrogate pair measures as a box of its own, which would
    // put every point after a letter beyond the first plane on that letter.
    int column = 0;
    while (column < text.size()) {
        const int next = column + CharacterLength(text, column);
        // Stops at the character whose right edge lies beyond x: with letters 7 pixels wide, an x
        // of 10 gives column 1. Left of the text gives 0, right of it the line's end.
        if (metrics.horizontalAdvance(text.left(next)) > x) break;
        column = next;
    }
    return StartOf(line) + column;
}

// Only the line of the start index is brought into view, and only vertically.
void TLinesMemoAccessible::scrollToSubstring(int StartIndex, int) {
    const int line = LineOf(StartIndex, nullptr);
    if (line >= 0) Memo()->ShowLine(line);
}

QString TLinesMemoAccessible::attributes(int Offset, int* StartOffset, int* EndOffset) const {
    *StartOffset = *EndOffset = Offset;
    return {};
}

}  // namespace tavrix
