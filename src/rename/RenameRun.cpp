#include "RenameRun.h"

#include "patterns/FastStringUtils.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

std::error_code FromErrno(int Error) {
    return {Error, std::generic_category()};
}

}  // namespace

void SetUpFinder(TFileFinder& Finder, const TRunOptions& Options, FileSystem& Files) {
    Finder.SetFileAttr(faAnyFile);
    Finder.SetIgnoreCase(true);
    Finder.SetFuzzySearch(true);
    Finder.SetReadDetails(false);
    Finder.SetRoot(WithTrailingSlash(Options.Folder));
    Finder.SetSubFolders(Options.SubFolders);
    Finder.SetFilename(Options.OldPattern);
    Finder.SetFiles(Files);
}

TRenameRun::TRenameRun(TRunView& View, FileSystem& Files) : view_(View), files_(Files) {}

TRenameRun::TRenameRun(const TRunOptions& Options, TRunView& View, FileSystem& Files)
    : TRenameRun(View, Files) {
    Prepare(Options);
}

void TRenameRun::Prepare(const TRunOptions& Options) {
    options_ = Options;
    root_ = WithTrailingSlash(Options.Folder);
    renamed_ = unchanged_ = skipped_ = unreadable_ = 0;
    oldPattern_ = FromUtf8(Options.OldPattern);
    newPattern_ = FromUtf8(Options.NewPattern);
    folder_.clear();
    produced_.Clear();
    vacated_.Clear();
    renamedFolders_.clear();
    producedFolders_.clear();
}

std::unique_ptr<FolderHandle> TRenameRun::Begin() {
    journal_ = nullptr;
    journalPath_.clear();
    int error = 0;
    auto root = files_.OpenFolder(root_, error);
    if (!root) {
        HandleListingError(root_, std::error_code(error, std::generic_category()));
        return root;
    }
    if (options_.DryRun || journalFolder_.empty()) return root;
    // The journal names the folder as it was opened: absolute, without links, and what
    // identifies it, so that an undo from anywhere finds this folder or refuses.
    TJournalHeader header{{}, {}, options_, {}, {}};
    std::string problem;
    if (const int err = files_.Identify(*root, header.FolderId, &header.Run.Folder); err != 0)
        problem = "cannot tell the absolute path of " + options_.Folder + ": " +
                  std::error_code(err, std::generic_category()).message();
    else
        problem = journalWriter_.Start(journalFolder_, std::move(header));
    if (!problem.empty())
        view_.Warning("this run cannot be undone: no journal: " + problem);
    else
        journal_ = &journalWriter_;
    return root;
}

void TRenameRun::End() {
    if (journal_ == nullptr) return;
    journal_ = nullptr;
    journalWriter_.Close();
    if (renamed_ > 0) journalPath_ = journalWriter_.Path();
}

int32_t TRenameRun::Execute() {
    SetUpFinder(finder_, options_, files_);
    finder_.OnFileFound = [this](TFileFinder&, const std::string& Directory,
                                 const TSearchRec& SearchRec, bool& Stop) {
        HandleFoundEntry(Directory, SearchRec, Stop, finder_.CurrentFolder());
    };
    finder_.OnSubFolder = [this](TFileFinder&, const std::string& Directory,
                                 const std::string& Name,
                                 bool& Enter) { Enter = MayEnter(Directory, Name); };

    finder_.OnListingError = [this](TFileFinder&, const std::string& Directory,
                                    std::error_code Error) {
        HandleListingError(Directory, Error);
    };
    finder_.SetStatusLabel([this](const std::string& Directory) { view_.EntryListed(Directory); });
    finder_.SetMessagePump([this] { view_.ProcessMessages(); });
    struct Ending {
        TRenameRun* run;
        ~Ending() { run->End(); }
    };
    if (const auto root = Begin()) {
        Ending ending{this};
        finder_.StartIn(*root);
    }
    return renamed_;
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

std::error_code TRenameRun::Move(FolderHandle* Folder, const std::string& Directory,
                                 const std::string& Name, const std::string& NewName) {
    if (const std::error_code refused = CheckNewName(NewName)) return refused;
    if (options_.DryRun) return PlanMove(Folder, Directory, Name, NewName);
    return MoveJournaled(
        journal_, view_, BelowFolder(Directory, root_), Name, NewName, [&](TMoveNotes* Notes) {
            return Folder != nullptr ? files_.MoveEntry(*Folder, Name, NewName, Notes)
                                     : files_.MoveFile(Directory + Name, Directory + NewName);
        });
}

// Dry run: what the move would answer after the moves planned so far in this folder.
std::error_code TRenameRun::PlanMove(FolderHandle* Folder, const std::string& Directory,
                                     const std::string& Name, const std::string& NewName) {
    const uint64_t target = TNameSet::Hash(NewName);
    if (produced_.Contains(target)) return FromErrno(EEXIST);
    std::error_code err = Folder != nullptr
                              ? files_.CheckMoveEntry(*Folder, Name, NewName)
                              : files_.CheckMove(Directory + Name, Directory + NewName);
    if (err == std::errc::file_exists && vacated_.Contains(target)) err.clear();
    return err;
}

void TRenameRun::Report(TOutcomeKind Kind, const std::string& Directory, const std::string& Name,
                        const std::string& NewName, std::error_code Reason) {
    view_.EntryHandled(TEntryOutcome{Kind, Directory, Name, NewName, Reason});
}

bool TRenameRun::MayEnter(const std::string& Directory, const std::string& Name) const {
    if (renamedFolders_.empty()) return true;
    const std::string path = Directory + Name + "/";
    return renamedFolders_.count(path) == 0 && producedFolders_.count(path) == 0;
}

void TRenameRun::HandleListingError(const std::string& Directory, std::error_code Error) {
    ++unreadable_;
    Report(TOutcomeKind::Unreadable, Directory, std::string(), std::string(), Error);
}

void TRenameRun::HandleFoundEntry(const std::string& Directory, const TSearchRec& SearchRec,
                                  bool& Stop, FolderHandle* Folder) {
    const std::string& name = SearchRec.Name;
    if ((SearchRec.Attr & faDirectory) && IsDotOrDotDot(name)) return;
    EnterFolder(Directory);
    if (produced_.Contains(TNameSet::Hash(name))) return;

    view_.ShowEntry(Directory, name);
    const std::string newName = NewNameFor(name);
    if (newName == name) {
        ++unchanged_;
        Report(TOutcomeKind::Unchanged, Directory, name, newName, {});
    } else if (const std::error_code err = Move(Folder, Directory, name, newName)) {
        ++skipped_;
        Report(TOutcomeKind::Skipped, Directory, name, newName, err);
    } else {
        ++renamed_;
        produced_.Insert(TNameSet::Hash(newName));
        if (options_.DryRun) vacated_.Insert(TNameSet::Hash(name));
        if (SearchRec.Attr & faDirectory) {
            renamedFolders_.insert(Directory + name + "/");
            producedFolders_.insert(Directory + newName + "/");
        }
        Report(TOutcomeKind::Renamed, Directory, name, newName, {});
    }
    Stop = view_.StopRequested();
    view_.ProcessMessages();
}

}  // namespace tavrix
