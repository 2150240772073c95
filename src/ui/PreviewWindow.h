// The preview in a window of its own, for reading it whole: the rows of the Preview page (the
// same model: a new preview or a run shows in both) with a column each for the folder, the
// name, the new name, the outcome and the reason; columns sorted on a click of their header
// (names in natural order: "IMG_2" before "IMG_10"), the changed part of each name highlighted,
// a name that must be cut cut in the middle so that its end stays, a filter for the rows that
// went wrong, a wrong pattern's error in place of the table, and a row shown whole on a
// double-click or Enter. Resizable and maximizable; it remembers nothing. It belongs to the main
// window, which closes it when it closes.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>

#include "Preview.h"

class QCheckBox;
class QLabel;
class QStackedWidget;
class QTableView;

namespace tavrix {

// The Preview page's rows as the window's five columns.
class TPreviewColumns final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum TColumn { Folder, Name, NewName, Outcome, Reason, Count };
    // The changed part of a name in its cell's text, as a QPoint (start, length); none for the
    // other columns or a name that did not change.
    static constexpr int ChangedRole = Qt::UserRole + 1;

    TPreviewColumns(TPreviewModel* Source, QObject* Parent);

    // The row as it is held (PreviewRows.h) and its index there.
    const TPreviewRows& Rows() const { return source_->Rows(); }
    TOutcomeKind KindOf(int Index) const { return Rows().Kind(static_cast<size_t>(Index)); }
    // The row's new name: the one typed in the Preview page's cell, else the pattern's.
    std::string_view NewNameOf(int Index) const { return source_->NewNameView(Index); }
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // The folder below the chosen one ("" for the chosen one, "2019/Beach" below it) and the name
    // (none for a folder that was not read).
    std::string_view FolderOf(int Index) const;
    std::string_view NameOf(int Index) const;
    // Where Old and New differ: the part between their longest common start and end, as
    // (start, length) in Text, which is one of them.
    static QPoint ChangedPart(const QString& Old, const QString& New, bool InNew);

  private:
    TPreviewModel* source_;
};

// Sorts TPreviewColumns' rows (names in natural order, ties by the walk's order) and keeps only
// the skipped and unreadable rows when asked.
class TPreviewSorter final : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit TPreviewSorter(TPreviewColumns* Columns);
    void SetProblemsOnly(bool On);

  protected:
    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override;
    bool filterAcceptsRow(int Row, const QModelIndex& Parent) const override;

  private:
    TPreviewColumns* columns_;
    bool problemsOnly_ = false;
};

class TPreviewWindow final : public QWidget {
    Q_OBJECT
  public:
    // Rows: the Preview page's model; Main: the main window, which owns this one.
    TPreviewWindow(TPreviewModel* Rows, QWidget* Main);

    // The main window's summary line, shown above the table.
    void SetSummary(const QString& Text);
    // A pattern that cannot be used: Problem in place of the table; "" shows the table again.
    void SetProblem(const QString& Problem);

    // The text a row is shown whole with (a double-click, Enter).
    QString RowText(const QModelIndex& Index) const;

  private:
    void ShowRow(const QModelIndex& Index);
    // The columns as wide as their texts (a list of up to 5,000 rows).
    void FitColumns();

    TPreviewColumns* columns_;
    TPreviewSorter* sorter_;
    QLabel* Summary_Lab;
    QCheckBox* ProblemsOnly_Chk;
    QStackedWidget* Stack;
    QTableView* Grid;
    QLabel* Problem_Lab;
};

}  // namespace tavrix
