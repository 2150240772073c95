// The Preview page's data: what "&Execute" would do now to every entry, computed by the engine's
// dry run in a worker thread (TPreviewer), and shown as a table (TPreviewModel) that also holds
// what a run did, afterwards.
#pragma once

#include <QAbstractTableModel>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PreviewRows.h"
#include "Worker.h"
#include "platform/FileSystem.h"
#include "rename/Outcome.h"
#include "rename/RunOptions.h"

namespace tavrix {

// The counts of a list of rows.
struct TPreviewCounts {
    int64_t Renamed = 0;
    int64_t Unchanged = 0;
    int64_t Skipped = 0;
    int64_t Unreadable = 0;
};
TPreviewCounts CountRows(const TPreviewRows& Rows);

// How many rows are skipped when every skipped row is skipped only because its new name is the
// name of another entry of the same rows that moves away too (renamed or skipped itself): a swap
// or a chain, which the extended mode plans. 0 when no row is skipped, or one for another reason.
int64_t SkippedForEachOther(const TPreviewRows& Rows);

// The table: "Entry", "New name", "Outcome". Skipped and unreadable rows stand out.
class TPreviewModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TPreviewModel(QObject* Parent);

    // Shows Rows instead of what was shown; After: they are what a run did, not a plan.
    void SetRows(TPreviewRows Rows, bool After);
    const TPreviewRows& Rows() const { return rows_; }
    bool After() const { return after_; }

    // Names typed in the "New name" cell, by row: only the rows typed in, so that a million rows
    // cost nothing more. A new preview (not a run's rows) keeps each edit on the row of the same
    // entry; a run's rows clear them.
    const std::map<int32_t, std::string>& Edits() const { return edits_; }
    bool Edited(int Row) const { return edits_.contains(Row); }
    // The row's new name: the typed one, else the pattern's (valid until the rows change).
    std::string_view NewNameView(int Row) const;
    std::string NewNameAt(int Row) const { return std::string(NewNameView(Row)); }
    // Gives the row the pattern's name back; false when it had no typed name.
    bool TakeBack(int Row);
    void ClearEdits();
    // The inputs changed: the rows on show are no longer theirs, and no name can be typed in
    // them until the next SetRows.
    void Outdate() { outdated_ = true; }
    // What the next Execute gives each entry: the typed name, else the pattern's, for the
    // entries whose name changes (by path below the folder, as TRunOptions::Edits).
    std::map<std::string, std::string> NamesToRun() const;

    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // An empty name, or the pattern's own, gives the pattern's name back.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // The outcome column's text for a row.
    static QString OutcomeText(const TPreviewRow& Row, bool After);
    static QString OutcomeText(TOutcomeKind Kind, std::string_view Reason, bool After);

  Q_SIGNALS:
    // A name was typed or given back (not on SetRows or ClearEdits, which reset the model).
    void EditsChanged();

  private:
    void RowChanged(int Row);

    TPreviewRows rows_;
    bool after_ = false;
    bool outdated_ = false;
    std::map<int32_t, std::string> edits_;
};

// Runs the dry run of the latest requested options in a worker thread. A new request, or
// Cancel, stops the one in flight; a stopped computation's rows are never delivered.
class TPreviewer final : public QObject {
    Q_OBJECT
  public:
    // Files must be safe to use from the worker thread, and outlive the previewer.
    TPreviewer(FileSystem& Files, QObject* Parent);

    void Request(const TRunOptions& Options);
    void Cancel() { worker_.Cancel(); }
    bool Busy() const { return worker_.Busy(); }
    // Entries listed so far by the computation in flight.
    int64_t Checked() const { return checked_.load(std::memory_order_relaxed); }

  Q_SIGNALS:
    // The complete preview of the latest request.
    void Ready(std::shared_ptr<TPreviewRows> Rows);

  private:
    FileSystem& files_;
    std::atomic<int64_t> checked_ = 0;
    TWorker worker_{this};  // last: stopped before the rest goes
};

}  // namespace tavrix
