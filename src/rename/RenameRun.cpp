#include "RenameRun.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "patterns/FastStringUtils.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

// "NEW_PATTERN: {foo} is no token (see --help), at character 3".
std::string PatternWords(const TPatternError& Error) {
    return std::string(Error.InNewPattern ? "NEW_PATTERN: " : "OLD_PATTERN: ") + Error.Message +
           ", at character " + std::to_string(Error.Position);
}

}  // namespace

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
    if (Options.Extended.On) SetUpExtendedMode();
}

void TRenameRun::SetUpExtendedMode() {
    const TExtendedOptions& x = options_.Extended;
    TPatternError error;
    extended_ = TExtendedPattern::Make(options_.OldPattern, options_.NewPattern,
                                       {x.Regex, x.CaseSensitive}, error);
    if (!extended_) {
        refusal_ = {std::make_error_code(std::errc::invalid_argument), PatternWords(error)};
        return;
    }
    finder_.NameTest = [this](const std::string& Name) { return extended_->NamePasses(Name); };
    // Times and sizes only when the order or a token uses them (one lstat an entry).
    finder_.SetReadDetails(extended_->UsesModified() || x.Sort == TSortKey::Modified ||
                           x.Sort == TSortKey::Size);
    finder_.OnListed = [this](TFileFinder&, const std::string& Directory, FolderHandle& Folder) {
        HandleListedFolder(Directory, Folder);
    };
    finder_.SortSubFolders = [](std::vector<std::string>& Names) {
        std::sort(Names.begin(), Names.end(),
                  [](const std::string& A, const std::string& B) { return NaturalLess(A, B); });
    };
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
    if (refusal_) {
        TJobResult refused;
        refused.Refused = refusal_;
        view_.Finished(refused);
        return refused;
    }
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

void TRenameRun::EnterFolder(const std::string& Directory, FolderHandle& Folder) {
    if (Directory == folder_) return;
    folder_ = Directory;
    rules_ = files_.NameRules(Folder);
    produced_.Clear();
    vacated_.Clear();
}

std::error_code TRenameRun::Move(FolderHandle& Folder, const std::string& Directory,
                                 const std::string& Name, const std::string& NewName) {
    if (const std::error_code refused = CheckNewName(NewName)) return refused;
    if (const std::error_code refused = CheckNameRules(rules_, NewName)) return refused;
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
                        const std::string& NewName, std::error_code Reason,
                        const std::string& Other) {
    view_.EntryDone(TEntryOutcome{Kind, Directory, Name, NewName, Reason, Other}, tally_);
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
    if (extended_) {
        gathered_.push_back(SearchRec);  // handled when the folder's listing has ended
        return;
    }
    EnterFolder(Directory, Folder);
    if (produced_.Contains(TNameSet::Hash(name))) return;
    HandleEntry(Directory, SearchRec, NewNameFor(name), Folder, {}, {});
}

void TRenameRun::HandleEntry(const std::string& Directory, const TSearchRec& Entry,
                             const std::string& NewName, FolderHandle& Folder,
                             std::error_code Refusal, const std::string& Other,
                             const std::string* Parked) {
    const std::string& name = Entry.Name;
    if (Refusal) {
        ++tally_.Skipped;
        Report(TOutcomeKind::Skipped, Directory, name, NewName, Refusal, Other);
    } else if (NewName == name) {
        ++tally_.Unchanged;
        Report(TOutcomeKind::Unchanged, Directory, name, NewName, {});
    } else if (const std::error_code err =
                   Move(Folder, Directory, Parked != nullptr && !options_.DryRun ? *Parked : name,
                        NewName)) {
        ++tally_.Skipped;
        // An entry that stepped aside and cannot take its new name goes back, or says where it is.
        std::string where;
        if (Parked != nullptr && !options_.DryRun &&
            MoveJournaled(
                journal_, view_, BelowFolder(Directory, root_), *Parked, name,
                [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, *Parked, name, Notes); }))
            where = "left as " + Directory + *Parked;
        Report(TOutcomeKind::Skipped, Directory, name, NewName, err, where);
    } else {
        ++tally_.Renamed;
        produced_.Insert(TNameSet::Hash(NewName));
        if (options_.DryRun) vacated_.Insert(TNameSet::Hash(name));
        if (Entry.Attr & faDirectory) {
            renamedFolders_.insert(Directory + name + "/");
            producedFolders_.insert(Directory + NewName + "/");
        }
        Report(TOutcomeKind::Renamed, Directory, name, NewName, {});
    }
}

