/*
 * Keeps appended lines as UTF-8 in a byte store, with a deque of where each one lies, and makes a
 * QString of a line only when it is needed. Both forms of AppendLines pass each line to Keep and
 * finish with AfterAppend, which sets the scroll bars, asks for a repaint and tells a screen
 * reader. The vertical bar's value is the index of the top line, and painting, hit testing and
 * ShowLine work from it; the horizontal bar counts pixels. The selection is a pair of line
 * indexes, anchor_ and current_, in either order, or -1 when there is none.
 */
#include "LinesMemo.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "Tr.h"
#include "Worker.h"

namespace tavrix {

namespace {

constexpr int kMargin = 4;  // pixels left of the text and right of the widest line

}  // namespace

TLinesMemo::TLinesMemo(QWidget* Parent) : QAbstractScrollArea(Parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Bars that are always shown keep the viewport's size when their ranges change, so
    // UpdateScrollBars does not set off another resize.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Window);
    // paintEvent fills only the selected rows; the others rely on the viewport being filled with
    // its background first.
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);  // the vertical bar counts lines
    horizontalScrollBar()->setSingleStep(20);
    UpdateScrollBars();
}

// At least 1, because VisibleLines, LineAt and paintEvent divide by it.
int TLinesMemo::LineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

// Whole lines only, and at least 1, so that a page step still moves in a viewport lower than one
// line.
int TLinesMemo::VisibleLines() const {
    return std::max(1, viewport()->height() / LineHeight());
}

void TLinesMemo::Measure(const QString& Line) {
    const int width = fontMetrics().horizontalAdvance(Line) + 2 * kMargin;
    if (width > widest_) widest_ = width;
    // Kept apart from widest_: a line of many narrow letters can be narrower than a short one of
    // wide letters, so the character count only decides which lines Keep and changeEvent measure.
    longest_ = std::max(longest_, Line.size());
}

qsizetype Utf16Size(std::string_view Utf8) {
    // A code unit for every byte that starts a character, two for one beyond the first plane.
    qsizetype units = 0;
    for (const char c : Utf8) {
        const auto b = static_cast<unsigned char>(c);
        // A two-byte letter (C3 A9) counts 1 + 0; a four-byte character (F0 9F 98 80) counts 2 + 0
        // + 0 + 0, the size of its surrogate pair.
        units += static_cast<qsizetype>((b & 0xC0) != 0x80) + static_cast<qsizetype>(b >= 0xF0);
    }
    return units;
}

QString TLinesMemo::Line(int Index) const {
    const std::string_view bytes = LineBytes(Index);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void TLinesMemo::Keep(std::string_view Utf8, qsizetype Chars) {
    // Must come before the push below, since the first line adds no "\n". After "ab" and "c" the
    // count is 2, then 2 + 1 + 1 = 4, the size of "ab\nc".
    characters_ += Chars + (lines_.empty() ? 0 : 1);
    // Measuring every line would cost more than keeping it: the one with more characters
    // than any before is measured; the lines in view are measured as they are painted.
    if (Chars > longest_)
        Measure(QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
    lines_.push_back({bytes_.Append(Utf8), static_cast<uint32_t>(Utf8.size())});
}

// Empty parts are kept: "a\n" adds two lines, and an empty text adds one empty line.
void TLinesMemo::appendPlainText(const QString& Text) {
    AppendLines(Text.split(QLatin1Char('\n')));
}

void TLinesMemo::AppendLines(const QStringList& Lines) {
    // Taken before the lines are kept: the offset at which AfterAppend reports the insertion.
    const qsizetype at = characters_;
    for (const QString& line : Lines) {
        const QByteArray bytes = line.toUtf8();
        Keep(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), line.size());
    }
    AfterAppend(at, Lines.size());
}

void TLinesMemo::AppendLines(const TLineBatch& Lines) {
    const qsizetype at = characters_;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string_view line = Lines.Line(i);
        Keep(line, Utf16Size(line));
    }
    AfterAppend(at, static_cast<qsizetype>(Lines.size()));
}

void TLinesMemo::AfterAppend(qsizetype At, qsizetype Count) {
    UpdateScrollBars();
    viewport()->update();  // painted with the next event loop turn, the lines in view only
    // The added lines are turned into strings here only while an assistive tool is active, so that
    // a long run without one does not pay for them.
    if (QAccessible::isActive() && Count > 0) {
        QStringList added;
        for (int i = LineCount() - static_cast<int>(Count); i < LineCount(); ++i) added << Line(i);
        QAccessibleTextInsertEvent event(
            this, static_cast<int>(At),
            (At > 0 ? QStringLiteral("\n") : QString()) + added.join(QLatin1Char('\n')));
        QAccessible::updateAccessibility(&event);
    }
}

void TLinesMemo::clear() {
    FreeAside(lines_);
    bytes_.clear();
    characters_ = 0;
    widest_ = 0;
    longest_ = 0;
    // SelectedText reads the lines from anchor_ to current_ without a range check, so indexes of
    // removed lines must not stay behind.
    anchor_ = current_ = -1;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString TLinesMemo::toPlainText() const {
    QStringList all;
    all.reserve(LineCount());
    for (int i = 0; i < LineCount(); ++i) all.append(Line(i));
    return all.join(QLatin1Char('\n'));
}

QString TLinesMemo::SelectedText() const {
    if (anchor_ < 0 || current_ < 0) return {};
    QStringList selected;
    for (int i = std::min(anchor_, current_); i <= std::max(anchor_, current_); ++i)
        selected.append(Line(i));
    return selected.join(QLatin1Char('\n'));
}

void TLinesMemo::SelectAll() {
    if (lines_.empty()) return;
    anchor_ = 0;
    current_ = LineCount() - 1;
    viewport()->update();
}

void TLinesMemo::Copy() const {
    const QString text = SelectedText();
    // Without a selection, or with a single empty line selected, the clipboard keeps what it held.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TLinesMemo::UpdateScrollBars() {
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(VisibleLines());
    v->setRange(0, std::max(0, LineCount() - VisibleLines()));
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, widest_ - viewport()->width()));
}

