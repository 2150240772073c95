#include "Undo.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "platform/Path.h"
#include "platform/Process.h"

namespace tavrix {

TJournalHeader UndoHeader(const TJournalHeader& Header) {
    TJournalHeader header;
    header.Run = Header.Run;
    header.Run.DryRun = false;
    header.FolderId = Header.FolderId;
    header.Undoes = Header.Id;
    return header;
}

TJournalHeader UndoHeader(const TJournal& Journal) {
    return UndoHeader(Journal.Header);
}

namespace {

// A run's move as an undo of the older form journals it: in the same folder, from its new name
// to its old one.
std::string UndoKey(const std::string& Directory, const std::string& From, const std::string& To) {
    std::string key = Directory;
    key.append(1, '\0').append(From).append(1, '\0').append(To);
    return key;
}

// What earlier undos did about one move of the run.
struct TEarlier {
    const TJournalMove* Last = nullptr;  // their last move line for it
    bool Decided = false;
    TUndoDecision Decision = TUndoDecision::Moves;
};

// The earlier undos' decisions and move lines, by the run's move they are about. An undo names
// the move it decides about ("U K"); an undo of the older form did not, and each of its lines
// is the move back of the run's move with the same folder and names, newest first.
// (None without earlier undos.)
std::vector<TEarlier> EarlierOf(const TMoveList& Moves, const std::vector<TJournal>& Undos) {
    std::vector<TEarlier> earlier(Undos.empty() ? 0 : Moves.size());
    std::map<std::string, std::vector<uint32_t>> byKey;  // newest first
    std::map<std::string, size_t> takenOfKey;
    bool keyed = false;
    for (const TJournal& undo : Undos) {
        if (!undo.Notes.empty() || undo.Moves.empty()) {
            for (const TUndoNote& note : undo.Notes) {
                if (note.Move >= Moves.size()) continue;
                TEarlier& e = earlier[note.Move];
                const bool lines =
                    note.EndLine > note.FirstLine && note.EndLine <= undo.Moves.size();
                // A decision to move whose move line was never written decided nothing yet.
                if (note.Decision == TUndoDecision::Moves && !lines) continue;
                e.Decided = true;
                // Moves of the undo's own are gone on from like any other.
                e.Decision =
                    note.Decision == TUndoDecision::Internal ? TUndoDecision::Moves : note.Decision;
                e.Last = lines ? &undo.Moves[note.EndLine - 1] : nullptr;
            }
            continue;
        }
        if (!keyed) {
            for (uint32_t i = static_cast<uint32_t>(Moves.size()); i-- > 0;)
                if (Moves.State(i) != '-') {
                    const TJournalMove m = Moves[i];
                    byKey[UndoKey(m.Directory, m.NewName, m.OldName)].push_back(i);
                }
            keyed = true;
        }
        for (const TJournalMove& m : undo.Moves) {
            const auto found = byKey.find(UndoKey(m.Directory, m.OldName, m.NewName));
            if (found == byKey.end()) continue;
            // Moves of the key that the earlier undos took back are passed over.
            size_t& at = takenOfKey[found->first];
            if (at >= found->second.size()) continue;
            TEarlier& e = earlier[found->second[at]];
            e.Decided = true;
            e.Decision = TUndoDecision::Moves;
            e.Last = &m;
            if (m.State == '+') ++at;
        }
    }
    return earlier;
}

}  // namespace

namespace {

// Plans the undo of Plan's run (its header, moves and earlier undos given).
void PlanSteps(TUndoPlan& plan) {
    const auto n = static_cast<uint32_t>(plan.Moves.size());
    TEntryCount total;
    // (A made move that is no cycle's step is one entry; TEntryCount tells the others.)
    int32_t plain = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (plan.Moves.CycleStep(i))
            total.Add(plan.Moves[i]);
        else
            plain += plan.Moves.State(i) == '+';
    }
    plan.Total = total.Entries() + plain;
    for (const TJournal& undo : plan.EarlierUndos) plan.RestoredBefore += RestoredBy(undo);
    plan.RestoredBefore = std::min(plan.RestoredBefore, plan.Total);

