#include "RenameRun.h"

#include "patterns/FastStringUtils.h"
#include "platform/Path.h"

namespace tavrix {

namespace {}  // namespace

TRenameRun::TRenameRun(const TRunOptions& Options, TJobObserver& Observer, FileSystem& Files,
                       std::stop_token Stop)
    : view_(Observer), files_(Files), stop_(std::move(Stop)), options_(Options) {
    root_ = WithTrailingSlash(Options.Folder);
    oldPattern_ = FromUtf8(Options.OldPattern);
    newPattern_ = FromUtf8(Options.NewPattern);
    // The wildcard name test ignoring case, every kind of entry (hidden ones and folders too),
    // no details read (the run uses only the name and the folder bit).
    finder_.SetFileAttr(faAnyFile);
    finder_.SetIgnoreCase(true);
    finder_.SetFuzzySearch(true);
    finder_.SetReadDetails(false);
    finder_.SetRoot(root_);
    finder_.SetSubFolders(Options.SubFolders);
    finder_.SetFilename(Options.OldPattern);
    finder_.SetFiles(Files);
    finder_.OnFileFound = [this](TFileFinder& Sender, const std::string& Directory,
                                 const TSearchRec& SearchRec) {
        HandleFoundEntry(Directory, SearchRec, *Sender.CurrentFolder());
    };
    finder_.OnSubFolder = [this](TFileFinder&, const std::string& Directory,
                                 const std::string& Name,
                                 bool& Enter) { Enter = MayEnter(Directory, Name); };
    finder_.OnListingError = [this](TFileFinder&, const std::string& Directory,
                                    std::error_code Error) {
        HandleListingError(Directory, Error);
    };
    finder_.SetStatusLabel([this](const std::string& Directory) {
        ++tally_.Listed;
        view_.Walking(Directory, tally_);
    });
}

std::unique_ptr<FolderHandle> TRenameRun::Begin() {
    journal_ = nullptr;
    journalPath_.clear();
    std::error_code error;
    auto root = files_.OpenFolder(root_, error);
    if (!root) {
        HandleListingError(root_, error);
        return root;
    }
    if (options_.DryRun || journalFolder_.empty()) return root;
    // The journal names the folder as it was opened: absolute, without links, and what
    // identifies it, so that an undo from anywhere finds this folder or refuses.
    TJournalHeader header{{}, {}, options_, {}, {}};
    TProblem problem;
    if (const std::error_code err = files_.Identify(*root, header.FolderId, &header.Run.Folder))
        problem = {err,
                   "cannot tell the absolute path of " + options_.Folder + ": " + err.message()};
    else
        problem = journalWriter_.Start(journalFolder_, std::move(header));
    if (problem) {
        unjournaled_ = true;
        view_.Warning("this run cannot be undone: no journal: " + problem.Words);
    } else {
        journal_ = &journalWriter_;
    }
    return root;
}

void TRenameRun::End() {
    if (journal_ == nullptr) return;
    journal_ = nullptr;
    journalWriter_.Close();
    if (tally_.Renamed > 0) journalPath_ = journalWriter_.Path();
}

TJobResult TRenameRun::Execute() {
    if (const auto root = Begin()) {
        struct Ending {
            TRenameRun* run;
            ~Ending() { run->End(); }
        } ending{this};
        finder_.StartIn(*root, stop_);
    }
    TJobResult result;
    result.Tally = tally_;
    result.Stopped = finder_.Stopped();
    result.Unjournaled = unjournaled_;
    result.JournalPath = journalPath_;
    view_.Finished(result);
    return result;
}

std::string TRenameRun::NewNameFor(const std::string& Name) const {
    return ToUtf8(ReplaceByPattern(FromUtf8(Name), oldPattern_, newPattern_, 0));
}

void TRenameRun::EnterFolder(const std::string& Directory) {
    if (Directory == folder_) return;
    folder_ = Directory;
    produced_.Clear();
    vacated_.Clear();
}

std::error_code TRenameRun::Move(FolderHandle& Folder, const std::string& Directory,
                                 const std::string& Name, const std::string& NewName) {
    if (const std::error_code refused = CheckNewName(NewName)) return refused;
    if (options_.DryRun) return PlanMove(Folder, Directory, Name, NewName);
    return MoveJournaled(
        journal_, view_, BelowFolder(Directory, root_), Name, NewName,
        [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, Name, NewName, Notes); });
}

// Dry run: what the move would answer after the moves planned so far in this folder.
std::error_code TRenameRun::PlanMove(FolderHandle& Folder, const std::string&,
                                     const std::string& Name, const std::string& NewName) {
    const uint64_t target = TNameSet::Hash(NewName);
    if (produced_.Contains(target)) return ErrnoCode(EEXIST);
    std::error_code err = files_.CheckMoveEntry(Folder, Name, NewName);
    if (err == std::errc::file_exists && vacated_.Contains(target)) err.clear();
    return err;
}

void TRenameRun::Report(TOutcomeKind Kind, const std::string& Directory, const std::string& Name,
                        const std::string& NewName, std::error_code Reason) {
    view_.EntryDone(TEntryOutcome{Kind, Directory, Name, NewName, Reason}, tally_);
}

bool TRenameRun::MayEnter(const std::string& Directory, const std::string& Name) const {
    if (renamedFolders_.empty()) return true;
    const std::string path = Directory + Name + "/";
    return renamedFolders_.count(path) == 0 && producedFolders_.count(path) == 0;
}

void TRenameRun::HandleListingError(const std::string& Directory, std::error_code Error) {
    ++tally_.Unreadable;
    Report(TOutcomeKind::Unreadable, Directory, std::string(), std::string(), Error);
}

void TRenameRun::HandleFoundEntry(const std::string& Directory, const TSearchRec& SearchRec,
                                  FolderHandle& Folder) {
    const std::string& name = SearchRec.Name;
    if ((SearchRec.Attr & faDirectory) && IsDotOrDotDot(name)) return;
    EnterFolder(Directory);
    if (produced_.Contains(TNameSet::Hash(name))) return;

    const std::string newName = NewNameFor(name);
    if (newName == name) {
        ++tally_.Unchanged;
        Report(TOutcomeKind::Unchanged, Directory, name, newName, {});
    } else if (const std::error_code err = Move(Folder, Directory, name, newName)) {
        ++tally_.Skipped;
        Report(TOutcomeKind::Skipped, Directory, name, newName, err);
    } else {
        ++tally_.Renamed;
        produced_.Insert(TNameSet::Hash(newName));
        if (options_.DryRun) vacated_.Insert(TNameSet::Hash(name));
        if (SearchRec.Attr & faDirectory) {
            renamedFolders_.insert(Directory + name + "/");
            producedFolders_.insert(Directory + newName + "/");
        }
        Report(TOutcomeKind::Renamed, Directory, name, newName, {});
    }
}

}  // namespace tavrix
