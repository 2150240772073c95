// The result list: read-only lines of text with both scroll bars, made for runs of 100,000
// entries. Appending a line costs a copy of it; painting costs only the lines in view (a text
// document would build a block, its layout and its undo step for every line). Whole lines can be
// selected with the mouse (click, Shift+click, drag) or Ctrl+A, and copied with Ctrl+C or the
// context menu.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <deque>

namespace tavrix {

class TLinesMemo : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit TLinesMemo(QWidget* Parent);

    // Adds Text at the end, a line for every "\n"-separated part.
    void appendPlainText(const QString& Text);
    void AppendLines(const QStringList& Lines);
    void clear();

    int LineCount() const { return static_cast<int>(lines_.size()); }
    const QString& Line(int Index) const { return lines_[static_cast<size_t>(Index)]; }
    // Every line, joined by "\n".
    QString toPlainText() const;

    // The selected lines, joined by "\n"; empty when none is selected.
    QString SelectedText() const;
    void SelectAll();
    // Puts the selected lines on the clipboard.
    void Copy() const;

    // The height of a line, in pixels.
    int LineHeight() const;

    // The selected lines, first and last (both -1 when none); selects the lines First to Last.
    int SelectionFirst() const { return anchor_ < 0 ? -1 : std::min(anchor_, current_); }
    int SelectionLast() const { return anchor_ < 0 ? -1 : std::max(anchor_, current_); }
    void SelectLines(int First, int Last);
    // Scrolls so that Line is in view; the rectangle of Line in the viewport.
    void ShowLine(int Line);
    QRect LineRect(int Line) const;
    // The line at a point of the viewport, or -1.
    int LineAtPoint(const QPoint& Point) const { return LineAt(Point.y()); }
    // The number of characters of all lines with one "\n" between two (the accessible text).
    int CharacterCount() const { return static_cast<int>(characters_); }

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void changeEvent(QEvent* Event) override;

  private:
    void UpdateScrollBars();
    // Widens the text area to Line's width, when it is wider.
    void Measure(const QString& Line);
    // The line at a height in the viewport, limited to the lines there are; -1 when none.
    int LineAt(int Y) const;
    int VisibleLines() const;

    std::deque<QString> lines_;  // grows without moving what it holds
    qsizetype characters_ = 0;   // of the lines, and the "\n" between them
    int widest_ = 0;             // the widest line measured, in pixels
    qsizetype longest_ = 0;      // the most characters of a measured line
    int anchor_ = -1;            // the selection: the lines from anchor_ to current_
    int current_ = -1;
};

}  // namespace tavrix
