// The Preview page's data: what "&Execute" would do now to every entry, computed by the engine's
// dry run in a worker thread (TPreviewer), and shown as a table (TPreviewModel) that also holds
// what a run did, afterwards.
#pragma once

#include <QAbstractTableModel>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Worker.h"
#include "platform/FileSystem.h"
#include "rename/Outcome.h"
#include "rename/RunOptions.h"

namespace tavrix {

// One entry and its outcome.
struct TPreviewRow {
    std::string Path;     // below the chosen folder: "sub/name"; a folder that was not read: "sub/"
    std::string NewName;  // empty for a folder that was not read
    TOutcomeKind Kind = TOutcomeKind::Renamed;
    std::string Reason;  // Skipped, Unreadable: why, in words
    bool Taken = false;  // Skipped because an entry with the new name exists
};

// Rows in the order of the walk. A deque: 100,000 rows grow without being moved again and again.
using TPreviewRows = std::deque<TPreviewRow>;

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

// The row for an outcome of a run of the folder Root (ending in "/").
TPreviewRow RowFor(const TEntryOutcome& Outcome, const std::string& Root);

// The table: "Entry", "New name", "Outcome". Skipped and unreadable rows stand out.
class TPreviewModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TPreviewModel(QObject* Parent);

    // Shows Rows instead of what was shown; After: they are what a run did, not a plan.
    void SetRows(TPreviewRows Rows, bool After);
    const TPreviewRows& Rows() const { return rows_; }
    bool After() const { return after_; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // The outcome column's text for a row.
    static QString OutcomeText(const TPreviewRow& Row, bool After);

  private:
    TPreviewRows rows_;
    bool after_ = false;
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
