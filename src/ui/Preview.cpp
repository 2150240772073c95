/*
 * Computes what a run would do and shows it as a table whose new names can be typed over. A
 * request starts a dry run in the worker; its outcomes are collected as rows and handed on by the
 * Ready signal, and SetRows puts a set of rows into the model. The model keeps typed names apart
 * from the rows, by row number, and lays them over the pattern's names for display and for the
 * next run. Since row numbers mean nothing in another set of rows, SetRows carries typed names
 * over by path.
 */
#include "Preview.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Bytes.h"
#include "Tr.h"
#include "Worker.h"
#include "patterns/EditList.h"
#include "platform/Messages.h"
#include "platform/Path.h"
#include "rename/RenameJob.h"

namespace tavrix {

TPreviewCounts CountRows(const TPreviewRows& Rows) {
    TPreviewCounts c;
    for (size_t i = 0; i < Rows.size(); ++i) Count(c, Rows.Kind(i));
    return c;
}

namespace {

// A path as the rows hold it: its folder's number and its name.
using TPlace = std::pair<uint32_t, std::string_view>;
// The standard library has no hash for a pair. The multiplication spreads the small folder numbers
// over the whole word, so that one name in many folders does not land in neighbouring values.
struct TPlaceHash {
    size_t operator()(const TPlace& P) const {
        return std::hash<std::string_view>()(P.second) ^ (size_t{P.first} * 0x9E3779B97F4A7C15u);
    }
};

}  // namespace

// Two passes: the first gathers the places the skipped rows want, the second checks that each is
// the present place of a row that is renamed or skipped. For a swap of a and b, both skipped, the
// places are b and a, both are found, and the result is 2. For a to b skipped and b to c renamed,
// the only place is b and the result is 1. Two skipped rows wanting one place count twice in the
// result but once in the set.
int64_t SkippedForEachOther(const TPreviewRows& Rows) {
    // The skipped rows' targets first (few, as a rule), then one look at every moving row: no
    // set of every path, which costs tens of milliseconds on the window's thread at 300,000 rows.
    std::unordered_set<TPlace, TPlaceHash> targets;
    std::string target;
    int64_t skipped = 0;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (Rows.Kind(i) != TOutcomeKind::Skipped) continue;
        if (!Rows.Taken(i)) return 0;
        if (Rows.NewName(i) == Rows.Name(i)) return 0;
        // The target is the row's folder and its new name, unless the new name holds a "/".
        target.assign(Rows.Folder(i)).append(Rows.NewName(i));
        const size_t slash = target.rfind('/');
        const size_t cut = slash == std::string::npos ? 0 : slash + 1;
        const int64_t folder = Rows.FindFolder(std::string_view(target).substr(0, cut));
        if (folder < 0) return 0;  // no row is there: the target is no row's path
        // The set keeps views, so the name must point into Rows and not into target, which the
        // next turn overwrites. With folder "a/" and new name "sub/x", target is "a/sub/x" and cut
        // is 6: the last 7 - 6 = 1 character of the new name, "x", is taken, and the folder looked
        // up is "a/sub/".
        const std::string_view name =
            Rows.NewName(i).substr(Rows.NewName(i).size() - (target.size() - cut));
        targets.emplace(static_cast<uint32_t>(folder), name);
        ++skipped;
    }
    if (skipped == 0) return 0;
    size_t found = 0;
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TOutcomeKind kind = Rows.Kind(i);
        if ((kind == TOutcomeKind::Renamed || kind == TOutcomeKind::Skipped) &&
            targets.contains(TPlace(Rows.FolderIndex(i), Rows.Name(i))) &&
            ++found == targets.size())
            return skipped;
    }
    // At least one wanted place belongs to no moving row, for example to an unchanged one, so not
    // every skip comes from a swap or chain.
    return 0;
}

