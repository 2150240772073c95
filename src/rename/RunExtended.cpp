// The extended mode's stages of one folder, once its listing has ended: the entries gathered,
// put in the run's order and numbered, each given its new name; then the folder's plan
// (Plan.h) carried out step by step, a cycle's first entry stepping aside.
#include <algorithm>
#include <ctime>
#include <optional>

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
                if (!keys[k].starts_with("hash:"))
                    ReplaceInvalid(value,
                                   options_.ReplaceInvalidOn ? options_.ReplaceInvalid : "_");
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
        std::vector<TSuffixEntry> suffixed;
        suffixed.reserve(plan.size());
        for (TPlanned& p : plan)
            suffixed.push_back(
                {p.Entry->Name, &p.NewName, !p.Refusal, (p.Entry->Attr & faDirectory) != 0});
        SuffixTakenNames(suffixed, others);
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
