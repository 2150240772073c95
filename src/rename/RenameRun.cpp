#include "RenameRun.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "Plan.h"
#include "patterns/FastStringUtils.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

// "NEW_PATTERN: {foo} is no token (see --help), at character 3".
std::string PatternWords(const TPatternError& Error) {
    return PatternLabel(Error) + ": " + Error.Message + ", at character " +
           std::to_string(Error.Position);
}

}  // namespace

TRenameRun::TRenameRun(const TRunOptions& Options, TJobObserver& Observer, FileSystem& Files,
                       std::stop_token Stop)
    : view_(Observer),
      files_(Files),
      stop_(std::move(Stop)),
      options_(Options),
      tallying_(Observer) {
    root_ = WithTrailingSlash(Options.Folder);
    oldPattern_ = FromUtf8(Options.OldPattern);
    newPattern_ = FromUtf8(Options.NewPattern);
    replacer_ = std::make_unique<TPatternReplacer>(oldPattern_, newPattern_);
    work_.Replacer = replacer_.get();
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
    const std::string_view fixedEnd = replacer_->FixedEnd();
    fixedEndFails_ = !fixedEnd.empty() && !finder_.NamePasses(std::string(fixedEnd));
    composedNames_ = !Options.Extended.On && Options.NewPattern.find_first_of(
                                                 std::string_view("/\0", 2)) == std::string::npos;
    plainNewNames_ = composedNames_ && IsPrintableAsciiNoBackslash(Options.NewPattern);
    if (Options.ReplaceInvalidOn) {  // new names change after the replacer made them
        plainNewNames_ = false;
        fixedEndFails_ = false;
    }
    const TFilterOptions& filters = Options.Filters;
    filtering_ = filters.Any();
    finder_.SetHiddenFolders(filters.Hidden);
    for (const std::string& glob : filters.Exclude) {
        auto test = std::make_unique<TFileFinder>();
        test->SetIgnoreCase(true);
        test->SetFuzzySearch(true);
        test->SetFilename(glob);
        excluded_.push_back(std::move(test));
    }
    work_.Sink = &tallying_;
    work_.Finder = &finder_;
    if (Options.Extended.On) SetUpExtendedMode();
}

void TRenameRun::SetUpExtendedMode() {
    const TExtendedOptions& x = options_.Extended;
    TPatternError error;
    extended_ = MakeExtendedPattern(error);
    if (!extended_) {
        refusal_ = {std::make_error_code(std::errc::invalid_argument), PatternWords(error)};
        return;
    }
    work_.Pattern = extended_.get();
    keepOtherNames_ = x.SuffixOnConflict;
    walkRenamed_ = options_.SubFolders && !options_.Listed;
    // Times and sizes only when the order or a token uses them (one lstat an entry).
    finder_.SetReadDetails(extended_->UsesModified() || extended_->UsesSize() ||
                           x.Sort == TSortKey::Modified || x.Sort == TSortKey::Size);
}

void TRenameRun::TTallying::EntryDone(const TEntryOutcome& Outcome, const TTally&) {
    Count(tally_, Outcome.Kind);
    view_.EntryDone(Outcome, tally_);
}

void TRenameRun::TTallying::Walking(const std::string& Folder, const TTally&) {
    ++tally_.Listed;
    view_.Walking(Folder, tally_);
}

TWalkState TRenameRun::TFolderVisitor::Visit(const TWalkEntry& Entry) {
    if (Entry.Passed)
        run_.HandleFoundEntry(work_, Entry);
    else if (run_.keepOtherNames_)
        work_.OtherNames.push_back(Entry.Record.Name);
    return TWalkState::Continue;
}

TWalkState TRenameRun::TFolderVisitor::Listed(const std::string& Directory, FolderHandle& Folder,
                                              std::vector<TSubFolder>& SubFolders) {
    if (run_.extended_) run_.HandleListedFolder(work_, Directory, Folder);
    run_.ChooseSubFolders(work_, Directory, SubFolders);
    return TWalkState::Continue;
}

bool TRenameRun::NamePasses(TFolderWork& W, const std::string& Name, TNameFacts& Facts) const {
    if (extended_) {
        Facts = {};
        return W.Pattern->NamePasses(Name);
    }
    return W.Finder->NamePasses(Name, Facts);
}

