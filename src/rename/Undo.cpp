#include "Undo.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/Path.h"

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

// A run's move as its undo journals it: in the same folder, from its new name to its old one.
std::string UndoKey(const std::string& Directory, const std::string& From, const std::string& To) {
    std::string key = Directory;
    key.append(1, '\0').append(From).append(1, '\0').append(To);
    return key;
}

}  // namespace

TUndoPlan PlanUndo(TJournal Run, std::vector<TJournal> EarlierUndos) {
    TUndoPlan plan;
    plan.Header = std::move(Run.Header);
    plan.Moves = std::move(Run.Moves);
    plan.EarlierUndos = std::move(EarlierUndos);
    plan.Total = Run.MadeCount;
    // What the earlier undos did to each move: how often they took it back, and the last line
    // that did not.
    std::map<std::string, int32_t> takenBack;
    std::map<std::string, const TJournalMove*> leftOver;
    for (const TJournal& undo : plan.EarlierUndos) {
        for (const TJournalMove& m : undo.Moves) {
            const std::string key = UndoKey(m.Directory, m.OldName, m.NewName);
            if (m.State == '+')
                ++takenBack[key];
            else
                leftOver[key] = &m;
        }
    }
    plan.Steps.reserve(plan.Moves.size());
    const bool none = plan.EarlierUndos.empty();
    for (uint32_t i = static_cast<uint32_t>(plan.Moves.size()); i-- > 0;) {
        const TJournalMove& m = plan.Moves[i];
        if (m.State == '-') continue;
        if (none) {
            plan.Steps.push_back({i, nullptr});
            continue;
        }
        const std::string key = UndoKey(m.Directory, m.NewName, m.OldName);
        if (const auto taken = takenBack.find(key); taken != takenBack.end() && taken->second > 0) {
            --taken->second;
            ++plan.RestoredBefore;
            continue;
        }
        const auto left = leftOver.find(key);
        plan.Steps.push_back({i, left != leftOver.end() ? left->second : nullptr});
    }
    plan.RestoredBefore = std::min(plan.RestoredBefore, plan.Total);
    return plan;
}

