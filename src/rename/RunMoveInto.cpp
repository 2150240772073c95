// Moves into a folder below the entry's own (the extended mode's new names with "/", such as
// "2024/05/IMG_1.JPG"): the folders on the way are opened one by one from the entry's folder,
// never through a link; the missing ones are made, each written to the journal before it is
// made; then the entry goes into the last one with the same move that never replaces. A dry run
// makes nothing and tells which folders it would make.
#include <mutex>

#include "RenameRun.h"

namespace tavrix {

std::error_code TRenameRun::FolderOnTheWay(FolderHandle& Parent, const std::string& Name,
                                           std::error_code Error) {
    // A link (to a folder or not) cannot be opened as a folder without following it.
    if (Error == std::errc::not_a_directory || Error == std::errc::too_many_symbolic_link_levels) {
        TEntryInfo info;
        if (!files_.LookUp(Parent, Name, false, info) && info.Link) return TRefusal::LinkInPath;
    }
    return Error;
}

std::error_code TRenameRun::MoveInto(TFolderWork& W, FolderHandle& Folder,
                                     const std::string& Directory, const std::string& Name,
                                     const std::string& NewName) {
    if (const std::error_code refused = CheckNewPath(NewName)) return refused;
    const size_t last = NewName.rfind('/');
    const std::string folders = NewName.substr(0, last + 1);  // "2024/05/"
    const std::string leaf = NewName.substr(last + 1);
    for (size_t begin = 0; begin < NewName.size();) {
        size_t slash = NewName.find('/', begin);
        if (slash == std::string::npos) slash = NewName.size();
        if (const std::error_code refused =
                CheckNameRules(W.Rules, NewName.substr(begin, slash - begin)))
            return refused;
        begin = slash + 1;
    }
    std::unique_ptr<FolderHandle> at;  // the folder reached so far (none yet: Folder)
    bool missing = false;              // a dry run: from here on the folders are to be made
    std::string parentPath;
    for (size_t begin = 0; begin < folders.size();) {
        const size_t slash = folders.find('/', begin);
        const std::string part = folders.substr(begin, slash - begin);
        const std::string path = Directory + folders.substr(0, slash + 1);
        parentPath.assign(Directory).append(folders, 0, begin);
        begin = slash + 1;
        FolderHandle& parent = at ? *at : Folder;
        std::error_code err;
        if (!missing) {
            if (auto next = files_.OpenSubFolder(parent, part, err)) {
                at = std::move(next);
                continue;
            }
            if (err != std::errc::no_such_file_or_directory)
                return FolderOnTheWay(parent, part, err);
        }
        if (options_.DryRun) {
            missing = true;
            if (W.PlannedFolders.insert(path).second)
                Report(W, TOutcomeKind::FolderMade, parentPath, part, {}, {});
            continue;
        }
        // Written before it is made: an undo after a kill knows the folder may be the run's.
        if (journal_ != nullptr)
            journal_->Folder(Below(W, Directory), folders.substr(0, slash + 1));
        err = files_.MakeFolder(parent, part);
        if (err && err != std::errc::file_exists) return err;
        const bool made = !err;
        auto next = files_.OpenSubFolder(parent, part, err);
        if (!next) return FolderOnTheWay(parent, part, err);
        if (made) Report(W, TOutcomeKind::FolderMade, parentPath, part, {}, {});
        at = std::move(next);
    }
    if (options_.DryRun) {
        TEntryInfo info;
        if (!missing && !files_.LookUp(*at, leaf, false, info)) return ErrnoCode(EEXIST);
        W.Vacated.Insert(TNameSet::Hash(Name));  // the moves after it see its name free
        return {};
    }
    const std::error_code err = MoveJournaled(
        journal_, *W.Sink, Below(W, Directory), Name, NewName, [&](TMoveNotes* Notes) {
            if (Notes == nullptr) return files_.MoveEntryInto(Folder, Name, *at, leaf, nullptr);
            TNotesBelow below(*Notes, folders);
            return files_.MoveEntryInto(Folder, Name, *at, leaf, &below);
        });
    if (!err) {
        // The walk may list that folder later: the entry is not handled there again.
        const std::lock_guard<std::mutex> hold(movedInLock_);
        movedIn_.insert(Directory + NewName);
        anyMovedIn_.store(true, std::memory_order_release);
    }
    return err;
}

bool TRenameRun::MovedIn(const std::string& Directory, const std::string& Name) const {
    if (!anyMovedIn_.load(std::memory_order_acquire)) return false;
    const std::lock_guard<std::mutex> hold(movedInLock_);
    return movedIn_.count(Directory + Name) != 0;
}

void TRenameRun::AddNamesBelow(FolderHandle& Folder, const std::vector<TPlanned>& Plan,
                               std::vector<std::string>& Others) {
    std::set<std::string> seen;
    for (const TPlanned& p : Plan) {
        if (p.Refusal || !IsNewPath(p.NewName)) continue;
        const std::string folders = p.NewName.substr(0, p.NewName.rfind('/') + 1);
        if (!seen.insert(folders).second) continue;
        std::unique_ptr<FolderHandle> at;
        std::error_code err;
        for (size_t begin = 0; begin < folders.size();) {
            const size_t slash = folders.find('/', begin);
            at = files_.OpenSubFolder(at ? *at : Folder, folders.substr(begin, slash - begin), err);
            if (!at) break;
            begin = slash + 1;
        }
        if (!at) continue;  // to be made: nothing is in it
        TSearchRec rec;
        auto listing = files_.List(*at, {}, faAnyFile, false, rec, err);
        for (; !err; err = listing->FindNext(rec))
            if (!IsDotOrDotDot(rec.Name)) Others.push_back(folders + rec.Name);
    }
}

}  // namespace tavrix