void TRenameRun::ChooseSubFolders(TFolderWork& W, const std::string& Directory,
                                  std::vector<TSubFolder>& Names) const {
    if (extended_)
        std::sort(Names.begin(), Names.end(), [](const TSubFolder& A, const TSubFolder& B) {
            return NaturalLess(A.Name, B.Name);
        });
    if (!walkRenamed_) {
        std::erase_if(Names, [&](const TSubFolder& Sub) {
            return !MayEnter(W, Directory, Sub.Name) ||
                   (filtering_ && !MayEnterFiltered(Directory, Sub.Name)) ||
                   MovedIn(Directory, Sub.Name);
        });
        return;
    }
    // The folder's moves are all made (its listing was closed first), so the names listed are
    // the names before them: a renamed folder is now under its new name (a dry run: would be).
    std::erase_if(Names, [&](TSubFolder& Sub) {
        if ((filtering_ && !MayEnterFiltered(Directory, Sub.Name)) || MovedIn(Directory, Sub.Name))
            return true;
        const auto renamed = W.FolderNewNames.find(Sub.Name);
        if (renamed == W.FolderNewNames.end()) return false;
        const std::string& now = renamed->second;
        // Moved elsewhere (a new name with "/"), or hidden now: not walked, as such folders are
        // not.
        if (now.find('/') != std::string::npos ||
            (!now.empty() && now[0] == '.' && !options_.Filters.Hidden))
            return true;
        Sub.Called = now;
        if (!options_.DryRun) Sub.Name = now;
        return false;
    });
    W.FolderNewNames.clear();
}

void TRenameRun::FolderRenamed(TFolderWork& W, const std::string& Directory,
                               const std::string& Name, const std::string& NewName) const {
    W.RenamedFolders.insert(Directory + Name + "/");
    W.ProducedFolders.insert(Directory + NewName + "/");
    if (walkRenamed_) W.FolderNewNames[Name] = NewName;
}

std::unique_ptr<TExtendedPattern> TRenameRun::MakeExtendedPattern(TPatternError& Error) const {
    const TExtendedOptions& x = options_.Extended;
    return TExtendedPattern::Make(AllRules(options_), {x.Regex, x.CaseSensitive, LoadAsciiSpeller},
                                  Error);
}

std::unique_ptr<FolderHandle> TRenameRun::Begin() {
    journal_ = nullptr;
    journalPath_.clear();
    std::error_code error;
    auto root = files_.OpenFolder(root_, error);
    if (!root) {
        HandleListingError(work_, root_, error);
        return root;
    }
    if (options_.DryRun || journalFolder_.empty()) return root;
    // The journal names the folder as it was opened: absolute, without links, and what
    // identifies it, so that an undo from anywhere finds this folder or refuses.
    TJournalHeader header{{}, {}, options_, {}, {}, {}};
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
    if (tallying_.Tally().Renamed > 0) journalPath_ = journalWriter_.Path();
    journalIncomplete_ = static_cast<bool>(journalWriter_.Error());
    journalLost_ = journalWriter_.Lost();
}

TJobResult TRenameRun::Execute() {
    if (refusal_) {
        TJobResult refused;
        refused.Refused = refusal_;
        view_.Finished(refused);
        return refused;
    }
    bool stopped = false;
    std::vector<TListedEntry> listed;
    if (options_.Listed) listed = ResolveList();
    if (options_.Listed && listed.empty()) {
        // Nothing to rename: no folder is opened and no journal kept.
    } else if (auto root = Begin()) {
        struct Ending {
            TRenameRun* run;
            ~Ending() { run->End(); }
        } ending{this};
        if (options_.Listed) {
            stopped = WalkList(*root, listed);
        } else if (const int workers = InFlight(*root); workers > 1) {
            stopped = WalkSideBySide(std::move(root), workers);
        } else {
            TFolderVisitor visitor(*this, work_);
            finder_.StartIn(*root, visitor, stop_);
            stopped = finder_.Stopped();
        }
    }
    TJobResult result;
    result.Tally = tallying_.Tally();
    result.Stopped = stopped;
    result.Unjournaled = unjournaled_;
    result.JournalPath = journalPath_;
    result.JournalIncomplete = journalIncomplete_;
    result.JournalLost = journalLost_;
    view_.Finished(result);
    return result;
}

