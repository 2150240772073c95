#include "Preview.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <string_view>
#include <unordered_set>

#include "Bytes.h"
#include "Tr.h"
#include "platform/Messages.h"
#include "platform/Path.h"
#include "rename/RenameJob.h"

namespace tavrix {

TPreviewCounts CountRows(const TPreviewRows& Rows) {
    TPreviewCounts c;
    for (const TPreviewRow& r : Rows) Count(c, r.Kind);
    return c;
}

int64_t SkippedForEachOther(const TPreviewRows& Rows) {
    std::unordered_set<std::string_view> moving;
    for (const TPreviewRow& r : Rows)
        if (r.Kind == TOutcomeKind::Renamed || r.Kind == TOutcomeKind::Skipped)
            moving.insert(r.Path);
    int64_t skipped = 0;
    std::string target;
    for (const TPreviewRow& r : Rows) {
        if (r.Kind != TOutcomeKind::Skipped) continue;
        if (!r.Taken) return 0;
        const size_t slash = r.Path.rfind('/');
        target.assign(r.Path, 0, slash == std::string::npos ? 0 : slash + 1).append(r.NewName);
        if (target == r.Path || !moving.contains(target)) return 0;
        ++skipped;
    }
    return skipped;
}

TPreviewRow RowFor(const TEntryOutcome& Outcome, const std::string& Root) {
    TPreviewRow row;
    row.Path.assign(BelowFolder(Outcome.Directory, Root)).append(Outcome.Name);
    row.NewName.assign(Outcome.NewName);
    row.Kind = Outcome.Kind;
    row.Taken = Outcome.Kind == TOutcomeKind::Skipped && Outcome.Reason == std::errc::file_exists;
    // The program's own words for the reason, in the user's language where the catalogue has
    // them (platform/Messages.h).
    if (Outcome.Reason) row.Reason = _(RefusalReason(Outcome.Reason).c_str());
    if (!Outcome.Other.empty()) row.Reason += " (" + std::string(Outcome.Other) + ")";
    return row;
}

TPreviewModel::TPreviewModel(QObject* Parent) : QAbstractTableModel(Parent) {
    setObjectName(QStringLiteral("PreviewModel"));
}

void TPreviewModel::SetRows(TPreviewRows Rows, bool After) {
    beginResetModel();
    rows_ = std::move(Rows);
    after_ = After;
    endResetModel();
}

int TPreviewModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TPreviewModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : 3;
}

QString TPreviewModel::OutcomeText(const TPreviewRow& Row, bool After) {
    switch (Row.Kind) {
        case TOutcomeKind::Renamed:
            return After ? Tr("renamed") : Tr("will be renamed");
        case TOutcomeKind::Unchanged:
            return Tr("unchanged");
        case TOutcomeKind::Skipped:
            return Tr("skipped: %1").arg(DisplayName(Row.Reason));  // it may name an entry
        case TOutcomeKind::Unreadable:
            return Tr("folder not read: %1").arg(DisplayName(Row.Reason));
    }
    return {};
}

QVariant TPreviewModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= static_cast<int>(rows_.size())) return {};
    const TPreviewRow& row = rows_[static_cast<size_t>(Index.row())];
    const bool problem = row.Kind == TOutcomeKind::Skipped || row.Kind == TOutcomeKind::Unreadable;
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
        switch (Index.column()) {
            case 0:
                return DisplayName(row.Path);
            case 1:
                return DisplayName(row.NewName);
            case 2:
                return OutcomeText(row, after_);
        }
    }
    if (Role == Qt::ForegroundRole && problem) return QBrush(QColor(0xa0, 0x10, 0x10));
    if (Role == Qt::BackgroundRole && problem) return QBrush(QColor(0xff, 0xe8, 0xe0));
    if (Role == Qt::FontRole && problem) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant TPreviewModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal) return {};
    switch (Section) {
        case 0:
            return Tr("Entry");
        case 1:
            return Tr("New name");
        case 2:
            return Tr("Outcome");
    }
    return {};
}

namespace {

// Collects every outcome of a dry run as rows.
class CollectingView final : public TJobObserver {
  public:
    CollectingView(std::string root, std::atomic<int64_t>& checked)
        : root_(std::move(root)), checked_(checked) {}
    void EntryDone(const TEntryOutcome& Outcome, const TTally&) override {
        rows.push_back(RowFor(Outcome, root_));
    }
    void Walking(const std::string&, const TTally& Tally) override {
        checked_.store(Tally.Listed, std::memory_order_relaxed);
    }

    TPreviewRows rows;

  private:
    std::string root_;
    std::atomic<int64_t>& checked_;
};

}  // namespace

TPreviewer::TPreviewer(FileSystem& Files, QObject* Parent) : QObject(Parent), files_(Files) {
    setObjectName(QStringLiteral("Previewer"));
}

void TPreviewer::Request(const TRunOptions& Options) {
    worker_.Cancel();
    checked_ = 0;
    TRunOptions options = Options;
    options.DryRun = true;
    worker_.Start(
        [this, options](std::stop_token stop) {
            CollectingView view(WithTrailingSlash(options.Folder), checked_);
            TRenameJob(options, files_).Run(view, std::move(stop));
            return std::make_shared<TPreviewRows>(std::move(view.rows));
        },
        [this](std::shared_ptr<TPreviewRows> rows) { emit Ready(std::move(rows)); });
}

}  // namespace tavrix
