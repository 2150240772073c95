// The result list: read-only lines of text with both scroll bars, made for runs of a million
// entries. Appending a line costs a copy of its UTF-8 bytes (in a store of big blocks) and 12
// bytes of where it lies; its text is made only to paint it, copy it or read it to a screen
// reader, and painting costs only the lines in view (a text document would build a block, its
// layout and its undo step for every line). Whole lines can be
// selected with the mouse (click, Shift+click, drag) or Ctrl+A, and copied with Ctrl+C or the
// context menu.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ByteStore.h"

namespace tavrix {

// Lines to append, as valid UTF-8 one after the other: a batch made on another thread without
// making a QString for each line.
struct TLineBatch {
    std::string Bytes;
    std::vector<uint32_t> Ends;  // where each line ends in Bytes

    void Add(std::string_view A, std::string_view B = {}) {
        Bytes.append(A).append(B);
        Ends.push_back(static_cast<uint32_t>(Bytes.size()));
    }
    size_t size() const { return Ends.size(); }
    bool empty() const { return Ends.empty(); }
    std::string_view Line(size_t I) const {
        const uint32_t from = I == 0 ? 0 : Ends[I - 1];
        return std::string_view(Bytes).substr(from, Ends[I] - from);
    }
};

// The length in UTF-16 code units (QString's) of valid UTF-8.
qsizetype Utf16Size(std::string_view Utf8);

class TLinesMemo : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit TLinesMemo(QWidget* Parent);

    // Adds Text at the end, a line for every "\n"-separated part.
    void appendPlainText(const QString& Text);
    void AppendLines(const QStringList& Lines);
    void AppendLines(const TLineBatch& Lines);
    void clear();

    int LineCount() const { return static_cast<int>(lines_.size()); }
    QString Line(int Index) const;
    // The line's bytes (valid until clear) and its length in characters, as Line(Index).size().
    std::string_view LineBytes(int Index) const {
        const TLineAt& l = lines_[static_cast<size_t>(Index)];
        return bytes_.View(l.At, l.Size);
    }
    int LineSize(int Index) const { return static_cast<int>(Utf16Size(LineBytes(Index))); }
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
    // Keeps a line of Chars characters (UTF-16) given as its bytes.
    void Keep(std::string_view Utf8, qsizetype Chars);
    void AfterAppend(qsizetype At, qsizetype Count);
    // The line at a height in the viewport, limited to the lines there are; -1 when none.
    int LineAt(int Y) const;
    int VisibleLines() const;

    struct TLineAt {
        TByteStore::TAt At;
        uint32_t Size = 0;  // bytes
    };
    std::deque<TLineAt> lines_;  // grows without moving what it holds
    TByteStore bytes_;
    qsizetype characters_ = 0;  // of the lines, and the "\n" between them
    int widest_ = 0;            // the widest line measured, in pixels
    qsizetype longest_ = 0;     // the most characters of a measured line
    int anchor_ = -1;           // the selection: the lines from anchor_ to current_
    int current_ = -1;
};

}  // namespace tavrix
