// How an undo finds where an entry of a move is now and takes the move back (TUndoRun: Locate,
// StepAside, TakeBack, Undo); the rest of the undo, its plan and its run, is Undo.cpp's.
#include "Undo.h"

#include <algorithm>
#include <cstring>

#include "platform/Path.h"

namespace tavrix {

// Where the entry of Move (a move cut short, of the run or of an earlier undo) is now, by what is
// on disk: under exactly one of its old name, its new name or a temporary name of the move's own,
// or under both names at once (a move by link and unlink cut short between the two). A
// reservation of the move's own that is still an empty placeholder is not the entry while the
// entry is under the other name; it is removed.
TUndoRun::TWhere TUndoRun::Locate(FolderHandle& Folder, const TJournalMove& Move) {
    const std::vector<std::string>& reservations = Move.Reservations;
    const auto reserved = [&](const std::string& Name) {
        return std::find(reservations.begin(), reservations.end(), Name) != reservations.end();
    };
    TEntryInfo oldInfo, newInfo, info;
    const bool oldHere = LookUpPath(Folder, Move.OldName, true, oldInfo) && oldInfo.Exact;
    const bool newHere = LookUpPath(Folder, Move.NewName, true, newInfo) && newInfo.Exact;
    // One file under both names: a move by link and unlink cut short between the two. (Under
    // both names as two files, the entry is the one under the old name; a reservation of the
    // move's own under the new name goes below.)
    if (oldHere && newHere && !oldInfo.Folder && !newInfo.Folder &&
        oldInfo.Device == newInfo.Device && oldInfo.Inode == newInfo.Inode)
        return {TWhere::Twice, {}};
    std::string hidden;
    bool hiddenIsPlaceholder = true;
    for (const std::string& t : Move.Temporaries) {
        if (files_.LookUp(Folder, t, false, info)) continue;
        if (hidden.empty() || hiddenIsPlaceholder) {
            hidden = t;
            hiddenIsPlaceholder = info.Placeholder && reserved(t);
        }
    }
    TWhere where;
    if (oldHere) {
        where = {TWhere::Old, Move.OldName};
    } else if (!hidden.empty() && !hiddenIsPlaceholder) {
        where = {TWhere::Hidden, hidden};
    } else if (newHere) {
        // (A placeholder of ours alone under the new name is the entry itself: it was renamed
        // onto it, or it is empty either way.)
        where = {TWhere::New, Move.NewName};
    } else if (!hidden.empty()) {
        where = {TWhere::Hidden, hidden};
    }
    // The placeholders of ours that are not where the entry is go. Only a name listed exactly
    // so: on a file system that ignores case, another spelling of the entry's own name finds
    // the entry.
    for (const std::string& name : reservations) {
        TEntryInfo found;
        std::string leaf;
        std::unique_ptr<FolderHandle> held;
        std::error_code err;
        FolderHandle* in = FolderOf(Folder, name, leaf, held, err);
        if (in != nullptr && name != where.Name && name != Move.OldName &&
            !(where.Kind == TWhere::Gone && name == Move.NewName) &&
            !files_.LookUp(*in, leaf, true, found) && found.Exact && found.Placeholder)
            files_.RemovePlaceholder(*in, leaf);
    }
    return where;
}

// A cycle's last step (the run moved the entry from its temporary name to its new one): the
// entry steps aside from From to a temporary name of this undo's own, so that the other entries
// of the cycle can take their old names back; the cycle's first step then takes it home. Until
// then the cycle is open, and the undo does not stop.
void TUndoRun::StepAside(FolderHandle& Folder, uint32_t Index, const std::string& From) {
    const TJournalMove m = plan_.Moves[Index];
    const std::string key = AsideKey(m);
    if (From == plan_.Moves.OldName(static_cast<uint32_t>(AsideOf(Index))))
        return;  // home already: an earlier undo took it back
    if (IsCycleName(From)) {
        // Aside already: this undo goes on from where an earlier one left it (stepped aside
        // from the name the run gave it).
        asides_[key] = {From, m.NewName};
        return;
    }
    Decide(Index, TUndoDecision::Internal);
    std::error_code err;
    std::string parked;
    for (int attempt = 0; attempt < 100; ++attempt) {
        parked = std::string(kCyclePrefix) + std::to_string(++parkings_) + "-" +
                 std::to_string(std::hash<std::string>{}(From) % 1'000'000);
        err = MoveJournaledBack(Folder, m.Directory, From, parked);
        if (err != std::errc::file_exists) break;
    }
    // When it cannot step aside, it stays where it is, and the first step takes it from there.
    asides_[key] = err ? TAside{From, From} : TAside{parked, From};
}

// Takes the entry of the run's move Index from From back to the move's old name. A cycle's
// entry that cannot take its old name goes back to where it was before this undo moved it
// aside; the report names where it is left.
void TUndoRun::TakeBack(FolderHandle& Folder, uint32_t Index, const std::string& From) {
    const TJournalMove m = plan_.Moves[Index];
    std::string from = From;
    std::string before;
    // The user's entry as the report names it: from the name the run gave it to its old one.
    TJournalMove shown{m.Directory, m.OldName, From, m.State, {}, {}};
    bool counted = true;
    if (IsCycleName(m.NewName)) {
        if (const auto aside = asides_.find(AsideKey(m)); aside != asides_.end()) {
            // Where this undo has put it (the last step of its cycle came first).
            from = aside->second.At;
            before = aside->second.Before;
            asides_.erase(aside);
        }
        // The name the cycle gave it; an entry hidden under the run's temporary name by a kill
        // was never renamed, and comes back without a count.
        shown.NewName = !before.empty() ? before : from;
        counted = !IsCycleName(shown.NewName);
        // A temporary name is never shown as the user's entry: it is named by its own name.
        if (!counted) shown.NewName = m.OldName;
    }
    if (from == m.OldName) return;  // home already
    Decide(Index, counted ? TUndoDecision::Moves : TUndoDecision::Internal);
    std::error_code err = MoveJournaledBack(Folder, m.Directory, from, m.OldName);
    if (err == std::errc::file_exists) err = TRefusal::OldNameTaken;
    if (err == std::errc::no_such_file_or_directory) err = TRefusal::EntryGone;
    if (!err) {
        // (An entry brought out of hiding is no rename taken back: not counted.)
        if (counted) Restored(shown);
        return;
    }
    std::string left;
    if (!before.empty() && before != from && err != TRefusal::EntryGone) {
        if (MoveJournaledBack(Folder, m.Directory, from, before)) left = from;
    } else if (IsCycleName(from) && err != TRefusal::EntryGone) {
        left = from;
    }
    if (!left.empty()) {
        const std::string where = "left as " + m.Directory + left;
        Skip(shown, err, where);
    } else {
        Skip(shown, err);
    }
}

void TUndoRun::Undo(FolderHandle& Folder, const TUndoStep& Step) {
    const uint32_t i = Step.Move;
    const TJournalMove m = plan_.Moves[i];
    if (m.Folder()) {
        UndoFolder(Folder, Step);
        return;
    }
    const bool cycleLast = AsideOf(i) >= 0;
    std::string from;
    const TJournalMove* e = Step.Decided ? Step.Earlier : nullptr;
    if (Step.Decided && Step.Decision != TUndoDecision::Moves) {
        // An earlier undo decided already: the same decision again, never a new one.
        if (Step.Decision == TUndoDecision::Gone) Skip(m, TRefusal::EntryGone);
        if (Step.Decision == TUndoDecision::Twice) RemoveSecondName(Folder, m.NewName, m.OldName);
        return;
    }
    if (e != nullptr) {
        // An earlier undo moved this entry, or tried to: go on from where that left it.
        if (e->State == '+') {
            from = e->NewName;
        } else if (e->State == '-') {
            from = e->OldName;
        } else {
            const TWhere where = Locate(Folder, *e);
            switch (where.Kind) {
                case TWhere::Twice:
                    // Linked, not yet unlinked: the move is finished by removing the name it
                    // came from.
                    RemoveSecondName(Folder, e->OldName, e->NewName);
                    [[fallthrough]];
                case TWhere::New: {
                    from = e->NewName;
                    // Made before the kill: this undo's journal says so, as a take back when it
                    // brought the user's entry home.
                    const bool home = from == m.OldName && !cycleLast;
                    TJournalMove shown = m;
                    if (home && IsCycleName(m.NewName)) {
                        if (const auto a = asides_.find(AsideKey(m)); a != asides_.end()) {
                            shown.NewName = a->second.Before;
                            asides_.erase(a);
                        }
                    }
                    const bool counted = home && !IsCycleName(shown.NewName);
                    Decide(i, counted ? TUndoDecision::Moves : TUndoDecision::Internal);
                    MoveJournaled(undoJournal_, view_, m.Directory, e->OldName, e->NewName,
                                  [](TMoveNotes*) { return std::error_code(); });
                    if (counted) Restored(shown);
                    if (home) return;
                    break;
                }
                case TWhere::Old:
                    from = e->OldName;
                    break;
                case TWhere::Hidden:
                    from = where.Name;
                    break;
                case TWhere::Gone:
                    Decide(i, TUndoDecision::Gone);
                    Skip(m, TRefusal::EntryGone);
                    return;
            }
        }
    } else if (m.State == '+' && m.Temporaries.empty()) {
        from = m.NewName;  // the common case: a move that was made, and only that
    } else {
        // The run's move was cut short, or went through names of its own.
        const TWhere where = Locate(Folder, m);
        switch (where.Kind) {
            case TWhere::Old:
                // It never happened: nothing to take back; said, so that a resumed undo does
                // not decide again from a disk that this one changes.
                Decide(i, TUndoDecision::Nothing);
                return;
            case TWhere::Twice:
                Decide(i, TUndoDecision::Twice);
                RemoveSecondName(Folder, m.NewName, m.OldName);
                return;
            case TWhere::Gone:
                Decide(i, TUndoDecision::Gone);
                Skip(m, TRefusal::EntryGone);
                return;
            case TWhere::New:
            case TWhere::Hidden:
                from = where.Name;
                break;
        }
    }
    if (cycleLast)
        StepAside(Folder, i, from);
    else
        TakeBack(Folder, i, from);
}

}  // namespace tavrix
