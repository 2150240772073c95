#include "PreviewGrid.h"

#include <QKeyEvent>

#include "Preview.h"

namespace tavrix {

namespace {
constexpr int kNewNameColumn = 1;
}  // namespace

TPreviewGrid::TPreviewGrid(TPreviewModel* Model, QWidget* Parent)
    : QTableView(Parent), model_(Model) {
    setModel(Model);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

bool TPreviewGrid::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
    // Rows are chosen whole: whatever cell was hit, the new name is what is typed.
    if (Trigger != NoEditTriggers && Trigger != CurrentChanged && Index.isValid() &&
        Index.column() != kNewNameColumn) {
        const QModelIndex name = Index.siblingAtColumn(kNewNameColumn);
        if (!(model_->flags(name) & Qt::ItemIsEditable)) return false;
        setCurrentIndex(name);
        return QTableView::edit(name, Trigger, Event);
    }
    return QTableView::edit(Index, Trigger, Event);
}

void TPreviewGrid::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier &&
        state() != EditingState && currentIndex().isValid() &&
        model_->TakeBack(currentIndex().row())) {
        Event->accept();
        return;
    }
    QTableView::keyPressEvent(Event);
}

void TPreviewGrid::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) {
    const QModelIndex at = currentIndex();
    QTableView::closeEditor(Editor, Hint);
    // Escape while typing: the pattern's name, not only the name before this typing.
    if (Hint == QAbstractItemDelegate::RevertModelCache && at.isValid()) model_->TakeBack(at.row());
}

}  // namespace tavrix
