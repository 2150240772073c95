// What a screen reader sees of the result list (TLinesMemo): read-only multi-line text, with a
// text interface that gives its lines, one "\n" between two, so that it can be read line by line,
// and its selection of whole lines.
#pragma once

#include <QAccessibleWidget>

namespace tavrix {

class TLinesMemo;

// Makes the accessible interfaces of TLinesMemo widgets; installed once, by the window.
void InstallLinesMemoAccessible();

class TLinesMemoAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit TLinesMemoAccessible(TLinesMemo* Memo);

    void* interface_cast(QAccessible::InterfaceType Type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text Kind) const override;

    // QAccessibleTextInterface
    void selection(int SelectionIndex, int* StartOffset, int* EndOffset) const override;
    int selectionCount() const override;
    void addSelection(int StartOffset, int EndOffset) override;
    void removeSelection(int SelectionIndex) override;
    void setSelection(int SelectionIndex, int StartOffset, int EndOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int Position) override;
    QString text(int StartOffset, int EndOffset) const override;
    int characterCount() const override;
    QRect characterRect(int Offset) const override;
    int offsetAtPoint(const QPoint& Point) const override;
    void scrollToSubstring(int StartIndex, int EndIndex) override;
    QString attributes(int Offset, int* StartOffset, int* EndOffset) const override;

  private:
    TLinesMemo* Memo() const;
    // The line that holds Offset, and where that line starts.
    int LineOf(int Offset, int* LineStart) const;
    int StartOf(int Line) const;
};

}  // namespace tavrix
