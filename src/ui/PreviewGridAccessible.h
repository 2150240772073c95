// What a screen reader sees of the Preview page's table: a table of cells under its column
// headers, as Qt shows any table, where each "New name" cell that can be typed in is also
// editable text. Its text is the name as the cell's editor shows it; setting it (over AT-SPI:
// SetTextContents, InsertText, DeleteText) types the name, as Enter in the cell does, and an
// emptied text gives the pattern's name back. Qt's own cells offer no text to set, so that a
// screen reader user could only type into the table blind.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace tavrix {

class TPreviewGrid;

// Makes the interface of every TPreviewGrid; installed once, by the window.
void InstallPreviewGridAccessible();

class TPreviewGridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit TPreviewGridAccessible(TPreviewGrid* Grid);
    ~TPreviewGridAccessible() override;

    void* interface_cast(QAccessible::InterfaceType Type) override;
    int childCount() const override;
    QAccessibleInterface* child(int Index) const override;
    int indexOfChild(const QAccessibleInterface* Child) const override;
    QAccessibleInterface* childAt(int X, int Y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int Row, int Column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int Column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int Row) const override;
    bool selectRow(int Row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int Row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* Event) override;

    TPreviewGrid* Grid() const;

  private:
    // The interface of a cell (Row -1: a column's header), made once and kept until the rows
    // change.
    QAccessibleInterface* Cell(int Row, int Column) const;
    void Forget();

    mutable QHash<qint64, QAccessible::Id> cells_;
};

}  // namespace tavrix