bool TRenameRun::Excluded(const std::string& Name) const {
    if (excluded_.empty()) return false;
    // The tests keep their buffers, and folders side by side ask from their own threads.
    const std::lock_guard<std::mutex> hold(excludedLock_);
    for (const auto& test : excluded_)
        if (test->NamePasses(Name)) return true;
    return false;
}

bool TRenameRun::Chosen(const TSearchRec& Entry) const {
    const TFilterOptions& f = options_.Filters;
    const bool folder = (Entry.Attr & faDirectory) != 0;
    if ((f.FilesOnly && folder) || (f.FoldersOnly && !folder)) return false;
    return !Excluded(Entry.Name);
}

bool TRenameRun::MayEnterFiltered(const std::string& Directory, const std::string& Name) const {
    const TFilterOptions& f = options_.Filters;
    if (f.MaxDepth >= 0) {
        const std::string_view below = BelowFolder(Directory, root_);
        const auto depth = std::count(below.begin(), below.end(), '/');  // of Directory
        if (depth + 1 > f.MaxDepth) return false;
    }
    return !Excluded(Name);
}

void TRenameRun::EnterFolder(TFolderWork& W, const std::string& Directory, FolderHandle& Folder) {
    if (Directory == W.Directory) return;
    W.Directory = Directory;
    W.Below.assign(BelowFolder(W.Directory, root_));
    W.PlainDirectory = IsPrintableAsciiNoBackslash(W.Directory);
    W.Rules = files_.NameRules(Folder);
    W.Produced.Clear();
    W.Vacated.Clear();
    W.Parkings = 0;
}

std::error_code TRenameRun::Move(TFolderWork& W, FolderHandle& Folder, const std::string& Directory,
                                 const TSearchRec& Entry, const std::string& Name,
                                 const std::string& NewName, bool Plain) {
    if (extended_ && IsNewPath(NewName)) return MoveInto(W, Folder, Directory, Name, NewName);
    if (const std::error_code refused =
            composedNames_ ? CheckComposedName(NewName) : CheckNewName(NewName))
        return refused;
    if (const std::error_code refused = CheckNameRules(W.Rules, NewName)) return refused;
    if (options_.DryRun) return PlanMove(W, Folder, Entry, NewName);
    return MoveJournaled(
        journal_, *W.Sink, Below(W, Directory), Name, NewName,
        [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, Name, NewName, Notes); }, Plain);
}

// Dry run: what the move would answer after the moves planned so far in this folder.
std::error_code TRenameRun::PlanMove(TFolderWork& W, FolderHandle& Folder, const TSearchRec& Entry,
                                     const std::string& NewName) {
    // The slots that the sets will be asked about are fetched while the file system answers:
    // at 100,000 names each set is megabytes, and each look-up would wait for memory.
    const uint64_t target = TNameSet::Hash(NewName);
    const uint64_t source = TNameSet::Hash(Entry.Name);
    W.Produced.Prefetch(target);
    W.Vacated.Prefetch(source);
    std::error_code err = files_.CheckListedMove(Folder, Entry, NewName);
    if (W.Produced.Contains(target)) return ErrnoCode(EEXIST);
    if (err == std::errc::file_exists && W.Vacated.Contains(target)) err.clear();
    if (!err) {
        // Planned: the moves after it see the new name taken and the old one free.
        W.Produced.Insert(target);
        W.Vacated.Insert(source);
    }
    return err;
}

void TRenameRun::Report(TFolderWork& W, TOutcomeKind Kind, const std::string& Directory,
                        const std::string& Name, const std::string& NewName, std::error_code Reason,
                        std::string_view Other, bool Plain) {
    W.Sink->EntryDone(TEntryOutcome{Kind, Directory, Name, NewName, Reason, Other, Plain}, {});
}

bool TRenameRun::MayEnter(const TFolderWork& W, const std::string& Directory,
                          const std::string& Name) {
    if (W.RenamedFolders.empty()) return true;
    const std::string path = Directory + Name + "/";
    return W.RenamedFolders.count(path) == 0 && W.ProducedFolders.count(path) == 0;
}

void TRenameRun::HandleListingError(TFolderWork& W, const std::string& Directory,
                                    std::error_code Error) {
    Report(W, TOutcomeKind::Unreadable, Directory, std::string(), std::string(), Error);
}

