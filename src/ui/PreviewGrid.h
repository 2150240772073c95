// The Preview page's table, in which a row's new name can be typed: a double-click on the row, F2
// or a key typed on it opens its "New name" cell, whichever column the row was chosen by; Enter
// takes the name, an emptied cell or Escape gives the row the pattern's name back (Escape also
// on a row not being typed in).
#pragma once

#include <QTableView>

namespace tavrix {

class TPreviewModel;

class TPreviewGrid final : public QTableView {
    Q_OBJECT
  public:
    TPreviewGrid(TPreviewModel* Model, QWidget* Parent);

  protected:
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;

  private:
    TPreviewModel* model_;
};

}  // namespace tavrix
