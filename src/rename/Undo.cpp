#include "Undo.h"

#include "platform/Path.h"

namespace tavrix {

TJournalHeader UndoHeader(const TJournal& Journal) {
    TJournalHeader header;
    header.Run = Journal.Header.Run;
    header.Run.DryRun = false;
    header.Undoes = Journal.Header.Id;
    return header;
}

TUndoRun::TUndoRun(const TJournal& Journal, TRunView& View, FileSystem& Files)
    : journal_(Journal), view_(View), files_(Files) {}

// Opens Directory ("" or "a/b/") below Root one name at a time, never through a link. Null when
// some part cannot be opened (directoryError_ says why).
FolderHandle* TUndoRun::OpenDirectory(FolderHandle& Root, const std::string& Directory) {
    if (directory_ && openDirectory_ == Directory) return directory_.get();
    directory_.reset();
    openDirectory_ = Directory;
    directoryError_ = 0;
    if (Directory.empty()) return &Root;
    std::unique_ptr<FolderHandle> folder;
    for (size_t begin = 0; begin < Directory.size();) {
        const size_t slash = Directory.find('/', begin);
        const std::string name = Directory.substr(begin, slash - begin);
        folder = files_.OpenSubFolder(folder ? *folder : Root, name, directoryError_);
        if (!folder) return nullptr;
        begin = slash == std::string::npos ? Directory.size() : slash + 1;
    }
    directory_ = std::move(folder);
    return directory_.get();
}

void TUndoRun::Report(TOutcomeKind Kind, const TJournalMove& Move, std::error_code Reason) {
    directoryPath_ = root_ + Move.Directory;
    view_.EntryHandled(TEntryOutcome{Kind, directoryPath_, Move.NewName, Move.OldName, Reason});
}

int32_t TUndoRun::Execute() {
    stopped_ = false;
    restored_ = skipped_ = unreadable_ = 0;
    root_ = WithTrailingSlash(journal_.Header.Run.Folder);
    int error = 0;
    const auto root = files_.OpenFolder(root_, error);
    if (!root) {
        ++unreadable_;
        view_.EntryHandled(TEntryOutcome{TOutcomeKind::Unreadable,
                                         root_,
                                         {},
                                         {},
                                         std::error_code(error, std::generic_category())});
        return 0;
    }
    const std::vector<TJournalMove>& moves = journal_.Moves;
    for (size_t i = moves.size(); i-- > 0 && !stopped_;) {
        const TJournalMove& move = moves[i];
        if (move.State == '-') continue;
        FolderHandle* folder = OpenDirectory(*root, move.Directory);
        if (folder == nullptr) {
            ++skipped_;
            Report(TOutcomeKind::Skipped, move, TRefusal::FolderGone);
        } else if (move.State == '?' &&
                   !files_.CheckMoveEntry(*folder, move.OldName, move.OldName)) {
            continue;  // still under its old name: that move never happened
        } else {
            view_.ShowEntry(root_ + move.Directory, move.NewName);
            std::error_code err = MoveJournaled(
                undoJournal_, view_, move.Directory, move.NewName, move.OldName,
                [&] { return files_.MoveEntry(*folder, move.NewName, move.OldName); });
            if (err == std::errc::file_exists) err = TRefusal::OldNameTaken;
            if (err == std::errc::no_such_file_or_directory) err = TRefusal::EntryGone;
            if (err) {
                ++skipped_;
                Report(TOutcomeKind::Skipped, move, err);
            } else {
                ++restored_;
                Report(TOutcomeKind::Renamed, move, {});
            }
        }
        if (view_.StopRequested()) stopped_ = true;
        view_.ProcessMessages();
    }
    return restored_;
}

}  // namespace tavrix
