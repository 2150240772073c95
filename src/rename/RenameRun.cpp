#include "RenameRun.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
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
    plainNewNames_ = composedNames_ && PlainName(Options.NewPattern);
    work_.Sink = &tallying_;
    work_.Finder = &finder_;
    Attach(finder_, current_);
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
    // Times and sizes only when the order or a token uses them (one lstat an entry).
    finder_.SetReadDetails(extended_->UsesModified() || extended_->UsesSize() ||
                           x.Sort == TSortKey::Modified || x.Sort == TSortKey::Size);
    Attach(finder_, current_);
    finder_.SortSubFolders = [](std::vector<std::string>& Names) {
        std::sort(Names.begin(), Names.end(),
                  [](const std::string& A, const std::string& B) { return NaturalLess(A, B); });
    };
}

void TRenameRun::TTallying::EntryDone(const TEntryOutcome& Outcome, const TTally&) {
    Count(tally_, Outcome.Kind);
    view_.EntryDone(Outcome, tally_);
}

void TRenameRun::TTallying::Walking(const std::string& Folder, const TTally&) {
    ++tally_.Listed;
    view_.Walking(Folder, tally_);
}

void TRenameRun::Attach(TFileFinder& Finder, TFolderWork*& Work) {
    Finder.OnFileFound = [this, &Work](TFileFinder& Sender, const std::string& Directory,
                                       const TSearchRec& SearchRec) {
        HandleFoundEntry(*Work, Directory, SearchRec, *Sender.CurrentFolder());
    };
    Finder.OnSubFolder = [&Work](TFileFinder&, const std::string& Directory,
                                 const std::string& Name,
                                 bool& Enter) { Enter = MayEnter(*Work, Directory, Name); };
    Finder.OnListingError = [this, &Work](TFileFinder&, const std::string& Directory,
                                          std::error_code Error) {
        HandleListingError(*Work, Directory, Error);
    };
    Finder.SetStatusLabel(
        [&Work](const std::string& Directory) { Work->Sink->Walking(Directory, {}); });
    if (!extended_) return;
    Finder.NameTest = [&Work](const std::string& Name) { return Work->Pattern->NamePasses(Name); };
    Finder.OnListed = [this, &Work](TFileFinder&, const std::string& Directory,
                                    FolderHandle& Folder) {
        HandleListedFolder(*Work, Directory, Folder);
    };
}