void TRenameRun::HandleFoundEntry(TFolderWork& W, const TWalkEntry& Found) {
    const TSearchRec& SearchRec = Found.Record;
    const std::string& name = SearchRec.Name;
    if ((SearchRec.Attr & faDirectory) && IsDotOrDotDot(name)) return;
    if (filtering_ && !Chosen(SearchRec)) return;
    if (extended_) {
        if (MovedIn(Found.Directory, name)) return;  // moved here from above by this run
        W.Gathered.push_back(SearchRec);             // handled when the folder's listing has ended
        return;
    }
    // Each listing is one folder's, and the finder numbers them: the folder is asked about
    // once a listing, not once an entry.
    if (W.Listing != Found.Listing) {
        EnterFolder(W, Found.Directory, Found.Folder);
        W.Listing = Found.Listing;
    }
    // A dry run moves nothing, so its listing shows only names that were there: a name it plans
    // to produce was free (never listed) or planned away first (listed once already, before).
    if (!options_.DryRun && !W.Produced.Empty() && W.Produced.Contains(TNameSet::Hash(name)))
        return;
    // Plain ASCII is worked on as bytes; anything else as the name test decoded it (then it is
    // no plain ASCII), or decoded here.
    const Text* decoded = Found.Name.Decoded;
    if (decoded != nullptr || !(Found.Name.Ascii ? W.Replacer->ReplaceKnownAscii(name, W.NewName)
                                                 : W.Replacer->ReplaceAscii(name, W.NewName))) {
        if (decoded == nullptr) {
            FromUtf8(name, W.Decoded);
            decoded = &W.Decoded;
        }
        ToUtf8(W.Replacer->Replace(*decoded), W.NewName);
    }
    if (options_.ReplaceInvalidOn) ReplaceInvalid(W.Rules, options_.ReplaceInvalid, W.NewName);
    // Names that need no escape are told so once, here, for the journal and the report.
    const bool plain = plainNewNames_ && W.PlainDirectory && IsPrintableAsciiNoBackslash(name);
    HandleEntry(W, W.Directory, SearchRec, W.NewName, Found.Folder, {}, {}, nullptr, plain);
}

void TRenameRun::HandleEntry(TFolderWork& W, const std::string& Directory, const TSearchRec& Entry,
                             const std::string& NewName, FolderHandle& Folder,
                             std::error_code Refusal, std::string_view Other,
                             const std::string* Parked, bool Plain) {
    const std::string& name = Entry.Name;
    if (Refusal) {
        Report(W, TOutcomeKind::Skipped, Directory, name, NewName, Refusal, Other);
    } else if (SameName(NewName, name)) {
        Report(W, TOutcomeKind::Unchanged, Directory, name, NewName, {}, {}, Plain);
    } else if (const std::error_code err =
                   Move(W, Folder, Directory, Entry,
                        Parked != nullptr && !options_.DryRun ? *Parked : name, NewName,
                        Plain && Parked == nullptr)) {
        // An entry that stepped aside and cannot take its new name goes back, or says where it is.
        std::string where;
        if (Parked != nullptr && !options_.DryRun &&
            MoveJournaled(
                journal_, *W.Sink, Below(W, Directory), *Parked, name,
                [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, *Parked, name, Notes); }))
            where = "left as " + Directory + *Parked;
        Report(W, TOutcomeKind::Skipped, Directory, name, NewName, err, where);
    } else {
        // The set is asked only about listed names that pass the name test (a real run in the
        // default mode), and a dry run asks it about every planned target: a real run keeps only
        // the names the walk could meet again, usually none ("*.txt" -> "{$1}.ini"). In the
        // default mode NewName is the one the replacer made last (HandleFoundEntry), so its
        // end may already tell.
        if (!options_.DryRun && !extended_ &&
            !(fixedEndFails_ && W.Replacer->LastEndedWithFixedEnd()) &&
            W.Finder->NamePasses(NewName))
            W.Produced.Insert(TNameSet::Hash(NewName));  // a dry run's PlanMove did its own
        if (Entry.Attr & faDirectory) FolderRenamed(W, Directory, name, NewName);
        Report(W, TOutcomeKind::Renamed, Directory, name, NewName, {}, {}, Plain);
    }
}

}  // namespace tavrix