TProblem PrepareUndo(const PrivateFolder& Folder, const std::vector<TJournal>& Journals,
                     const std::string& Id, TUndoPlan& Plan) {
    const std::string name = Id + ".journal";
    std::error_code err;
    std::unique_ptr<LineFile> hold = Folder.OpenFile(name, err);
    if (!hold) return {err, "cannot open the journal of run " + Id + ": " + err.message()};
    if (!hold->HoldAgainstWriting())
        return {TJournalFault::Running, "run " + Id + " is still renaming"};
    const TProblem beingUndone{TJournalFault::BeingUndone,
                               "run " + Id + " is being undone by another process"};
    if (!hold->HoldAlone()) return beingUndone;
    TJournal run;
    if (TProblem problem = ReadJournal(Folder, name, TJournalPart::Whole, run))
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
    Plan = PlanUndo(std::move(run), std::move(earlier));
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

void TUndoRun::Report(TOutcomeKind Kind, const TJournalMove& Move, std::error_code Reason) {
    directoryPath_ = rootPath_ + Move.Directory;
    view_.EntryDone(TEntryOutcome{Kind, directoryPath_, Move.NewName, Move.OldName, Reason, {}},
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

void TUndoRun::Skip(const TJournalMove& Move, std::error_code Reason) {
    ++tally_.Skipped;
    Report(TOutcomeKind::Skipped, Move, Reason);
}

// Moves the entry From (the run's new name, or where a killed move left it) back to the old
// name, journaled as the move back from the new name.
std::error_code TUndoRun::MoveBack(FolderHandle& Folder, const TJournalMove& Move,
                                   const std::string& From) {
    std::error_code err = MoveJournaled(
        undoJournal_, view_, Move.Directory, Move.NewName, Move.OldName,
        [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, From, Move.OldName, Notes); });
    if (err == std::errc::file_exists) err = TRefusal::OldNameTaken;
    if (err == std::errc::no_such_file_or_directory) err = TRefusal::EntryGone;
    if (err) {
        Skip(Move, err);
    } else {
        Restored(Move);
    }
    return err;
}

void TUndoRun::Undo(FolderHandle& Folder, const TUndoStep& Step) {
    const TJournalMove& m = plan_.Moves[Step.Move];
    static const TJournalMove kNone{{}, {}, {}, 0, {}, {}};
    const TJournalMove& earlier = Step.Earlier != nullptr ? *Step.Earlier : kNone;
    if (m.State == '+' && earlier.State != '?' && m.Temporaries.empty() &&
        earlier.Temporaries.empty()) {
        MoveBack(Folder, m, m.NewName);  // the common case: a move that was made, and only that
        return;
    }
    std::vector<std::string> temporaries = m.Temporaries;
    temporaries.insert(temporaries.end(), earlier.Temporaries.begin(), earlier.Temporaries.end());
    // A move, of the run or of an earlier undo, was cut short, or went through names of its
    // own: find where the entry is now, by what is on disk. It is under exactly one of its old
    // name, its new name, or a temporary name; a reservation is an empty placeholder of ours.
    std::vector<std::string> reservations = m.Reservations;
    reservations.insert(reservations.end(), earlier.Reservations.begin(),
                        earlier.Reservations.end());
    const auto reserved = [&](const std::string& Name) {
        return std::find(reservations.begin(), reservations.end(), Name) != reservations.end();
    };
    TEntryInfo info;
    const bool oldHere = !files_.LookUp(Folder, m.OldName, true, info) && info.Exact;
    const bool newHere = !files_.LookUp(Folder, m.NewName, true, info) && info.Exact;
    std::string hidden;
    bool hiddenIsPlaceholder = true;
    for (const std::string& t : temporaries) {
        if (files_.LookUp(Folder, t, false, info)) continue;
        if (hidden.empty() || hiddenIsPlaceholder) {
            hidden = t;
            hiddenIsPlaceholder = info.Placeholder && reserved(t);
        }
    }
    // Removes the placeholders of ours that are not where the entry is.
    const auto clearPlaceholders = [&](const std::string& Entry) {
        // Only a name listed exactly so: on a file system that ignores case, another spelling
        // of the entry's own name finds the entry.
        for (const std::string& name : reservations) {
            TEntryInfo found;
            if (name != Entry && name != m.OldName && !files_.LookUp(Folder, name, true, found) &&
                found.Exact && found.Placeholder)
                files_.RemovePlaceholder(Folder, name);
        }
    };

    std::string at;  // where the entry is
    if (oldHere)
        at = m.OldName;
    else if (!hidden.empty() && !hiddenIsPlaceholder)
        at = hidden;
    else if (newHere)
        at = m.NewName;
    else if (!hidden.empty())
        at = hidden;

    if (at.empty()) {
        Skip(m, TRefusal::EntryGone);
    } else if (at == m.OldName) {
        clearPlaceholders(at);
        if (earlier.State == '?') {
            // An earlier undo had moved it back when it was killed: taken back.
            MoveJournaled(undoJournal_, view_, m.Directory, m.NewName, m.OldName,
                          [](TMoveNotes*) { return std::error_code(); });
            Restored(m);
        } else if (m.State == '+') {
            Skip(m, TRefusal::OldNameTaken);
        }
        // else: the run's move never happened; nothing to take back.
    } else {
        // (A placeholder of ours alone under the new name is the entry itself: it was renamed
        // onto it, or it is empty either way.)
        clearPlaceholders(at);
        MoveBack(Folder, m, at);
    }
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
        if (stop_.stop_requested()) {
            result.Stopped = true;
            break;
        }
        const TJournalMove& move = plan_.Moves[step.Move];
        FolderHandle* folder = OpenDirectory(*root_, move.Directory);
        if (folder == nullptr) {
            Skip(move, TRefusal::FolderGone);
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
    result.RestoredInAll = plan_.RestoredBefore + tally_.Renamed;
    view_.Finished(result);
    return result;
}

}  // namespace tavrix