void TRenameRun::HandleListedFolder(const std::string& Directory, FolderHandle& Folder) {
    std::vector<TSearchRec> entries = std::move(gathered_);
    gathered_.clear();
    EnterFolder(Directory, Folder);
    const TExtendedOptions& x = options_.Extended;
    if (x.CounterPerFolder) numbered_ = 0;

    struct Item {
        const TSearchRec* Entry;
        std::optional<std::tm> Captured;
    };
    std::vector<Item> items;
    items.reserve(entries.size());
    const bool dates = extended_->UsesCaptured() || x.Sort == TSortKey::Captured;
    for (const TSearchRec& e : entries) {
        Item item{&e, std::nullopt};
        std::tm captured{};
        if (dates && !stop_.stop_requested() && !files_.CaptureTime(Folder, e.Name, captured))
            item.Captured = captured;
        items.push_back(item);
    }
    // The run's order; entries without what the order needs (no capture date) come last, and
    // ties go by name (backwards too when descending), so that the preview and the run number
    // alike whatever the listing order.
    const auto less = [&](const Item& A, const Item& B) {
        const TSearchRec& a = *A.Entry;
        const TSearchRec& b = *B.Entry;
        switch (x.Sort) {
            case TSortKey::Modified:
                if (a.Time != b.Time) return (a.Time < b.Time) != x.Descending;
                break;
            case TSortKey::Size:
                if (a.Size != b.Size) return (a.Size < b.Size) != x.Descending;
                break;
            case TSortKey::Captured:
                if (A.Captured.has_value() != B.Captured.has_value()) return A.Captured.has_value();
                if (A.Captured) {
                    std::tm ta = *A.Captured, tb = *B.Captured;
                    const time_t sa = timegm(&ta), sb = timegm(&tb);
                    if (sa != sb) return (sa < sb) != x.Descending;
                }
                break;
            case TSortKey::Name:
                break;
        }
        return x.Descending ? NaturalLess(b.Name, a.Name) : NaturalLess(a.Name, b.Name);
    };
    std::sort(items.begin(), items.end(), less);

    // Every entry's new name first, numbered in that order.
    std::vector<TPlanned> plan;
    plan.reserve(items.size());
    std::string missing;
    for (const Item& item : items) {
        const TSearchRec& e = *item.Entry;
        TPlanned p{&e, {}, {}, {}};
        TEntryFacts facts;
        facts.Counter = x.Start + x.Step * numbered_++;
        if (extended_->UsesModified()) {
            std::tm local{};
            const time_t when = static_cast<time_t>(e.Time);
            if (localtime_r(&when, &local) != nullptr) facts.Modified = local;
        }
        facts.Captured = item.Captured;
        if (!extended_->NewName(e.Name, facts, p.NewName, missing)) {
            p.Refusal = extended_->UsesCaptured() && !facts.Captured ? TRefusal::NoCaptureDate
                                                                     : TRefusal::NoModifiedTime;
            p.NewName.clear();
        }
        plan.push_back(std::move(p));
    }
    CarryOutPlan(Directory, Folder, plan);
}