std::unique_ptr<TExtendedPattern> TRenameRun::MakeExtendedPattern(TPatternError& Error) const {
    const TExtendedOptions& x = options_.Extended;
    return TExtendedPattern::Make(AllRules(options_), {x.Regex, x.CaseSensitive}, Error);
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
    if (auto root = Begin()) {
        struct Ending {
            TRenameRun* run;
            ~Ending() { run->End(); }
        } ending{this};
        if (const int workers = InFlight(*root); workers > 1) {
            stopped = WalkSideBySide(std::move(root), workers);
        } else {
            finder_.StartIn(*root, stop_);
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

// Folders side by side
//
// Where every move is a round trip to a server (a FUSE mount, a network share), moves in one
// folder wait for each other in the kernel, but moves in different folders do not. There the
// walk works on up to InFlight folders at once, each on a thread of its own with a finder, an
// extended pattern and a TFolderWork of its own, and each folder's entries still one after
// another in listing order: a folder is what the walk one folder at a time makes of it, since
// nothing in one folder depends on another, but for which subfolders of a folder are entered,
// decided as before once the folder is done. Only the order in which different folders finish
// changes. Their reports are kept per folder (TNodeReports) and handed to the observer, on the
// run's own thread, in the order the walk one folder at a time would make them: a folder's, then
// each of its subfolders' in turn (TNode::Position orders them so). The journal takes every
// move's intent before the move, from whichever thread makes it (JournalWriter.h).
//
// A run-wide {#} numbers entries across folders in the walk's order: such a run keeps to one
// folder at a time.

// A folder of the walk side by side.
struct TRenameRun::TNode {
    // One report, as the observer will be told it.
    struct TReport {
        enum TWhat : uint8_t { Entry, Walking, Warning } What = Entry;
        TOutcomeKind Kind = TOutcomeKind::Renamed;
        std::string Name;  // Warning: the words
        std::string NewName;
        std::error_code Reason;
        std::string Other;
        uint32_t Count = 1;  // Walking: entries listed in a row
    };

    std::string Directory;                 // ending in "/"
    std::string Name;                      // in its parent ("" for the chosen folder)
    std::shared_ptr<FolderHandle> Parent;  // opened through it; the chosen folder: itself
    std::vector<uint32_t> Position;        // indexes from the chosen folder down: the walk's order
    // Under the walk's lock:
    std::vector<TReport> Reports;  // not handed over yet
    bool Done = false;             // worked on (or left out after a stop): Children are final
    std::vector<std::unique_ptr<TNode>> Children;

    struct ByPosition {
        bool operator()(const TNode* A, const TNode* B) const { return A->Position < B->Position; }
    };
};

// Keeps a folder's reports for the run's thread to hand over.
class TRenameRun::TNodeReports final : public TJobObserver {
  public:
    TNodeReports(TNode& Node, std::mutex& Lock, std::condition_variable& Changed)
        : node_(Node), lock_(Lock), changed_(Changed) {}
    void EntryDone(const TEntryOutcome& Outcome, const TTally&) override {
        TNode::TReport report;
        report.Kind = Outcome.Kind;
        report.Name.assign(Outcome.Name);
        report.NewName.assign(Outcome.NewName);
        report.Reason = Outcome.Reason;
        report.Other.assign(Outcome.Other);
        Add(std::move(report));
    }
    void Walking(const std::string&, const TTally&) override {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            // Entries listed in a row make one report; one not yet taken needs no wake-up.
            if (!node_.Reports.empty() && node_.Reports.back().What == TNode::TReport::Walking) {
                ++node_.Reports.back().Count;
                return;
            }
            node_.Reports.emplace_back().What = TNode::TReport::Walking;
        }
        changed_.notify_all();
    }
    void Warning(const std::string& Message) override {
        TNode::TReport report;
        report.What = TNode::TReport::Warning;
        report.Name = Message;
        Add(std::move(report));
    }

  private:
    void Add(TNode::TReport Report) {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            node_.Reports.push_back(std::move(Report));
        }
        changed_.notify_all();
    }
    TNode& node_;
    std::mutex& lock_;
    std::condition_variable& changed_;
};

int TRenameRun::InFlight(FolderHandle& Root) {
    if (!options_.SubFolders) return 1;
    if (extended_ && extended_->UsesCounter() && !options_.Extended.CounterPerFolder) return 1;
    int wanted = options_.InFlight > 0 ? options_.InFlight : MovesInFlightSetting();
    if (wanted <= 0) wanted = files_.RoundTrips(Root) ? kMaxInFlight : 1;
    return std::clamp(wanted, 1, kMaxInFlight);
}

bool TRenameRun::WalkSideBySide(std::unique_ptr<FolderHandle> Root, int Workers) {
    std::mutex lock;
    std::condition_variable changed;
    std::set<TNode*, TNode::ByPosition> queue;  // folders to work on, the walk's first first
    int busy = 0;                               // folders being worked on
    bool stopped = false;
    // The workers stop on the run's stop request, or when the run's thread gives up.
    std::stop_source halt;
    const std::stop_callback forward(stop_, [&halt] { halt.request_stop(); });

    if (journal_ != nullptr) journal_->SetShared(true);
    TNode root;
    root.Directory = root_;
    root.Parent = std::shared_ptr<FolderHandle>(std::move(Root));
    queue.insert(&root);

    const auto workOn = [&](TNode& Node, TFolderWork& W, TFileFinder& Finder,
                            std::vector<std::unique_ptr<TNode>>& Children) {
        std::shared_ptr<FolderHandle> folder;
        if (Node.Name.empty()) {
            folder = std::move(Node.Parent);
        } else {
            std::error_code error;
            folder =
                std::shared_ptr<FolderHandle>(files_.OpenSubFolder(*Node.Parent, Node.Name, error));
            Node.Parent.reset();
            if (!folder) return HandleListingError(W, Node.Directory, error);
        }
        const std::vector<std::string> names =
            Finder.ListFolder(Node.Directory, *folder, halt.get_token());
        if (Finder.Stopped()) {
            const std::lock_guard<std::mutex> held(lock);
            stopped = true;
            return;
        }
        for (uint32_t i = 0; i < names.size(); ++i) {
            if (!MayEnter(W, Node.Directory, names[i])) continue;
            auto child = std::make_unique<TNode>();
            child->Directory = Node.Directory + names[i] + "/";
            child->Name = names[i];
            child->Parent = folder;
            child->Position = Node.Position;
            child->Position.push_back(i);
            Children.push_back(std::move(child));
        }
    };

    const auto worker = [&] {
        TFileFinder finder = finder_;
        TPatternReplacer replacer(oldPattern_, newPattern_);
        std::unique_ptr<TExtendedPattern> pattern;
        TPatternError unused;  // the run's own pattern was made from the same words
        if (extended_) pattern = MakeExtendedPattern(unused);
        TFolderWork* current = nullptr;
        Attach(finder, current);
        for (;;) {
            TNode* node = nullptr;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [&] { return !queue.empty() || busy == 0; });
                if (queue.empty()) return;  // nothing queued, nothing being worked on: the end
                node = *queue.begin();
                queue.erase(queue.begin());
                ++busy;
            }
            std::vector<std::unique_ptr<TNode>> children;
            if (halt.stop_requested()) {
                const std::lock_guard<std::mutex> held(lock);
                stopped = true;
            } else {
                TNodeReports reports(*node, lock, changed);
                TFolderWork work;
                work.Sink = &reports;
                work.Pattern = pattern.get();
                work.Finder = &finder;
                work.Replacer = &replacer;
                current = &work;
                workOn(*node, work, finder, children);
                current = nullptr;
            }
            {
                const std::lock_guard<std::mutex> held(lock);
                for (const auto& child : children) queue.insert(child.get());
                node->Children = std::move(children);
                node->Done = true;
                --busy;
            }
            changed.notify_all();
        }
    };

    std::vector<std::jthread> workers;
    // Hands each folder's reports over in the walk's order, as they come.
    const std::function<void(TNode&)> handOver = [&](TNode& Node) {
        std::vector<TNode::TReport> reports;
        for (bool done = false; !done;) {
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [&] { return !Node.Reports.empty() || Node.Done; });
                reports.swap(Node.Reports);
                done = Node.Done;
            }
            for (const TNode::TReport& r : reports) {
                switch (r.What) {
                    case TNode::TReport::Entry:
                        tallying_.EntryDone(TEntryOutcome{r.Kind, Node.Directory, r.Name, r.NewName,
                                                          r.Reason, r.Other},
                                            {});
                        break;
                    case TNode::TReport::Walking:
                        for (uint32_t k = 0; k < r.Count; ++k)
                            tallying_.Walking(Node.Directory, {});
                        break;
                    case TNode::TReport::Warning:
                        tallying_.Warning(r.Name);
                        break;
                }
            }
            reports.clear();
        }
        for (std::unique_ptr<TNode>& child : Node.Children) {
            handOver(*child);
            child.reset();
        }
    };
    try {
        for (int i = 0; i < Workers; ++i) workers.emplace_back(worker);
        handOver(root);
    } catch (...) {
        halt.request_stop();
        throw;  // the workers are joined on the way out, once they see the stop
    }
    workers.clear();
    return stopped;
}