TPreviewModel::TPreviewModel(QObject* Parent) : QAbstractTableModel(Parent) {
    setObjectName(QStringLiteral("PreviewModel"));
}

// The typed names are taken out by path before rows_ is replaced, as their row numbers only fit
// the old rows. A name whose entry is missing from the new rows is dropped.
void TPreviewModel::SetRows(TPreviewRows Rows, bool After) {
    // The typed names by path, to find their entries again among the new rows.
    std::unordered_map<std::string, std::string> typed;
    if (!After)
        for (auto& [row, name] : edits_)
            typed.emplace(rows_.Path(static_cast<size_t>(row)), std::move(name));
    beginResetModel();
    FreeAside(rows_);
    rows_ = std::move(Rows);
    after_ = After;
    outdated_ = false;
    edits_.clear();
    for (size_t i = 0; !typed.empty() && i < rows_.size(); ++i) {
        const auto name = typed.find(rows_.Path(i));
        if (name == typed.end()) continue;
        // A typed name that the pattern now gives by itself is no edit any more. This keeps the
        // rule of setData that edits_ holds no name equal to the pattern's.
        if (rows_.Kind(i) != TOutcomeKind::Unreadable && name->second != rows_.NewName(i))
            edits_.emplace(static_cast<int32_t>(i), std::move(name->second));
        typed.erase(name);
    }
    endResetModel();
}

std::string_view TPreviewModel::NewNameView(int Row) const {
    const auto edit = edits_.find(Row);
    return edit != edits_.end() ? std::string_view(edit->second)
                                : rows_.NewName(static_cast<size_t>(Row));
}

// The whole row is announced, not just the name's cell: the outcome text, the font and the colours
// also depend on whether the row is edited.
void TPreviewModel::RowChanged(int Row) {
    Q_EMIT dataChanged(index(Row, 0), index(Row, columnCount() - 1));
    Q_EMIT EditsChanged();
}

bool TPreviewModel::TakeBack(int Row) {
    if (edits_.erase(Row) == 0) return false;
    RowChanged(Row);
    return true;
}

// A model reset makes views drop their selection, so it is avoided when there is nothing to clear.
void TPreviewModel::ClearEdits() {
    if (edits_.empty()) return;
    beginResetModel();
    edits_.clear();
    endResetModel();
}

// Skipped rows take part too, with the name they would have had. A typed name equal to the entry's
// present one is left out here, which is how typing the old name back keeps an entry from being
// renamed.
std::map<std::string, std::string> TPreviewModel::NamesToRun() const {
    std::map<std::string, std::string> names;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_.Kind(i) == TOutcomeKind::Unreadable) continue;
        const std::string_view name = NewNameView(static_cast<int>(i));
        if (!name.empty() && name != rows_.Name(i)) names.emplace(rows_.Path(i), name);
    }
    return names;
}

Qt::ItemFlags TPreviewModel::flags(const QModelIndex& Index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    if (Index.isValid() && Index.column() == 1 && !after_ && !outdated_ &&
        Index.row() < static_cast<int>(rows_.size()) &&
        rows_.Kind(static_cast<size_t>(Index.row())) != TOutcomeKind::Unreadable)
        f |= Qt::ItemIsEditable;
    return f;
}

// Asking flags again refuses text from a cell editor that was still open when the rows became
// outdated.
bool TPreviewModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable)) return false;
    const int at = Index.row();
    // The cell shows a name with the command line's escapes (\n, \xff, a backslash doubled):
    // the text is read back the same way, so that every name round-trips; text that holds no
    // such escape is taken as typed.
    const QString text = Value.toString();
    std::string name;
    if (!EditUnescape(Bytes(text), name)) name = Bytes(text);
    // Compared with the pattern's name, not with an earlier typed one. The result is true even if
    // there was no edit to take back, since the input was accepted.
    if (name.empty() || name == rows_.NewName(static_cast<size_t>(at))) {
        TakeBack(at);
        return true;
    }
    if (const auto edit = edits_.find(at); edit != edits_.end() && edit->second == name)
        return true;
    edits_[at] = std::move(name);
    RowChanged(at);
    return true;
}

int TPreviewModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TPreviewModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : 3;
}

QString TPreviewModel::OutcomeText(const TPreviewRow& Row, bool After) {
    return OutcomeText(Row.Kind, Row.Reason, After);
}

QString TPreviewModel::OutcomeText(TOutcomeKind Kind, std::string_view Reason, bool After) {
    switch (Kind) {
        case TOutcomeKind::Renamed:
            return After ? Tr("renamed") : Tr("will be renamed");
        case TOutcomeKind::Unchanged:
            return Tr("unchanged");
        case TOutcomeKind::Skipped:
            return Tr("skipped: %1").arg(DisplayName(Reason));  // it may name an entry
        case TOutcomeKind::Unreadable:
            return Tr("folder not read: %1").arg(DisplayName(Reason));
        case TOutcomeKind::FolderMade:  // for the entries moved into it
            return After ? Tr("new folder made") : Tr("new folder will be made");
        case TOutcomeKind::FolderRemoved:
            return Tr("folder removed");
    }
    return {};
}

QVariant TPreviewModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= static_cast<int>(rows_.size())) return {};
    const size_t at = static_cast<size_t>(Index.row());
    const TOutcomeKind kind = rows_.Kind(at);
    const bool edited = Edited(Index.row());
    // A typed name replaces the planned one, so the old problem is no longer shown for that row.
    // As problem and edited exclude each other, the order of the style checks below does not
    // matter.
    const bool problem =
        !edited && (kind == TOutcomeKind::Skipped || kind == TOutcomeKind::Unreadable);
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
        switch (Index.column()) {
            case 0:
                return DisplayName(rows_.Path(at));
            case 1:
                return DisplayName(NewNameView(Index.row()));
            case 2:
                return edited ? Tr("edited by hand") : OutcomeText(kind, rows_.Reason(at), after_);
        }
    }
    // The escaped form, which setData reads back; the display text above is made differently and
    // is not meant for editing.
    if (Role == Qt::EditRole && Index.column() == 1)
        return Display(EditEscape(NewNameView(Index.row())));
    if (Role == Qt::ForegroundRole && problem) return QBrush(QColor(0xa0, 0x10, 0x10));
    if (Role == Qt::BackgroundRole && problem) return QBrush(QColor(0xff, 0xe8, 0xe0));
    if (Role == Qt::FontRole && problem) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    // A row typed in: in italics, on a light blue.
    if (Role == Qt::FontRole && edited) {
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    if (Role == Qt::BackgroundRole && edited) return QBrush(QColor(0xe4, 0xee, 0xff));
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
        rows.Add(Outcome, root_);
    }
    // Runs in the worker while Checked() reads the count elsewhere, hence the atomic. Relaxed
    // order is enough because the number stands alone and no other data is read on the strength of
    // it.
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
    // A copy of its own, which the task below captures by value: the caller may change or destroy
    // its options while the worker runs. DryRun is forced on whatever the caller set, so a preview
    // renames nothing.
    TRunOptions options = Options;
    options.DryRun = true;
    worker_.Start(
        [this, options](std::stop_token stop) {
            CollectingView view(WithTrailingSlash(options.Folder), checked_);
            TRenameJob(options, files_).Run(view, std::move(stop));
            // Rows never delivered (a preview cancelled or superseded) are freed aside too.
            return std::shared_ptr<TPreviewRows>(new TPreviewRows(std::move(view.rows)),
                                                 [](TPreviewRows* Rows) {
                                                     FreeAside(*Rows);
                                                     delete Rows;
                                                 });
        },
        [this](std::shared_ptr<TPreviewRows> rows) { emit Ready(std::move(rows)); });
}

}  // namespace tavrix
