// The extended mode's stages of one folder, once its listing has ended: the entries gathered,
// put in the run's order and numbered, each given its new name; then the folder's plan
// (Plan.h) carried out step by step, a cycle's first entry stepping aside; with --with-sidecars
// the files that go with each entry (Sidecars.h) planned and carried out in its group.
#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Plan.h"
#include "RenameRun.h"
#include "patterns/FastStringUtils.h"

namespace tavrix {

void TRenameRun::HandleListedFolder(TFolderWork& W, const std::string& Directory,
                                    FolderHandle& Folder) {
    std::vector<TSearchRec> entries = std::move(W.Gathered);
    W.Gathered.clear();
    EnterFolder(W, Directory, Folder);
    const TExtendedOptions& x = options_.Extended;
    if (x.CounterPerFolder) {
        W.Numbered = 0;
        W.NumberedByName.clear();
    }
    std::vector<std::string> others = std::move(W.OtherNames);
    W.OtherNames.clear();

    // What was read from inside an entry's file, when the pattern or the order needs any: an
    // item of a folder of a million is then 16 bytes, not 136.
    struct TRead {
        std::optional<std::tm> Captured;
        std::error_code Unread;  // the date could not be read at all (ELIBACC: no module)
        std::vector<std::optional<std::string>> Values;  // of keys, below
        std::vector<std::error_code> Errors;             // why a value is not there
    };
    static const TRead nothingRead;
    struct Item {
        const TSearchRec* Entry;
        std::unique_ptr<TRead> Read;
        const TRead& Got() const { return Read ? *Read : nothingRead; }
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
        Item item{&e, nullptr};
        if (!dates && keys.empty()) {
            items.push_back(std::move(item));
            continue;
        }
        item.Read = std::make_unique<TRead>();
        TRead& read = *item.Read;
        read.Errors.resize(keys.size());
        std::tm captured{};
        if (dates && !stop_.stop_requested()) {
            const std::error_code err = files_.CaptureTime(Folder, e.Name, captured);
            if (!err) read.Captured = captured;
            if (err == std::errc(ELIBACC)) read.Unread = err;
        }
        read.Values.resize(keys.size());
        for (size_t k = 0; k < keys.size() && !stop_.stop_requested(); ++k) {
            std::string value;
            const std::error_code err = files_.ContentValue(Folder, e.Name, keys[k], value, stop_);
            if (!err && !value.empty()) {
                if (!keys[k].starts_with("hash:"))
                    ReplaceInvalid(value,
                                   options_.ReplaceInvalidOn ? options_.ReplaceInvalid : "_");
                read.Values[k] = std::move(value);
            } else {
                read.Errors[k] = err;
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
            case TSortKey::Captured: {
                const auto& ca = A.Got().Captured;
                const auto& cb = B.Got().Captured;
                if (ca.has_value() != cb.has_value()) return ca.has_value();
                if (ca) {
                    std::tm ta = *ca, tb = *cb;
                    const time_t sa = timegm(&ta), sb = timegm(&tb);
                    if (sa != sb) return (sa < sb) != x.Descending;
                }
                break;
            }
            case TSortKey::Field: {
                const auto& va = A.Got().Values[sortValue];
                const auto& vb = B.Got().Values[sortValue];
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
    if (x.Sort == TSortKey::Name && items.size() > 1) {
        // By name alone: each name's key made once, the keys sorted with the items' places, the
        // items put in that order (an item is large, a key small).
        struct TKeyed {
            TNaturalKey Key;
            uint32_t Item;
        };
        std::vector<TKeyed> keyed(items.size());
        for (size_t k = 0; k < items.size(); ++k)
            keyed[k] = {NaturalKey(items[k].Entry->Name), static_cast<uint32_t>(k)};
        const auto keyLess = [&](const TKeyed& A, const TKeyed& B) {
            return NaturalLess(A.Key, items[A.Item].Entry->Name, B.Key, items[B.Item].Entry->Name);
        };
        if (x.Descending)
            std::sort(keyed.begin(), keyed.end(),
                      [&](const TKeyed& A, const TKeyed& B) { return keyLess(B, A); });
        else
            std::sort(keyed.begin(), keyed.end(), keyLess);
        // The items put in that order in place, one cycle of the permutation after another (a
        // second vector of items would be as large again, every page of it new).
        for (size_t start = 0; start < keyed.size(); ++start) {
            if (keyed[start].Item == start) continue;
            Item held = std::move(items[start]);
            size_t at = start;
            for (size_t from = keyed[at].Item; from != start; from = keyed[at].Item) {
                items[at] = std::move(items[from]);
                keyed[at].Item = static_cast<uint32_t>(at);
                at = from;
            }
            items[at] = std::move(held);
            keyed[at].Item = static_cast<uint32_t>(at);
        }
    } else {
        std::sort(items.begin(), items.end(), less);
    }

    // --with-sidecars: the folder's files, and which entries go with an earlier one.
    std::vector<TSearchRec> files;
    std::vector<std::string> names;  // every name of the folder
    std::vector<TSidecar> sidecars;
    std::vector<bool> claimed(items.size(), false);
    std::error_code unlisted;
    if (x.WithSidecars) {
        unlisted = ListFolderFiles(Folder, files, names);
        std::vector<TSidecarEntry> gathered;
        gathered.reserve(items.size());
        for (const Item& item : items)
            gathered.push_back({item.Entry->Name, (item.Entry->Attr & faDirectory) != 0});
        std::vector<std::string_view> fileNames;
        fileNames.reserve(files.size());
        for (const TSearchRec& f : files) fileNames.push_back(f.Name);
        if (!unlisted) sidecars = FindSidecars(gathered, fileNames);
        for (const TSidecar& sc : sidecars)
            if (sc.Entry != kNotAnEntry) claimed[sc.Entry] = true;
    }

    // Every entry's new name first, numbered in that order.
    std::vector<TPlanned> plan;
    plan.reserve(items.size());
    std::vector<size_t> itemOf;  // of each row of the plan
    itemOf.reserve(items.size());
    std::string missing;
    for (const Item& item : items) {
        if (claimed[static_cast<size_t>(&item - items.data())]) continue;  // goes with another
        itemOf.push_back(static_cast<size_t>(&item - items.data()));
        const TSearchRec& e = *item.Entry;
        TPlanned p{&e, {}, {}, {}};
        TEntryFacts facts;
        facts.Counter = CounterAt(x, W.Numbered++);
        if (extended_->UsesModified()) {
            std::tm local{};
            const time_t when = static_cast<time_t>(e.Time);
            if (localtime_r(&when, &local) != nullptr) facts.Modified = local;
        }
        const TRead& got = item.Got();
        facts.Captured = got.Captured;
        if (!(e.Attr & faDirectory)) facts.Size = e.Size;
        facts.Parent = parent;
        facts.Contents.assign(
            got.Values.begin(),
            got.Values.begin() + static_cast<ptrdiff_t>(extended_->ContentKeys().size()));
        if (x.CounterPerName) {
            // The name with a number no entry has is the name without its number: each such
            // name counts on its own.
            const int64_t own = facts.Counter;
            facts.Counter = INT64_MIN / 2 + 7;
            if (W.Pattern->NewName(e.Name, facts, p.NewName, missing))
                facts.Counter = CounterAt(x, W.NumberedByName[p.NewName]++);
            else
                facts.Counter = own;
        }
        const bool named = W.Pattern->NewName(e.Name, facts, p.NewName, missing);
        if (named && options_.ReplaceInvalidOn)
            ReplaceInvalid(W.Rules, options_.ReplaceInvalid, p.NewName);
        if (!named) {
            if (extended_->UsesCaptured() && !facts.Captured)
                p.Refusal = got.Unread ? got.Unread : TRefusal::NoCaptureDate;
            else if (extended_->UsesModified() && !facts.Modified)
                p.Refusal = TRefusal::NoModifiedTime;
            else if (const auto at = std::find(keys.begin(), keys.end(), missing);
                     at != keys.end() || missing == "size" || missing == "ext" ||
                     missing == "parent")
                p.Refusal = MissingValueRefusal(
                    missing, at == keys.end() ? std::error_code() : got.Errors[at - keys.begin()],
                    p.Other);
            else  // the facts were complete: the regular expression gave up on the name
                p.Refusal = TRefusal::MatchGaveUp;
            p.NewName.clear();
        }
        plan.push_back(std::move(p));
    }
    // Names typed by hand take the place of the pattern's: an entry without one keeps its name.
    if (!options_.Edits.empty()) {
        std::string path(Below(W, Directory));
        const size_t folderPart = path.size();
        for (TPlanned& p : plan) {
            path.resize(folderPart);
            path += p.Entry->Name;
            const auto edit = options_.Edits.find(path);
            p.NewName = edit != options_.Edits.end() ? edit->second : p.Entry->Name;
            p.Refusal.clear();
            p.Other.clear();
        }
    }
    if (x.SuffixOnConflict) {
        AddNamesBelow(Folder, plan, others);
        std::vector<TSuffixEntry> suffixed;
        suffixed.reserve(plan.size());
        for (TPlanned& p : plan)
            suffixed.push_back(
                {p.Entry->Name, &p.NewName, !p.Refusal, (p.Entry->Attr & faDirectory) != 0});
        SuffixTakenNames(suffixed, others);
    }
    if (!x.WithSidecars) {
        CarryOutPlan(W, Directory, Folder, plan);
        return;
    }
    if (unlisted) {
        // Which files would go with which is not known: nothing of the folder moves.
        for (TPlanned& p : plan) {
            p.Refusal = unlisted;
            p.Other.clear();
        }
        CarryOutPlan(W, Directory, Folder, plan);
        return;
    }
    AddSidecars(W, Directory, plan, itemOf, sidecars, files);
    std::unordered_set<std::string_view> planned;
    for (const TPlanned& p : plan) planned.insert(p.Entry->Name);
    std::vector<std::string_view> kept;
    for (const std::string& name : names)
        if (planned.count(name) == 0) kept.push_back(name);
    CarryOutPlan(W, Directory, Folder, plan, kept);
}

std::error_code TRenameRun::ListFolderFiles(FolderHandle& Folder, std::vector<TSearchRec>& Files,
                                            std::vector<std::string>& Names) {
    TSearchRec rec;
    std::error_code err;
    const auto listing = files_.List(Folder, std::string(), faAnyFile, false, rec, err);
    while (!err) {
        Names.push_back(rec.Name);
        // A file left alone by --exclude is no sidecar either.
        if (!(rec.Attr & faDirectory) && !Excluded(rec.Name)) Files.push_back(rec);
        err = listing->FindNext(rec);
    }
    return err == NoMoreFiles() ? std::error_code() : err;
}

void TRenameRun::AddSidecars(TFolderWork& W, const std::string& Directory,
                             std::vector<TPlanned>& Plan, const std::vector<size_t>& ItemOf,
                             const std::vector<TSidecar>& Sidecars,
                             const std::vector<TSearchRec>& Files) {
    std::unordered_map<std::string_view, const TSearchRec*> fileAt;
    for (const TSearchRec& f : Files) fileAt.emplace(f.Name, &f);
    const auto check = [&](const std::string& NewName) {
        if (const std::error_code refused = CheckNewName(NewName)) return refused;
        return CheckNameRules(W.Rules, NewName);
    };
    std::vector<TPlanned> grouped;
    grouped.reserve(Plan.size() + Sidecars.size());
    std::vector<std::string> made(Sidecars.size());
    size_t s = 0;
    for (size_t k = 0; k < Plan.size(); ++k) {
        const size_t lead = grouped.size();
        grouped.push_back(std::move(Plan[k]));
        const TPlanned& main = grouped[lead];
        // A main entry that gets no name keeps its sidecars with it.
        const bool named = !main.Refusal && !main.NewName.empty();
        for (; s < Sidecars.size() && Sidecars[s].Main == ItemOf[k]; ++s) {
            const TSidecar& sc = Sidecars[s];
            TPlanned side{fileAt.at(sc.Name), {}, {}, {}, lead};
            if (!named) {
                side.Refusal = TRefusal::GroupHeldBack;
                side.Other = Directory + main.Entry->Name;
            } else {
                made[s] = sc.Form == TSidecar::TForm::OfSidecar
                              ? SidecarNewName(sc, Sidecars[sc.Of].Name, made[sc.Of])
                              : SidecarNewName(sc, main.Entry->Name, main.NewName);
                side.NewName = made[s];
                if (!SameName(side.NewName, side.Entry->Name)) side.Refusal = check(side.NewName);
            }
            grouped.push_back(std::move(side));
        }
        if (grouped.size() == lead + 1) continue;
        TPlanned& first = grouped[lead];
        first.Group = lead;
        // The plan decides for the whole group: a name the main entry cannot take is known now.
        if (named && !SameName(first.NewName, first.Entry->Name))
            first.Refusal = check(first.NewName);
    }
    Plan = std::move(grouped);
}

void TRenameRun::CarryOutPlan(TFolderWork& W, const std::string& Directory, FolderHandle& Folder,
                              std::vector<TPlanned>& Plan,
                              const std::vector<std::string_view>& Kept) {
    std::vector<TPlanEntry> entries;
    entries.reserve(Plan.size());
    for (const TPlanned& p : Plan)
        entries.push_back({p.Entry->Name, p.NewName, p.Refusal, p.Group});
    // The cycle being carried out: where its first entry stepped aside to, or why it could not.
    std::string parked;
    std::error_code stepAside;
    const std::vector<TPlanStep> steps = PlanFolder(entries, Kept);
    for (size_t k = 0; k < steps.size(); ++k) {
        const TPlanStep& step = steps[k];
        if (step.MayStopBefore && stop_.stop_requested()) return;
        if (step.MayStopBefore && step.Kind != TPlanStep::TKind::Skip) {
            // A group moves whole: its steps (and those of a cycle it is in) up to the next
            // place a stop may come, carried out together.
            size_t end = k + 1;
            bool grouped = Plan[step.Entry].Group != kNoEntry;
            for (; end < steps.size() && !steps[end].MayStopBefore; ++end)
                grouped = grouped || Plan[steps[end].Entry].Group != kNoEntry;
            if (grouped) {
                CarryOutGroup(W, Directory, Folder, Plan, steps, k, end);
                k = end - 1;
                continue;
            }
        }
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

void TRenameRun::CarryOutGroup(TFolderWork& W, const std::string& Directory, FolderHandle& Folder,
                               std::vector<TPlanned>& Plan, const std::vector<TPlanStep>& Steps,
                               size_t From, size_t To) {
    using TKind = TPlanStep::TKind;
    struct TMade {
        size_t Entry;
        std::string From, To;
    };
    std::vector<TMade> made;  // the moves made so far, in order
    std::unordered_map<size_t, std::string> parked;
    // A dry run's moves of the group, told to the folder's sets only once all are planned.
    std::unordered_set<uint64_t> produced, vacated;
    const auto dryMove = [&](const TSearchRec& Entry, const std::string& NewName) {
        const uint64_t target = TNameSet::Hash(NewName);
        std::error_code err = files_.CheckListedMove(Folder, Entry, NewName);
        if (W.Produced.Contains(target) || produced.count(target) != 0) return ErrnoCode(EEXIST);
        if (err == std::errc::file_exists &&
            (W.Vacated.Contains(target) || vacated.count(target) != 0))
            err.clear();
        if (!err) {
            produced.insert(target);
            vacated.insert(TNameSet::Hash(Entry.Name));
        }
        return err;
    };
    const auto move = [&](const TPlanned& P, const std::string& Name, const std::string& NewName) {
        if (const std::error_code refused = CheckNewName(NewName)) return refused;
        if (const std::error_code refused = CheckNameRules(W.Rules, NewName)) return refused;
        if (options_.DryRun) return dryMove(*P.Entry, NewName);
        return MoveJournaled(
            journal_, *W.Sink, Below(W, Directory), Name, NewName,
            [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, Name, NewName, Notes); });
    };
    size_t failed = kNoEntry;
    std::error_code failure;
    for (size_t k = From; k < To && failed == kNoEntry; ++k) {
        const TPlanStep& step = Steps[k];
        const TPlanned& p = Plan[step.Entry];
        const std::string& name = p.Entry->Name;
        std::string from = name, to = p.NewName;
        std::error_code err;
        switch (step.Kind) {
            case TKind::Skip:
                continue;
            case TKind::Move:
                if (SameName(p.NewName, name)) continue;
                err = move(p, name, p.NewName);
                break;
            case TKind::StepAside:
                if (options_.DryRun) {
                    vacated.insert(TNameSet::Hash(name));
                    to = name;
                } else {
                    err = StepAside(W, Directory, Folder, name, to);
                }
                parked[step.Entry] = to;
                break;
            case TKind::FromAside:
                from = parked[step.Entry];
                err = move(p, from, p.NewName);
                break;
        }
        if (err) {
            failed = step.Entry;
            failure = err;
        } else if (from != to) {
            made.push_back({step.Entry, from, to});
        }
    }
    // Where each entry is left when a move failed: every move made is taken back, newest first.
    std::unordered_map<size_t, std::pair<std::string, std::error_code>> left;
    if (failed != kNoEntry && !options_.DryRun) {
        for (auto m = made.rbegin(); m != made.rend(); ++m) {
            const std::error_code err = MoveJournaled(
                journal_, *W.Sink, Below(W, Directory), m->To, m->From,
                [&](TMoveNotes* Notes) { return files_.MoveEntry(Folder, m->To, m->From, Notes); });
            if (err && left.count(m->Entry) == 0) left[m->Entry] = {m->To, err};
        }
    }
    if (failed == kNoEntry && options_.DryRun) {
        for (const uint64_t h : produced) W.Produced.Insert(h);
        for (const uint64_t h : vacated) W.Vacated.Insert(h);
    }
    const std::string faulty =
        failed == kNoEntry ? std::string() : Directory + Plan[failed].Entry->Name;
    for (size_t k = From; k < To; ++k) {
        const TPlanStep& step = Steps[k];
        const TPlanned& p = Plan[step.Entry];
        if (step.Kind == TKind::StepAside) continue;  // told when it comes back
        const std::string& name = p.Entry->Name;
        if (step.Kind == TKind::Skip) {
            Report(W, TOutcomeKind::Skipped, Directory, name, p.NewName, step.Refusal,
                   step.Other == kNoEntry
                       ? std::string_view(p.Other)
                       : std::string_view(Directory + Plan[step.Other].Entry->Name));
        } else if (failed == kNoEntry) {
            if (p.Entry->Attr & faDirectory)  // an entry alone in a cycle with a group
                FolderRenamed(W, Directory, name, p.NewName);
            Report(W, SameName(p.NewName, name) ? TOutcomeKind::Unchanged : TOutcomeKind::Renamed,
                   Directory, name, p.NewName, {});
        } else if (const auto at = left.find(step.Entry); at != left.end()) {
            // It could not be taken back: where it is now.
            Report(W, TOutcomeKind::Skipped, Directory, name, p.NewName, at->second.second,
                   "left as " + Directory + at->second.first);
        } else if (step.Entry == failed) {
            Report(W, TOutcomeKind::Skipped, Directory, name, p.NewName, failure);
        } else {
            Report(W, TOutcomeKind::Skipped, Directory, name, p.NewName, TRefusal::GroupHeldBack,
                   faulty);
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