    // A cycle's steps: the step aside to a temporary name, and the later moves from that name
    // in the same folder (on to the entry's new name, or back to its old one).
    plan.AsideOf.clear();
    std::map<std::string, uint32_t> asides;
    for (uint32_t i = 0; i < n; ++i) {
        if (!plan.Moves.CycleStep(i) || plan.Moves.State(i) == '-') continue;
        const TJournalMove m = plan.Moves[i];
        if (IsCycleName(m.OldName))
            if (const auto found = asides.find(m.Directory + '/' + m.OldName);
                found != asides.end())
                plan.AsideOf[i] = found->second;
        if (IsCycleName(m.NewName)) asides[m.Directory + '/' + m.NewName] = i;
    }

    const std::vector<TEarlier> earlier = EarlierOf(plan.Moves, plan.EarlierUndos);
    // Taken back already: an earlier undo's last move for it brought the entry to its old name.
    // The later steps of a cycle whose aside is taken back are done with it.
    // (Nothing is, without earlier undos.)
    std::vector<char> takenBack(earlier.empty() ? 0 : n, 0);
    for (uint32_t i = 0; i < takenBack.size(); ++i) {
        const TEarlier& e = earlier[i];
        takenBack[i] = e.Decided && e.Decision == TUndoDecision::Moves && e.Last != nullptr &&
                       e.Last->State == '+' && e.Last->NewName == plan.Moves.OldName(i);
    }
    if (!takenBack.empty())
        for (const auto& [step, aside] : plan.AsideOf)
            if (takenBack[aside]) takenBack[step] = 1;
    const TEarlier none;
    size_t left = 0;
    for (uint32_t i = 0; i < n; ++i)
        left += plan.Moves.State(i) != '-' && (takenBack.empty() || !takenBack[i]);
    plan.Steps.reserve(left);
    for (uint32_t i = n; i-- > 0;) {
        if (plan.Moves.State(i) == '-' || (!takenBack.empty() && takenBack[i])) continue;
        const TEarlier* e = earlier.empty() ? &none : &earlier[i];
        // A cycle's entry is where the earlier undo's last move of it left it: the cycle's first
        // step is taken back after its last, so its lines, when there are any, come later.
        if (const auto aside = plan.AsideOf.find(i);
            aside != plan.AsideOf.end() && !earlier.empty()) {
            const TEarlier& first = earlier[aside->second];
            if (first.Decided && first.Last != nullptr) e = &first;
        }
        plan.Steps.push_back({e->Last, i, e->Decided, e->Decision});
    }
}

}  // namespace

TUndoPlan PlanUndo(TJournal Run, std::vector<TJournal> EarlierUndos) {
    TUndoPlan plan;
    plan.Header = std::move(Run.Header);
    plan.Moves = TMoveList(Run.Moves);
    Run.Moves.clear();
    plan.EarlierUndos = std::move(EarlierUndos);
    plan.RunIncomplete = Run.Incomplete;
    plan.RunLost = Run.Lost;
    PlanSteps(plan);
    return plan;
}

