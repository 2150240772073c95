/*
 * Presents the preview table to assistive technology through Qt's accessibility interfaces. Qt
 * calls Factory for a grid and gets a TPreviewGridAccessible, which makes a TCellAccessible for a
 * cell or column header when one is first asked for, registers it with QAccessible and remembers
 * its id. A cell holds only its grid, row and column and reads the model anew on each call, so
 * text typed through it goes straight to the model's setData. A model change drops the remembered
 * cells. InstallPreviewGridAccessible has to run before a grid's interface is first queried, since
 * Qt keeps the interface it made.
 */
#include "PreviewGridAccessible.h"

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <algorithm>

#include "Preview.h"
#include "PreviewGrid.h"

namespace tavrix {

namespace {

// The name compared is the one from the meta-object, namespace included, so renaming the class or
// its namespace means changing this string too. For other classes nullptr lets Qt go on to its
// other factories.
QAccessibleInterface* Factory(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("tavrix::TPreviewGrid") && Object != nullptr &&
        Object->isWidgetType())
        return new TPreviewGridAccessible(static_cast<TPreviewGrid*>(Object));
    return nullptr;
}

// One cell of the table, or (Row -1) the header of a column. A "New name" cell that can be typed
// in is editable text too.
class TCellAccessible final : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface,
                              public QAccessibleActionInterface {
  public:
    TCellAccessible(TPreviewGrid* Grid, int Row, int Column)
        : grid_(Grid), row_(Row), column_(Column) {}

    // The grid is tested first because Model() dereferences it. A header's row of -1 is below any
    // row count, so headers stay valid in a table without rows.
    bool isValid() const override {
        return grid_ != nullptr && grid_->model() != nullptr && column_ < Model()->columnCount() &&
               row_ < Model()->rowCount();
    }
    // A cell has no QObject behind it, which is why it must be registered by hand and is
    // recognised by its table's object instead.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        if (row_ < 0) return s;
        const QModelIndex at = Index();
        // Scrolled out of view counts as invisible, though the cell can still be read and chosen.
        if (!grid_->viewport()->rect().intersects(grid_->visualRect(at))) s.invisible = true;
        s.selectable = true;
        s.focusable = true;
        s.selected = grid_->selectionModel()->isSelected(at);
        // Focused means the grid's current cell, whether or not the grid itself has the keyboard
        // focus.
        s.focused = grid_->currentIndex() == at;
        if (Editable()) {
            s.editable = true;
            s.selectableText = true;
        }
        return s;
    }
    // Screen coordinates, as QAccessible expects. A header section is mapped from the header
    // widget, a cell from the viewport, since visualRect is relative to the viewport.
    QRect rect() const override {
        if (!isValid()) return {};
        if (row_ < 0) {
            const QHeaderView* header = grid_->horizontalHeader();
            const QPoint origin =
                header->mapToGlobal(QPoint(header->sectionViewportPosition(column_), 0));
            return QRect(origin, QSize(header->sectionSize(column_), header->height()));
        }
        const QRect r = grid_->visualRect(Index());
        // A null rectangle goes back unmapped; mapping it would give a cell with no area a place
        // on the screen.
        return r.isNull() ? r : QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QString text(QAccessible::Text Kind) const override {
        if (!isValid()) return {};
        if (row_ < 0)
            return Kind == QAccessible::Name
                       ? Model()->headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString()
                       : QString();
        if (Kind == QAccessible::Name) return Index().data(Qt::DisplayRole).toString();
        // The value is the edit role's text, the name above it the display role's, so the two may
        // differ for the same cell.
        if (Kind == QAccessible::Value && Editable()) return Value();
        return {};
    }
    void setText(QAccessible::Text, const QString& Text) override { Type(Text); }

    // The casts matter: with several base classes, each interface lies at its own address within
    // the object, and the caller reads the void pointer as exactly the type it asked for. The text
    // interfaces depend on Editable() at the time of the call, so a cell can gain or lose them as
    // the model's flags change.
    void* interface_cast(QAccessible::InterfaceType Type) override {
        switch (Type) {
            case QAccessible::TableCellInterface:
                return static_cast<QAccessibleTableCellInterface*>(this);
            case QAccessible::ActionInterface:
                return static_cast<QAccessibleActionInterface*>(this);
            case QAccessible::TextInterface:
                return Editable() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
            case QAccessible::EditableTextInterface:
                return Editable() ? static_cast<QAccessibleEditableTextInterface*>(this) : nullptr;
            default:
                return nullptr;
        }
    }

    // The cell in its table.
    bool isSelected() const override { return row_ >= 0 && state().selected; }
    // Asking the table for row -1 gives the same kept header interface that child() gives, not a
    // second one.
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        return {parent()->tableInterface()->cellAt(-1, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Choosing the row, as Qt's cells do.
    QStringList actionNames() const override {
        return row_ < 0 ? QStringList() : QStringList{toggleAction(), setFocusAction()};
    }
    // Either chooses the cell's row; the focus goes to the table too (a key typed then types
    // the row's new name).
    void doAction(const QString& Action) override {
        if ((Action != toggleAction() && Action != setFocusAction()) || row_ < 0 || !isValid())
            return;
        grid_->setCurrentIndex(Index());
        grid_->scrollTo(Index());
        if (Action == setFocusAction()) {
            // The window is activated first, because a widget in an inactive window gets no keys
            // even when it is given the focus.
            grid_->activateWindow();
            grid_->setFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The name as text: read whole, set whole (an edit in the middle makes the whole new name).
    void selection(int, int* Start, int* End) const override { *Start = *End = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int Start, int End) const override {
        const QString v = Value();
        // A negative or too large End means the end of the text: for "photo", text(2, -1) gives
        // "oto". With End before Start, as in text(3, 2), the length of -1 would mean "the rest"
        // to mid, so it is held at 0.
        if (End < 0 || End > v.size()) End = static_cast<int>(v.size());
        return v.mid(Start, std::max(0, End - Start));
    }
    int characterCount() const override { return static_cast<int>(Value().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { grid_->scrollTo(Index()); }
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return {};
    }
    // Deleting and inserting are both replacements: on "photo.jpg", deleteText(0, 5) leaves ".jpg"
    // and insertText(5, "1") makes "photo1.jpg".
    void deleteText(int Start, int End) override { replaceText(Start, End, QString()); }
    void insertText(int Offset, const QString& Text) override { replaceText(Offset, Offset, Text); }
    void replaceText(int Start, int End, const QString& Text) override {
        QString v = Value();
        // Start is clamped first because it is then the lower bound for End, which keeps the
        // length from going negative. On "photo", replaceText(9, 2, "x") becomes Start 5, End 5
        // and gives "photox".
        Start = std::clamp(Start, 0, static_cast<int>(v.size()));
        End = std::clamp(End < 0 ? static_cast<int>(v.size()) : End, Start,
                         static_cast<int>(v.size()));
        Type(v.replace(Start, End - Start, Text));
    }

  private:
    // Model() and Index() do not test the grid or the model themselves; isValid() has to hold
    // before they are used.
    QAbstractItemModel* Model() const { return grid_->model(); }
    QModelIndex Index() const { return Model()->index(row_, column_); }
    // The order counts: headers and cells past the model's end are ruled out before flags() is
    // asked about an index.
    bool Editable() const {
        return row_ >= 0 && isValid() && (Model()->flags(Index()) & Qt::ItemIsEditable);
    }
    QString Value() const { return Editable() ? Index().data(Qt::EditRole).toString() : QString(); }
    // The name typed, as the cell's editor gives it; the row is shown.
    void Type(const QString& Text) {
        // A header, a read-only cell or one whose grid is gone leaves the model untouched.
        if (!Editable()) return;
        grid_->scrollTo(Index());
        Model()->setData(Index(), Text, Qt::EditRole);
    }

    // Qt's registry owns the cell, which can therefore outlive the grid; the pointer then turns
    // null and isValid() returns false.
    QPointer<TPreviewGrid> grid_;
    int row_;
    int column_;
};

}  // namespace

void InstallPreviewGridAccessible() {
    // The static's initialiser runs once, so further calls do not install the factory a second
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

TPreviewGridAccessible::TPreviewGridAccessible(TPreviewGrid* Grid)
    : QAccessibleWidget(Grid, QAccessible::Table) {}

// The registered cells belong to Qt's registry, not to this object, and would stay there if they
// were not deleted by id here.
TPreviewGridAccessible::~TPreviewGridAccessible() {
    Forget();
}

TPreviewGrid* TPreviewGridAccessible::Grid() const {
    // The cast holds because the constructor takes nothing but a TPreviewGrid.
    return static_cast<TPreviewGrid*>(widget());
}

void* TPreviewGridAccessible::interface_cast(QAccessible::InterfaceType Type) {
    if (Type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(Type);
}

// Interface pointers handed out by Cell before this call are dangling after it.
void TPreviewGridAccessible::Forget() {
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

QAccessibleInterface* TPreviewGridAccessible::Cell(int Row, int Column) const {
    if (Column < 0 || Column >= columnCount() || Row < -1 || Row >= rowCount()) return nullptr;
    // One number for row and column: row 2, column 1 gives (3 << 8) | 1 = 769, and the header of
    // column 1 gives 1. The row is shifted up by one so that -1 becomes 0. Keys are distinct as
    // long as columns stay below 256.
    const qint64 key = (static_cast<qint64>(Row + 1) << 8) | Column;
    if (const auto kept = cells_.constFind(key); kept != cells_.constEnd())
        return QAccessible::accessibleInterface(*kept);
    auto* cell = new TCellAccessible(Grid(), Row, Column);
    // Registering hands the cell over to Qt; only its id is kept, and later calls look the
    // interface up by it.
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int TPreviewGridAccessible::columnCount() const {
    return Grid()->model() != nullptr ? Grid()->model()->columnCount() : 0;
}

int TPreviewGridAccessible::rowCount() const {
    return Grid()->model() != nullptr ? Grid()->model()->rowCount() : 0;
}

// The children: the column headers, then the cells row by row.
int TPreviewGridAccessible::childCount() const {
    // The extra row is the headers: 3 rows of 4 columns make 16 children, an empty table 4.
    return (rowCount() + 1) * columnCount();
}

QAccessibleInterface* TPreviewGridAccessible::child(int Index) const {
    const int columns = columnCount();
    // Without the first test, -1 / 4 would round to 0 and pass as a header; the second avoids
    // dividing by zero. An index past the end is turned away by Cell.
    if (Index < 0 || columns == 0) return nullptr;
    // With 4 columns, children 0 to 3 are the headers, and child 6 is row 0, column 2.
    return Cell(Index / columns - 1, Index % columns);
}

int TPreviewGridAccessible::indexOfChild(const QAccessibleInterface* Child) const {
    auto* child = const_cast<QAccessibleInterface*>(Child);
    // A cell counts as a child only if its table stands for this very grid; cells of other tables
    // give -1.
    if (child == nullptr || child->tableCellInterface() == nullptr ||
        child->tableCellInterface()->table() == nullptr ||
        child->tableCellInterface()->table()->object() != Grid())
        return -1;
    const QAccessibleTableCellInterface* cell = child->tableCellInterface();
    // The inverse of child(): with 4 columns, row 0, column 2 gives 1 * 4 + 2 = 6. The two must
    // change together.
    return (cell->rowIndex() + 1) * columnCount() + cell->columnIndex();
}

QAccessibleInterface* TPreviewGridAccessible::childAt(int X, int Y) const {
    const QPoint local = Grid()->viewport()->mapFromGlobal(QPoint(X, Y));
    const QModelIndex at = Grid()->indexAt(local);
    return at.isValid() ? Cell(at.row(), at.column()) : nullptr;
}

QAccessibleInterface* TPreviewGridAccessible::focusChild() const {
    const QModelIndex at = Grid()->currentIndex();
    return at.isValid() ? Cell(at.row(), at.column()) : nullptr;
}

QAccessibleInterface* TPreviewGridAccessible::cellAt(int Row, int Column) const {
    return Cell(Row, Column);
}

QString TPreviewGridAccessible::columnDescription(int Column) const {
    return Grid()->model()->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QList<int> TPreviewGridAccessible::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : Grid()->selectionModel()->selectedRows()) rows << i.row();
    // The selection model promises no order, so the rows are sorted into table order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TPreviewGridAccessible::selectedRowCount() const {
    return static_cast<int>(selectedRows().size());
}

int TPreviewGridAccessible::selectedCellCount() const {
    // Selection is counted in whole rows, which agrees with the list selectedCells() builds: 2
    // rows of 4 columns are 8 cells.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> TPreviewGridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows())
        for (int c = 0; c < columnCount(); ++c) cells << Cell(row, c);
    return cells;
}

bool TPreviewGridAccessible::isRowSelected(int Row) const {
    return Grid()->selectionModel()->isRowSelected(Row, {});
}

bool TPreviewGridAccessible::selectRow(int Row) {
    if (Row < 0 || Row >= rowCount()) return false;
    Grid()->selectRow(Row);
    return true;
}

bool TPreviewGridAccessible::unselectRow(int Row) {
    if (Row < 0 || Row >= rowCount()) return false;
    const QModelIndex first = Grid()->model()->index(Row, 0);
    // The Rows flag widens the one index to its whole row; other selected rows stay selected.
    Grid()->selectionModel()->select(first,
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

// The event's kind and range are not looked at. Cells are kept by row number, and after a change
// the same number may stand for another entry or none.
void TPreviewGridAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    // New rows (a preview, a run): the cells are made again as they are asked for.
    Forget();
}

}  // namespace tavrix