int TLinesMemo::LineAt(int Y) const {
    if (lines_.empty()) return -1;
    const int line = verticalScrollBar()->value() + std::max(0, Y) / LineHeight();
    return std::min(line, LineCount() - 1);
}

void TLinesMemo::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const int height = LineHeight();
    const int first = verticalScrollBar()->value();
    // One line more than fit whole, for the one cut off at the bottom: 100 pixels at 16 a line
    // hold 6 whole lines, and 7 are painted.
    const int last = std::min(LineCount(), first + viewport()->height() / height + 1);
    const int x = kMargin - horizontalScrollBar()->value();
    const int from = std::min(anchor_, current_);
    const int to = std::max(anchor_, current_);
    const int widest = widest_;
    for (int i = first; i < last; ++i) {
        const int top = (i - first) * height;
        const bool selected = from >= 0 && i >= from && i <= to;
        if (selected) {
            painter.fillRect(0, top, viewport()->width(), height,
                             palette().brush(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
        }
        const QString line = Line(i);
        painter.drawText(x, top + metrics.ascent(), line);
        Measure(line);
    }
    // A line in view turned out wider than any measured before: the bar grows to reach it.
    if (widest_ != widest) UpdateScrollBars();
}

void TLinesMemo::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollBars();
}

void TLinesMemo::changeEvent(QEvent* Event) {
    QAbstractScrollArea::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        // Widths in the old font no longer hold. Starting again from 0, only a line with more
        // characters than those before it is measured: of lengths 5, 3, 9 and 9, the first and the
        // third. LineSize counts from the bytes, without making a string.
        widest_ = 0;
        longest_ = 0;
        for (int i = 0; i < LineCount(); ++i)
            if (LineSize(i) > longest_) Measure(Line(i));
        UpdateScrollBars();
    }
}

void TLinesMemo::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(Event);
    const int line = LineAt(Event->position().toPoint().y());
    if (line < 0) return;
    current_ = line;
    if (anchor_ < 0 || !(Event->modifiers() & Qt::ShiftModifier)) anchor_ = line;
    viewport()->update();
}

void TLinesMemo::mouseMoveEvent(QMouseEvent* Event) {
    if (!(Event->buttons() & Qt::LeftButton) || anchor_ < 0) return;
    const int y = Event->position().toPoint().y();
    // Dragging past an edge scrolls on.
    if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (y > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Read after the scrolling above, so that the line just brought into view is selected. The
    // limit keeps a pointer far below the viewport from selecting lines that are out of view.
    current_ = LineAt(std::min(y, viewport()->height() - 1));
    viewport()->update();
}

void TLinesMemo::mouseReleaseEvent(QMouseEvent* Event) {
    Event->setAccepted(Event->button() == Qt::LeftButton);
}

void TLinesMemo::keyPressEvent(QKeyEvent* Event) {
    // Qt's comparison of a key event with a standard key: it matches the platform's shortcuts for
    // the action.
    if (Event == QKeySequence::Copy) {
        Copy();
    } else if (Event == QKeySequence::SelectAll) {
        SelectAll();
    } else if (Event->key() == Qt::Key_Home && !(Event->modifiers() & ~Qt::KeypadModifier)) {
        // The keypad's Home counts as well; with another modifier the key goes to the base class.
        verticalScrollBar()->setValue(0);
    } else if (Event->key() == Qt::Key_End && !(Event->modifiers() & ~Qt::KeypadModifier)) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        QAbstractScrollArea::keyPressEvent(Event);  // arrows and pages scroll
    }
}

void TLinesMemo::contextMenuEvent(QContextMenuEvent* Event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(Tr("&Copy"), this, &TLinesMemo::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(anchor_ >= 0);
    QAction* all = menu.addAction(Tr("Select &All"), this, &TLinesMemo::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!lines_.empty());
    menu.exec(Event->globalPos());
}

void TLinesMemo::SelectLines(int First, int Last) {
    if (lines_.empty() || First < 0) {
        anchor_ = current_ = -1;
    } else {
        // Indexes past the end are limited to the last line, so a selection that is set refers to
        // lines that exist.
        anchor_ = std::clamp(First, 0, LineCount() - 1);
        current_ = std::clamp(Last, 0, LineCount() - 1);
    }
    viewport()->update();
}

void TLinesMemo::ShowLine(int Line) {
    QScrollBar* bar = verticalScrollBar();
    if (Line < bar->value()) bar->setValue(Line);
    if (Line >= bar->value() + VisibleLines()) bar->setValue(Line - VisibleLines() + 1);
}

QRect TLinesMemo::LineRect(int Line) const {
    // Negative for a line above the view; the rectangle is not cut to the viewport.
    const int top = (Line - verticalScrollBar()->value()) * LineHeight();
    return QRect(kMargin - horizontalScrollBar()->value(), top, widest_, LineHeight());
}

}  // namespace tavrix