void TRenameRun::EnterFolder(TFolderWork& W, const std::string& Directory, FolderHandle& Folder) {
    if (Directory == W.Directory) return;
    W.Directory = Directory;
    W.Below.assign(BelowFolder(W.Directory, root_));
    W.PlainDirectory = PlainName(W.Directory);
    W.Rules = files_.NameRules(Folder);
    W.Produced.Clear();
    W.Vacated.Clear();
    W.Parkings = 0;
}

std::error_code TRenameRun::Move(TFolderWork& W, FolderHandle& Folder, const std::string& Directory,
                                 const TSearchRec& Entry, const std::string& Name,
                                 const std::string& NewName, bool Plain) {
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

void TRenameRun::HandleFoundEntry(TFolderWork& W, const std::string& Directory,
                                  const TSearchRec& SearchRec, FolderHandle& Folder) {
    const std::string& name = SearchRec.Name;
    if ((SearchRec.Attr & faDirectory) && IsDotOrDotDot(name)) return;
    if (extended_) {
        W.Gathered.push_back(SearchRec);  // handled when the folder's listing has ended
        return;
    }
    // Each listing is one folder's, and the finder numbers them: the folder is asked about
    // once a listing, not once an entry.
    if (W.Listing != W.Finder->Listings()) {
        EnterFolder(W, Directory, Folder);
        W.Listing = W.Finder->Listings();
    }
    // A dry run moves nothing, so its listing shows only names that were there: a name it plans
    // to produce was free (never listed) or planned away first (listed once already, before).
    if (!options_.DryRun && !W.Produced.Empty() && W.Produced.Contains(TNameSet::Hash(name)))
        return;
    // Plain ASCII is worked on as bytes; anything else as the name test decoded it (then it is
    // no plain ASCII), or decoded here.
    const Text* decoded = W.Finder->DecodedName();
    if (decoded != nullptr ||
        !(W.Finder->NameAscii() ? W.Replacer->ReplaceKnownAscii(name, W.NewName)
                                : W.Replacer->ReplaceAscii(name, W.NewName))) {
        if (decoded == nullptr) {
            FromUtf8(name, W.Decoded);
            decoded = &W.Decoded;
        }
        ToUtf8(W.Replacer->Replace(*decoded), W.NewName);
    }
    // Names that need no escape are told so once, here, for the journal and the report.
    const bool plain = plainNewNames_ && W.PlainDirectory && PlainName(name);
    HandleEntry(W, W.Directory, SearchRec, W.NewName, Folder, {}, {}, nullptr, plain);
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
        if (Entry.Attr & faDirectory) {
            W.RenamedFolders.insert(Directory + name + "/");
            W.ProducedFolders.insert(Directory + NewName + "/");
        }
        Report(W, TOutcomeKind::Renamed, Directory, name, NewName, {}, {}, Plain);
    }
}