namespace {

// The bounded moment to wait for the lock of a run whose process has ended: the kernel lets go
// of a killed process's files a little after the process is gone (longest with renames in
// flight on a FUSE mount), and a run that is still renaming must not be taken for a dead one.
constexpr int kLockWaitMs = 3000;
constexpr int kLockWaitUnknownMs = 500;  // a journal that does not say which process wrote it

// Whether Try() succeeds within Ms milliseconds, asked every few.
template <typename TryFn>
bool Within(TryFn Try, int Ms) {
    for (int waited = 0;; waited += 5) {
        if (Try()) return true;
        if (waited >= Ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TProblem PrepareUndo(const PrivateFolder& Folder, const std::vector<TJournal>& Journals,
                     const std::string& Id, TUndoPlan& Plan) {
    const std::string name = Id + ".journal";
    std::error_code err;
    std::unique_ptr<LineFile> hold = Folder.OpenFile(name, err);
    if (!hold) return {err, "cannot open the journal of run " + Id + ": " + err.message()};
    const TProblem running{TJournalFault::Running, "run " + Id + " is still renaming"};
    if (!hold->HoldAgainstWriting()) {
        // Held as being written: by a live run, or by one that has just ended.
        const auto listed = std::find_if(Journals.begin(), Journals.end(),
                                         [&](const TJournal& J) { return J.Header.Id == Id; });
        const TWriterProcess writer =
            listed != Journals.end() ? listed->Header.Process : TWriterProcess{};
        if (writer.Pid > 0 && ProcessAlive({writer.Pid, writer.Start})) return running;
        if (!Within([&] { return hold->HoldAgainstWriting(); },
                    writer.Pid > 0 ? kLockWaitMs : kLockWaitUnknownMs))
            return running;
    }
    const TProblem beingUndone{TJournalFault::BeingUndone,
                               "run " + Id + " is being undone by another process"};
    if (!hold->HoldAlone()) {
        // Held by an undo that goes on, or by one that has just ended.
        bool unknown = false;
        for (const TJournal& j : Journals) {
            if (j.Header.Undoes != Id) continue;
            if (j.Running) return beingUndone;
            unknown = unknown || j.Header.Process.Pid == 0;
        }
        if (!Within([&] { return hold->HoldAlone(); }, unknown ? kLockWaitUnknownMs : kLockWaitMs))
            return beingUndone;
    }
    TJournal run;
    TMoveList moves;
    if (TProblem problem = ReadJournal(Folder, name, moves, run))
        return {problem.Code, "the journal of run " + Id + " is refused: " + problem.Words};
    std::vector<TJournal> earlier;
    for (auto it = Journals.rbegin(); it != Journals.rend(); ++it) {
        if (it->Header.Undoes != Id) continue;
        if (it->Running) return beingUndone;
        TJournal undo;
        if (TProblem problem =
                ReadJournal(Folder, it->Header.Id + ".journal", TJournalPart::Whole, undo))
            return {problem.Code,
                    "the journal of its undo " + it->Header.Id + " is refused: " + problem.Words};
        earlier.push_back(std::move(undo));
    }
    Plan = TUndoPlan();
    Plan.Header = std::move(run.Header);
    Plan.Moves = std::move(moves);
    Plan.EarlierUndos = std::move(earlier);
    Plan.RunIncomplete = run.Incomplete;
    Plan.RunLost = run.Lost;
    PlanSteps(Plan);
    Plan.Hold = std::move(hold);
    return {};
}

TUndoRun::TUndoRun(const TUndoPlan& Plan, TJobObserver& Observer, FileSystem& Files,
                   std::stop_token Stop)
    : plan_(Plan), view_(Observer), files_(Files), stop_(std::move(Stop)) {}

// Opens Directory ("" or "a/b/") below Root one name at a time, never through a link. Null when
// some part cannot be opened (directoryError_ says why).
FolderHandle* TUndoRun::OpenDirectory(FolderHandle& Root, const std::string& Directory) {
    if (directory_ && openDirectory_ == Directory) return directory_.get();
    directory_.reset();
    openDirectory_ = Directory;
    directoryError_.clear();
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

void TUndoRun::Report(TOutcomeKind Kind, const TJournalMove& Move, std::error_code Reason,
                      std::string_view Other) {
    directoryPath_ = rootPath_ + Move.Directory;
    view_.EntryDone(TEntryOutcome{Kind, directoryPath_, Move.NewName, Move.OldName, Reason, Other},
                    tally_);
}

TProblem TUndoRun::Open() {
    rootPath_ = WithTrailingSlash(plan_.Header.Run.Folder);
    const std::string& folder = plan_.Header.Run.Folder;
    const TProblem gone{TJournalFault::FolderMoved,
                        "the folder of run " + plan_.Header.Id + " is no longer at " + folder};
    std::error_code error;
    root_ = files_.OpenFolderExactly(folder, error);
    if (!root_) {
        if (error == std::errc::no_such_file_or_directory ||
            error == std::errc::too_many_symbolic_link_levels ||
            error == std::errc::not_a_directory)
            return gone;
        return {error, "cannot open the folder of run " + plan_.Header.Id + ", " + folder + ": " +
                           error.message()};
    }
    TFolderId id;
    if (const std::error_code err = files_.Identify(*root_, id, nullptr);
        err || !(id == plan_.Header.FolderId)) {
        root_.reset();
        return gone;
    }
    return {};
}

void TUndoRun::Restored(const TJournalMove& Move) {
    ++tally_.Renamed;
    Report(TOutcomeKind::Renamed, Move, {});
}

void TUndoRun::Skip(const TJournalMove& Move, std::error_code Reason, std::string_view Other) {
    ++tally_.Skipped;
    Report(TOutcomeKind::Skipped, Move, Reason, Other);
}

void TUndoRun::Decide(uint32_t Index, TUndoDecision Decision) {
    if (undoJournal_ != nullptr) undoJournal_->Decide(Index, Decision);
}

std::error_code TUndoRun::MoveJournaledBack(FolderHandle& Folder, const std::string& Directory,
                                            const std::string& From, const std::string& To) {
    if (!IsNewPath(From) && !IsNewPath(To))
        return MoveJournaled(undoJournal_, view_, Directory, From, To, [&](TMoveNotes* Notes) {
            return files_.MoveEntry(Folder, From, To, Notes);
        });
    // A move into a folder below, or back out of it: between the two folders.
    std::string fromLeaf, toLeaf;
    std::unique_ptr<FolderHandle> fromHeld, toHeld;
    std::error_code err;
    FolderHandle* from = FolderOf(Folder, From, fromLeaf, fromHeld, err);
    if (from == nullptr) return err;
    FolderHandle* to = FolderOf(Folder, To, toLeaf, toHeld, err);
    if (to == nullptr) return err;
    const std::string toFolders = To.substr(0, To.size() - toLeaf.size());
    return MoveJournaled(undoJournal_, view_, Directory, From, To, [&](TMoveNotes* Notes) {
        if (Notes == nullptr) return files_.MoveEntryInto(*from, fromLeaf, *to, toLeaf, nullptr);
        TNotesBelow below(*Notes, toFolders);
        return files_.MoveEntryInto(*from, fromLeaf, *to, toLeaf, &below);
    });
}

FolderHandle* TUndoRun::FolderOf(FolderHandle& Folder, const std::string& Path, std::string& Leaf,
                                 std::unique_ptr<FolderHandle>& Held, std::error_code& Error) {
    const size_t last = Path.rfind('/');
    if (last == std::string::npos) {
        Leaf = Path;
        return &Folder;
    }
    Leaf = Path.substr(last + 1);
    for (size_t begin = 0; begin < last;) {
        const size_t slash = Path.find('/', begin);
        auto next =
            files_.OpenSubFolder(Held ? *Held : Folder, Path.substr(begin, slash - begin), Error);
        if (!next) return nullptr;
        Held = std::move(next);
        begin = slash + 1;
    }
    return Held.get();
}

void TUndoRun::RemoveSecondName(FolderHandle& Folder, const std::string& Name,
                                const std::string& Other) {
    if (!IsNewPath(Name) && !IsNewPath(Other)) {
        files_.RemoveSecondName(Folder, Name, Other);
        return;
    }
    std::string nameLeaf, otherLeaf;
    std::unique_ptr<FolderHandle> nameHeld, otherHeld;
    std::error_code err;
    FolderHandle* in = FolderOf(Folder, Name, nameLeaf, nameHeld, err);
    FolderHandle* otherIn = in ? FolderOf(Folder, Other, otherLeaf, otherHeld, err) : nullptr;
    if (otherIn != nullptr) files_.RemoveSecondNameIn(*in, nameLeaf, *otherIn, otherLeaf);
}

bool TUndoRun::LookUpPath(FolderHandle& Folder, const std::string& Path, bool Exact,
                          TEntryInfo& Info) {
    std::string leaf;
    std::unique_ptr<FolderHandle> held;
    std::error_code err;
    FolderHandle* in = FolderOf(Folder, Path, leaf, held, err);
    return in != nullptr && !files_.LookUp(*in, leaf, Exact, Info);
}

void TUndoRun::UndoFolder(FolderHandle& Folder, const TUndoStep& Step) {
    const uint32_t i = Step.Move;
    const TJournalMove& m = plan_.Moves[i];
    // An earlier undo found nothing to do. (One that was about to make or remove it, and was
    // perhaps killed before it did, is gone on from by what is on disk, as below.)
    if (Step.Decided && Step.Decision != TUndoDecision::Moves) return;
    const std::string path = m.NewName.substr(0, m.NewName.size() - 1);  // without its "/"
    std::string leaf;
    std::unique_ptr<FolderHandle> held;
    std::error_code err;
    FolderHandle* parent = FolderOf(Folder, path, leaf, held, err);
    const std::string where = rootPath_ + m.Directory + path.substr(0, path.size() - leaf.size());
    TEntryInfo info;
    const bool there = parent != nullptr && !files_.LookUp(*parent, leaf, false, info);
    if (m.State == 'X') {
        // An undo removed it; taking that undo back makes it again, for the entries to come.
        if (parent == nullptr || there) {
            Decide(i, TUndoDecision::Nothing);
            return;
        }
        Decide(i, TUndoDecision::Moves);
        if (undoJournal_ != nullptr) undoJournal_->Folder(m.Directory, m.NewName);
        if (!files_.MakeFolder(*parent, leaf))
            view_.EntryDone(TEntryOutcome{TOutcomeKind::FolderMade, where, leaf, {}, {}, {}},
                            tally_);
        return;
    }
    // Not there: the run was killed before it made it (or someone removed it since).
    if (!there || !info.Folder || info.Link) {
        Decide(i, TUndoDecision::Nothing);
        return;
    }
    if (!info.Placeholder) {
        Decide(i, TUndoDecision::Nothing);
        view_.Warning(where + leaf + "/: " + RefusalReason(TRefusal::FolderNotEmpty) +
                      ", and stays");
        return;
    }
    Decide(i, TUndoDecision::Moves);
    // Written before it is removed: an undo of this undo makes it again.
    if (undoJournal_ != nullptr) undoJournal_->Folder(m.Directory, m.NewName, true);
    err = files_.RemoveEmptyFolder(*parent, leaf);
    if (!err)
        view_.EntryDone(TEntryOutcome{TOutcomeKind::FolderRemoved, where, leaf, {}, {}, {}},
                        tally_);
    else
        view_.Warning(where + leaf + "/: " +
                      (err == std::errc::directory_not_empty
                           ? RefusalReason(TRefusal::FolderNotEmpty) + ", and stays"
                           : "cannot be removed: " + err.message()));
}

std::string TUndoRun::AsideKey(const TJournalMove& Move) const {
    return Move.Directory + '/' + (IsCycleName(Move.OldName) ? Move.OldName : Move.NewName);
}

int64_t TUndoRun::AsideOf(uint32_t Index) const {
    const auto aside = plan_.AsideOf.find(Index);
    return aside != plan_.AsideOf.end() ? int64_t{aside->second} : -1;
}

TJobResult TUndoRun::Execute() {
    TJobResult result;
    result.Total = plan_.Total;
    result.RestoredInAll = plan_.RestoredBefore;
    if (TProblem problem = Open()) {
        result.Refused = std::move(problem);
        view_.Finished(result);
        return result;
    }
    TJournalWriter* undoJournal = nullptr;
    if (!journalFolder_.empty()) {
        if (const TProblem problem = journal_.Start(journalFolder_, UndoHeader(plan_.Header)))
            view_.Warning("this undo cannot be undone: no journal: " + problem.Words);
        else
            undoJournal = &journal_;
    }
    undoJournal_ = undoJournal;
    for (const TUndoStep& step : plan_.Steps) {
        // A cycle begun is taken back whole: no entry is left aside.
        if (asides_.empty() && stop_.stop_requested()) {
            result.Stopped = true;
            break;
        }
        FolderHandle* folder = OpenDirectory(*root_, plan_.Moves.Directory(step.Move));
        if (folder == nullptr) {
            Skip(plan_.Moves[step.Move], TRefusal::FolderGone);
        } else {
            Undo(*folder, step);
        }
        ++tally_.Listed;
    }
    // A stop after the last step stops nothing.
    result.Completed = !result.Stopped;
    if (undoJournal_ != nullptr) {
        if (result.Completed) undoJournal_->Complete();
        undoJournal_->Close();
        result.JournalPath = undoJournal_->Path();
        undoJournal_ = nullptr;
    }
    root_.reset();
    directory_.reset();
    result.Tally = tally_;
    result.RestoredInAll = std::min(plan_.Total, plan_.RestoredBefore + tally_.Renamed);
    result.RunIncomplete = plan_.RunIncomplete;
    result.RunLost = plan_.RunLost;
    view_.Finished(result);
    return result;
}

}  // namespace tavrix