void TRenameRun::CarryOutPlan(const std::string& Directory, FolderHandle& Folder,
                              std::vector<TPlanned>& Plan) {
    const auto moves = [&](const TPlanned& P) {
        return !P.Refusal && !P.NewName.empty() && P.NewName != P.Entry->Name;
    };
    // Two or more entries that would get one name: none of them moves.
    std::unordered_map<std::string_view, size_t> firstWith;
    for (size_t i = 0; i < Plan.size(); ++i) {
        if (!moves(Plan[i])) continue;
        const auto [at, fresh] = firstWith.emplace(Plan[i].NewName, i);
        if (fresh) continue;
        TPlanned& first = Plan[at->second];
        if (first.Refusal != TRefusal::SameNewName) {
            first.Refusal = TRefusal::SameNewName;
            first.Other = Directory + Plan[i].Entry->Name;
        }
        Plan[i].Refusal = TRefusal::SameNewName;
        Plan[i].Other = Directory + first.Entry->Name;
    }
    // Each move waits for the entry whose present name it takes, if that entry moves too: the
    // moves form chains, which go from the free end, and cycles, of which one entry first steps
    // aside to a temporary name. No two moves share a target, so each waits for one at most.
    std::unordered_map<std::string_view, size_t> moving;  // present name -> entry
    for (size_t i = 0; i < Plan.size(); ++i)
        if (moves(Plan[i])) moving.emplace(Plan[i].Entry->Name, i);
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> waitsFor(Plan.size(), kNone), waitedBy(Plan.size(), kNone);
    for (size_t i = 0; i < Plan.size(); ++i) {
        if (!moves(Plan[i])) continue;
        if (const auto found = moving.find(Plan[i].NewName); found != moving.end()) {
            waitsFor[i] = found->second;
            waitedBy[found->second] = i;
        }
    }
    std::vector<char> done(Plan.size(), 0);
    // From entry i on: i, then the entry that waited for i's name, and so on.
    const auto chain = [&](size_t i, bool Checked) {
        for (bool first = true; i != kNone && !done[i]; i = waitedBy[i], first = false) {
            if (!(first && Checked) && stop_.stop_requested()) return false;
            done[i] = 1;
            HandleEntry(Directory, *Plan[i].Entry, Plan[i].NewName, Folder, Plan[i].Refusal,
                        Plan[i].Other);
        }
        return true;
    };
    // In the planned order: each entry that waits for no other, with the chain behind it.
    for (size_t i = 0; i < Plan.size(); ++i) {
        if (done[i] || (moves(Plan[i]) && waitsFor[i] != kNone)) continue;
        if (stop_.stop_requested() || !chain(i, true)) return;
    }
    // What is left are cycles: the first entry of each steps aside, the others follow, and it
    // takes its new name last. A cycle is carried out whole once begun.
    for (size_t i = 0; i < Plan.size(); ++i) {
        if (done[i]) continue;
        if (stop_.stop_requested()) return;
        done[i] = 1;
        std::string parked;
        const std::error_code stepAside = StepAside(Directory, Folder, Plan[i].Entry->Name, parked);
        size_t next = waitedBy[i];
        while (next != kNone && next != i && !done[next]) {
            done[next] = 1;
            HandleEntry(Directory, *Plan[next].Entry, Plan[next].NewName, Folder, {}, {});
            next = waitedBy[next];
        }
        if (stepAside) {
            HandleEntry(Directory, *Plan[i].Entry, Plan[i].NewName, Folder, stepAside, {});
            continue;
        }
        HandleEntry(Directory, *Plan[i].Entry, Plan[i].NewName, Folder, {}, {}, &parked);
    }
}

std::error_code TRenameRun::StepAside(const std::string& Directory, FolderHandle& Folder,
                                      const std::string& Name, std::string& Parked) {
    // A dry run only notes that the name will be free.
    if (options_.DryRun) {
        vacated_.Insert(TNameSet::Hash(Name));
        Parked = Name;
        return {};
    }
    std::error_code err;
    for (int attempt = 0; attempt < 100; ++attempt) {
        Parked = ".tavrix-cycle-" + std::to_string(++parkings_) + "-" +
                 std::to_string(TNameSet::Hash(Name) % 1'000'000);
        err = MoveJournaled(
            journal_, view_, BelowFolder(Directory, root_), Name, Parked,
            [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, Name, Parked, Notes); });
        if (err != std::errc::file_exists) break;
    }
    return err;
}

}  // namespace tavrix