void TRenameRun::HandleListedFolder(TFolderWork& W, const std::string& Directory,
                                    FolderHandle& Folder) {
    std::vector<TSearchRec> entries = std::move(W.Gathered);
    W.Gathered.clear();
    EnterFolder(W, Directory, Folder);
    const TExtendedOptions& x = options_.Extended;
    if (x.CounterPerFolder) W.Numbered = 0;

    struct Item {
        const TSearchRec* Entry;
        std::optional<std::tm> Captured;
        std::error_code Unread;  // the date could not be read at all (ELIBACC: no module)
        std::vector<std::optional<std::string>> Values;  // of keys, below
        std::vector<std::error_code> Errors;             // why a value is not there
    };
    std::vector<Item> items;
    items.reserve(entries.size());
    const bool dates = extended_->UsesCaptured() || x.Sort == TSortKey::Captured;
    // The pattern's values from inside the files, then the one the order needs.
    std::vector<std::string> keys = extended_->ContentKeys();
    size_t sortValue = keys.size();
    if (x.Sort == TSortKey::Field) {
        sortValue =
            static_cast<size_t>(std::find(keys.begin(), keys.end(), x.SortField) - keys.begin());
        if (sortValue == keys.size()) keys.push_back(x.SortField);
    }
    for (const TSearchRec& e : entries) {
        Item item{&e, std::nullopt, {}, {}, {}};
        item.Errors.resize(keys.size());
        std::tm captured{};
        if (dates && !stop_.stop_requested()) {
            const std::error_code err = files_.CaptureTime(Folder, e.Name, captured);
            if (!err) item.Captured = captured;
            if (err == std::errc(ELIBACC)) item.Unread = err;
        }
        item.Values.resize(keys.size());
        for (size_t k = 0; k < keys.size() && !stop_.stop_requested(); ++k) {
            std::string value;
            const std::error_code err = files_.ContentValue(Folder, e.Name, keys[k], value, stop_);
            if (!err && !value.empty()) {
                if (!keys[k].starts_with("hash:")) ReplaceInvalid(value);
                item.Values[k] = std::move(value);
            } else {
                item.Errors[k] = err;
            }
        }
        items.push_back(std::move(item));
    }
    // The name of the folder itself (not "." or ".." as the user may have typed it).
    std::optional<std::string> parent;
    if (extended_->UsesParent()) {
        TFolderId id;
        std::string path;
        if (!files_.Identify(Folder, id, &path)) parent = path.substr(path.find_last_of('/') + 1);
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
            case TSortKey::Field: {
                const auto& va = A.Values[sortValue];
                const auto& vb = B.Values[sortValue];
                if (va.has_value() != vb.has_value()) return va.has_value();
                if (va && *va != *vb)
                    return (x.Descending ? NaturalLess(*vb, *va) : NaturalLess(*va, *vb));
                break;
            }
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
        facts.Counter = CounterAt(x, W.Numbered++);
        if (extended_->UsesModified()) {
            std::tm local{};
            const time_t when = static_cast<time_t>(e.Time);
            if (localtime_r(&when, &local) != nullptr) facts.Modified = local;
        }
        facts.Captured = item.Captured;
        if (!(e.Attr & faDirectory)) facts.Size = e.Size;
        facts.Parent = parent;
        facts.Contents.assign(
            item.Values.begin(),
            item.Values.begin() + static_cast<ptrdiff_t>(extended_->ContentKeys().size()));
        if (!W.Pattern->NewName(e.Name, facts, p.NewName, missing)) {
            if (extended_->UsesCaptured() && !facts.Captured)
                p.Refusal = item.Unread ? item.Unread : TRefusal::NoCaptureDate;
            else if (extended_->UsesModified() && !facts.Modified)
                p.Refusal = TRefusal::NoModifiedTime;
            else if (const auto at = std::find(keys.begin(), keys.end(), missing);
                     at != keys.end() || missing == "size" || missing == "ext" ||
                     missing == "parent")
                p.Refusal = MissingValueRefusal(
                    missing, at == keys.end() ? std::error_code() : item.Errors[at - keys.begin()],
                    p.Other);
            else  // the facts were complete: the regular expression gave up on the name
                p.Refusal = TRefusal::MatchGaveUp;
            p.NewName.clear();
        }
        plan.push_back(std::move(p));
    }
    CarryOutPlan(W, Directory, Folder, plan);
}

