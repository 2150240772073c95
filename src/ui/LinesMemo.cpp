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
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);  // the vertical bar counts lines
    horizontalScrollBar()->setSingleStep(20);
    UpdateScrollBars();
}

int TLinesMemo::LineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int TLinesMemo::VisibleLines() const {
    return std::max(1, viewport()->height() / LineHeight());
}

void TLinesMemo::Measure(const QString& Line) {
    const int width = fontMetrics().horizontalAdvance(Line) + 2 * kMargin;
    if (width > widest_) widest_ = width;
    longest_ = std::max(longest_, Line.size());
}

void TLinesMemo::appendPlainText(const QString& Text) {
    AppendLines(Text.split(QLatin1Char('\n')));
}

void TLinesMemo::AppendLines(const QStringList& Lines) {
    const qsizetype at = characters_;
    for (const QString& line : Lines) {
        characters_ += line.size() + (lines_.empty() ? 0 : 1);
        // Measuring every line would cost more than keeping it: the one with more characters
        // than any before is measured; the lines in view are measured as they are painted.
        if (line.size() > longest_) Measure(line);
        lines_.push_back(line);
    }
    UpdateScrollBars();
    viewport()->update();  // painted with the next event loop turn, the lines in view only
    if (QAccessible::isActive() && !Lines.isEmpty()) {
        QAccessibleTextInsertEvent event(
            this, static_cast<int>(at),
            (at > 0 ? QStringLiteral("\n") : QString()) + Lines.join(QLatin1Char('\n')));
        QAccessible::updateAccessibility(&event);
    }
}

void TLinesMemo::clear() {
    FreeAside(lines_);
    characters_ = 0;
    widest_ = 0;
    longest_ = 0;
    anchor_ = current_ = -1;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString TLinesMemo::toPlainText() const {
    QStringList all;
    all.reserve(LineCount());
    for (const QString& line : lines_) all.append(line);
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
        painter.drawText(x, top + metrics.ascent(), Line(i));
        Measure(Line(i));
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
        widest_ = 0;
        longest_ = 0;
        for (const QString& line : lines_)
            if (line.size() > longest_) Measure(line);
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
    current_ = LineAt(std::min(y, viewport()->height() - 1));
    viewport()->update();
}

void TLinesMemo::mouseReleaseEvent(QMouseEvent* Event) {
    Event->setAccepted(Event->button() == Qt::LeftButton);
}

void TLinesMemo::keyPressEvent(QKeyEvent* Event) {
    if (Event == QKeySequence::Copy) {
        Copy();
    } else if (Event == QKeySequence::SelectAll) {
        SelectAll();
    } else if (Event->key() == Qt::Key_Home && !(Event->modifiers() & ~Qt::KeypadModifier)) {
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
    const int top = (Line - verticalScrollBar()->value()) * LineHeight();
    return QRect(kMargin - horizontalScrollBar()->value(), top, widest_, LineHeight());
}

}  // namespace tavrix
