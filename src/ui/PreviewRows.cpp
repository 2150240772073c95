/*
 * Stores outcome rows compactly and rebuilds them as strings on request. Add and push_back both
 * end in Append, which puts the names into the byte store and replaces folder and reason by
 * numbers into tables of distinct strings. Each table goes with a map from string to number, and
 * the two must grow and be cleared together.
 */
#include "PreviewRows.h"

#include "platform/Messages.h"
#include "platform/Path.h"

namespace tavrix {

TPreviewRows::TPreviewRows() {
    // Number 0 is the empty reason, so real reasons start at 1; clear() has to put it back as
    // well.
    reasons_.emplace_back();
}

TPreviewRows::TPreviewRows(std::initializer_list<TPreviewRow> Rows) : TPreviewRows() {
    for (const TPreviewRow& row : Rows) push_back(row);
}

void TPreviewRows::clear() {
    rows_.clear();
    bytes_.clear();
    folders_.clear();
    folderNumbers_.clear();
    reasons_.clear();
    reasonNumbers_.clear();
    reasons_.emplace_back();
    // A number left from before would index the emptied folder table at the next Append.
    lastFolder_ = UINT32_MAX;
}

uint32_t TPreviewRows::FolderNumber(std::string_view Folder) {
    // Consecutive rows of one folder take this way, without building a string or hashing it.
    if (lastFolder_ != UINT32_MAX && folders_[lastFolder_] == Folder) return lastFolder_;
    // The number offered is the table's size before adding, which is the place the new folder then
    // gets. A known folder keeps its old number.
    const auto [at, added] =
        folderNumbers_.try_emplace(std::string(Folder), static_cast<uint32_t>(folders_.size()));
    if (added) folders_.emplace_back(Folder);
    lastFolder_ = at->second;
    return lastFolder_;
}

int64_t TPreviewRows::FindFolder(std::string_view Folder) const {
    const auto at = folderNumbers_.find(std::string(Folder));
    return at == folderNumbers_.end() ? -1 : at->second;
}

uint32_t TPreviewRows::ReasonNumber(std::string_view Reason) {
    if (Reason.empty()) return 0;
    const auto [at, added] =
        reasonNumbers_.try_emplace(std::string(Reason), static_cast<uint32_t>(reasons_.size()));
    if (added) reasons_.emplace_back(Reason);
    return at->second;
}

void TPreviewRows::Append(std::string_view Folder, std::string_view Name, std::string_view NewName,
                          TOutcomeKind Kind, std::string_view Reason, bool Taken) {
    TRowAt row;
    row.Folder = FolderNumber(Folder);
    row.Reason = ReasonNumber(Reason);
    // Both names lie in one run, the new one right after the old: for "a.txt" and "b1.txt",
    // NewName() reads 6 bytes from offset 5.
    row.At = bytes_.Append(Name, NewName);
    row.NameSize = static_cast<uint32_t>(Name.size());
    row.NewSize = static_cast<uint32_t>(NewName.size());
    row.Kind = static_cast<uint8_t>(Kind);
    row.Taken = Taken;
    rows_.push_back(row);
}

void TPreviewRows::push_back(const TPreviewRow& Row) {
    const size_t slash = Row.Path.rfind('/');
    // "sub/a.txt" has its slash at 3, so cut is 4 and the parts are "sub/" and "a.txt". Without a
    // slash the folder is empty; with the slash last, the name is.
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view path = Row.Path;
    Append(path.substr(0, cut), path.substr(cut), Row.NewName, Row.Kind, Row.Reason, Row.Taken);
}

// The short way must store the same row as the long one. Taken can be false there because RowFor
// sets it only for a reason, and a name containing "/" goes the long way to be split again.
void TPreviewRows::Add(const TEntryOutcome& Outcome, const std::string& Root) {
    // An entry without a reason, the most of every run: its parts as they come.
    if ((Outcome.Kind == TOutcomeKind::Renamed || Outcome.Kind == TOutcomeKind::Unchanged ||
         Outcome.Kind == TOutcomeKind::Skipped) &&
        !Outcome.Reason && Outcome.Other.empty() &&
        Outcome.Name.find('/') == std::string_view::npos) {
        Append(BelowFolder(Outcome.Directory, Root), Outcome.Name, Outcome.NewName, Outcome.Kind,
               {}, false);
        return;
    }
    push_back(RowFor(Outcome, Root));
}

std::string TPreviewRows::Path(size_t Row) const {
    std::string path(Folder(Row));
    path.append(Name(Row));
    return path;
}

TPreviewRow TPreviewRows::operator[](size_t Row) const {
    TPreviewRow row;
    row.Path = Path(Row);
    row.NewName = NewName(Row);
    row.Kind = Kind(Row);
    row.Reason = Reason(Row);
    row.Taken = Taken(Row);
    return row;
}

// An estimate: the two lookup maps are not counted.
size_t TPreviewRows::Footprint() const {
    size_t all = rows_.size() * sizeof(TRowAt) + bytes_.Capacity();
    for (const std::string& f : folders_) all += sizeof(f) + f.capacity();
    for (const std::string& r : reasons_) all += sizeof(r) + r.capacity();
    return all;
}

TPreviewRow RowFor(const TEntryOutcome& Outcome, const std::string& Root) {
    TPreviewRow row;
    row.Path.assign(BelowFolder(Outcome.Directory, Root)).append(Outcome.Name);
    // The slash marks a folder: "new" below "sub/" becomes "sub/new/", which push_back stores as a
    // folder with an empty name.
    if (Outcome.Kind == TOutcomeKind::FolderMade || Outcome.Kind == TOutcomeKind::FolderRemoved)
        row.Path += '/';
    row.NewName.assign(Outcome.NewName);
    row.Kind = Outcome.Kind;
    row.Taken = Outcome.Kind == TOutcomeKind::Skipped && Outcome.Reason == std::errc::file_exists;
    // The program's own words for the reason, in the user's language where the catalogue has
    // them (platform/Messages.h).
    if (Outcome.Reason) row.Reason = _(RefusalReason(Outcome.Reason).c_str());
    if (!Outcome.Other.empty()) row.Reason += " (" + std::string(Outcome.Other) + ")";
    return row;
}

}  // namespace tavrix