void TRenameRun::CarryOutPlan(TFolderWork& W, const std::string& Directory, FolderHandle& Folder,
                              std::vector<TPlanned>& Plan) {
    std::vector<TPlanEntry> entries;
    entries.reserve(Plan.size());
    for (const TPlanned& p : Plan) entries.push_back({p.Entry->Name, p.NewName, p.Refusal});
    // The cycle being carried out: where its first entry stepped aside to, or why it could not.
    std::string parked;
    std::error_code stepAside;
    for (const TPlanStep& step : PlanFolder(entries)) {
        if (step.MayStopBefore && stop_.stop_requested()) return;
        const TPlanned& p = Plan[step.Entry];
        switch (step.Kind) {
            case TPlanStep::TKind::Move:
                HandleEntry(W, Directory, *p.Entry, p.NewName, Folder, {}, p.Other);
                break;
            case TPlanStep::TKind::Skip:
                // The other entry: of a collision, or the one the entry's refusal named.
                HandleEntry(
                    W, Directory, *p.Entry, p.NewName, Folder, step.Refusal,
                    step.Other == kNoEntry ? p.Other : Directory + Plan[step.Other].Entry->Name);
                break;
            case TPlanStep::TKind::StepAside:
                stepAside = StepAside(W, Directory, Folder, p.Entry->Name, parked);
                break;
            case TPlanStep::TKind::FromAside:
                if (stepAside)
                    HandleEntry(W, Directory, *p.Entry, p.NewName, Folder, stepAside, {});
                else
                    HandleEntry(W, Directory, *p.Entry, p.NewName, Folder, {}, {}, &parked);
                break;
        }
    }
}

std::error_code TRenameRun::StepAside(TFolderWork& W, const std::string& Directory,
                                      FolderHandle& Folder, const std::string& Name,
                                      std::string& Parked) {
    // A dry run only notes that the name will be free.
    if (options_.DryRun) {
        W.Vacated.Insert(TNameSet::Hash(Name));
        Parked = Name;
        return {};
    }
    std::error_code err;
    for (int attempt = 0; attempt < 100; ++attempt) {
        Parked = ".tavrix-cycle-" + std::to_string(++W.Parkings) + "-" +
                 std::to_string(TNameSet::Hash(Name) % 1'000'000);
        err = MoveJournaled(
            journal_, *W.Sink, Below(W, Directory), Name, Parked,
            [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, Name, Parked, Notes); });
        if (err != std::errc::file_exists) break;
    }
    return err;
}

}  // namespace tavrix
