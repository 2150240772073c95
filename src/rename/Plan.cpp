#include "Plan.h"

#include <unordered_map>
#include <unordered_set>

#include "Outcome.h"

namespace tavrix {

namespace {

// What the plan keeps of an entry while it is made.
struct TEntryPlan {
    std::error_code Refusal;
    size_t Other = kNoEntry;
    size_t WaitsFor = kNoEntry;  // the moving entry whose present name this one takes
    size_t WaitedBy = kNoEntry;  // the moving entry that takes this one's present name
    bool Planned = false;
};

// Whether the entry is to move: not refused, and a new name that is not its present one.
bool Moves(const TPlanEntry& E, const TEntryPlan& P) {
    return !P.Refusal && !E.NewName.empty() && E.NewName != E.Name;
}

// Two or more entries that would get one name: none of them moves. The first of them names the
// second as the other entry, each later one the first.
void SettleCollisions(const std::vector<TPlanEntry>& Entries, std::vector<TEntryPlan>& Plan) {
    std::unordered_map<std::string_view, size_t> firstWith;
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (!Moves(Entries[i], Plan[i])) continue;
        const auto [at, fresh] = firstWith.emplace(Entries[i].NewName, i);
        if (fresh) continue;
        TEntryPlan& first = Plan[at->second];
        if (first.Refusal != TRefusal::SameNewName) {
            first.Refusal = TRefusal::SameNewName;
            first.Other = i;
        }
        Plan[i].Refusal = TRefusal::SameNewName;
        Plan[i].Other = at->second;
    }
}

// Each move waits for the moving entry whose present name it takes (one at most: no two moves
// share a target once collisions are settled).
void LinkWaits(const std::vector<TPlanEntry>& Entries, std::vector<TEntryPlan>& Plan) {
    std::unordered_map<std::string_view, size_t> moving;  // present name -> entry
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Moves(Entries[i], Plan[i])) moving.emplace(Entries[i].Name, i);
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (!Moves(Entries[i], Plan[i])) continue;
        if (const auto found = moving.find(Entries[i].NewName); found != moving.end()) {
            Plan[i].WaitsFor = found->second;
            Plan[found->second].WaitedBy = i;
        }
    }
}

}  // namespace

std::string SuffixedName(std::string_view Name, int64_t N, bool Folder) {
    const size_t dot = Folder ? std::string_view::npos : Name.rfind('.');
    const std::string suffix = " (" + std::to_string(N) + ")";
    if (dot == std::string_view::npos || dot == 0) return std::string(Name) + suffix;
    return std::string(Name.substr(0, dot)) + suffix + std::string(Name.substr(dot));
}

void SuffixTakenNames(std::vector<TSuffixEntry>& Entries, const std::vector<std::string>& Others) {
    const auto moves = [](const TSuffixEntry& E) {
        return E.Named && !E.NewName->empty() && *E.NewName != E.Name;
    };
    std::unordered_set<std::string> taken(Others.begin(), Others.end());
    for (const TSuffixEntry& e : Entries)
        if (!moves(e)) taken.emplace(e.Name);
    for (TSuffixEntry& e : Entries) {
        if (!moves(e)) continue;
        if (taken.count(*e.NewName) != 0) {
            std::string candidate;
            for (int64_t n = 2;; ++n) {
                candidate = SuffixedName(*e.NewName, n, e.Folder);
                if (taken.count(candidate) == 0) break;
            }
            *e.NewName = std::move(candidate);
        }
        taken.insert(*e.NewName);
    }
}

std::vector<TPlanStep> PlanFolder(const std::vector<TPlanEntry>& Entries) {
    using TKind = TPlanStep::TKind;
    std::vector<TEntryPlan> plan(Entries.size());
    for (size_t i = 0; i < Entries.size(); ++i) plan[i].Refusal = Entries[i].Refusal;
    SettleCollisions(Entries, plan);
    LinkWaits(Entries, plan);

    std::vector<TPlanStep> steps;
    steps.reserve(Entries.size() + 2);
    const auto add = [&](TKind Kind, size_t I, bool MayStop) {
        TPlanStep step;
        step.Kind = Kind;
        step.Entry = I;
        step.MayStopBefore = MayStop;
        if (Kind == TKind::Move && plan[I].Refusal) {
            step.Kind = TKind::Skip;
            step.Refusal = plan[I].Refusal;
            step.Other = plan[I].Other;
        }
        steps.push_back(step);
        plan[I].Planned = true;
    };
    // In the entries' order: each entry that waits for no other, with the chain behind it (the
    // entry that takes its name, the one that takes that one's, ...).
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (plan[i].Planned || (Moves(Entries[i], plan[i]) && plan[i].WaitsFor != kNoEntry))
            continue;
        for (size_t at = i; at != kNoEntry && !plan[at].Planned; at = plan[at].WaitedBy)
            add(TKind::Move, at, true);
    }
    // What is left are cycles: the first entry of each steps aside, the others follow in turn,
    // and it takes its new name last.
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (plan[i].Planned) continue;
        add(TKind::StepAside, i, true);
        for (size_t at = plan[i].WaitedBy; at != kNoEntry && at != i && !plan[at].Planned;
             at = plan[at].WaitedBy)
            add(TKind::Move, at, false);
        steps.push_back({TKind::FromAside, i, {}, kNoEntry, false});
    }
    return steps;
}

}  // namespace tavrix
