#include "Plan.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "Outcome.h"

namespace tavrix {

namespace {

// What the plan keeps of an entry while it is made.
struct TEntryPlan {
    std::error_code Refusal;
    size_t Other = kNoEntry;
    size_t Unit = 0;             // the unit it moves in: itself, or its group
    size_t WaitsFor = kNoEntry;  // a moving entry of its own unit whose present name it takes
    size_t WaitedBy = kNoEntry;  // the moving entry of its own unit that takes its name
    bool Planned = false;
    bool Parked = false;  // stepped aside
};

// Whether the entry is to move: not refused, and a new name that is not its present one.
bool Moves(const TPlanEntry& E, const TEntryPlan& P) {
    return !P.Refusal && !E.NewName.empty() && E.NewName != E.Name;
}

// A name's hash for the filter below, eight bytes at a time.
uint64_t NameHash(std::string_view Name) {
    uint64_t h = 0x9e3779b97f4a7c15ull ^ Name.size();
    size_t i = 0;
    for (; i + 8 <= Name.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, Name.data() + i, 8);
        h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
        h ^= h >> 31;
    }
    uint64_t rest = 0;
    if (i < Name.size()) std::memcpy(&rest, Name.data() + i, Name.size() - i);
    h = (h ^ rest) * 0x94d049bb133111ebull;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

// A filter of names by bits of their hashes (NameHash), sixteen bits a name: a name it has
// not seen is surely not among those it has; one it has seen may be. A folder's names are asked
// of it first, so that the maps that answer for sure are made only of the few it lets through:
// in the usual folder, where nothing collides and no name is another's, of none (a map over a
// million names misses the cache at every look-up and grew faster than the folder).
class TNameBits {
  public:
    explicit TNameBits(size_t Names) {
        size_t bits = 64;
        while (bits < 16 * Names) bits *= 2;
        words_.assign(bits / 64, 0);
        mask_ = bits - 1;
    }
    // Sets the hash's bit; whether it was set already.
    bool Set(uint64_t Hash) {
        uint64_t& word = words_[(Hash & mask_) / 64];
        const uint64_t bit = uint64_t{1} << (Hash & 63);
        const bool was = (word & bit) != 0;
        word |= bit;
        return was;
    }
    bool Has(uint64_t Hash) const {
        return (words_[(Hash & mask_) / 64] & (uint64_t{1} << (Hash & 63))) != 0;
    }

  private:
    std::vector<uint64_t> words_;
    uint64_t mask_ = 0;
};

// The units that move as one (an entry alone, or a group), each its entries in their order, all
// in one array.
class TUnits {
  public:
    size_t size() const { return first_.size() - 1; }
    std::span<const size_t> operator[](size_t U) const {
        return std::span<const size_t>(members_).subspan(first_[U], first_[U + 1] - first_[U]);
    }
    std::vector<size_t> first_{0};  // each unit's start in members_, then members_.size()
    std::vector<size_t> members_;
};

// Two or more entries that would get one name: none of them moves. The first of them names the
// second as the other entry, each later one the first.
// NewHash: each moving entry's new name's hash (NameHash), taken here.
void SettleCollisions(const std::vector<TPlanEntry>& Entries, std::vector<TEntryPlan>& Plan,
                      std::vector<uint64_t>& NewHash) {
    // Only entries whose new name's bit another's has set already may collide.
    NewHash.assign(Entries.size(), 0);
    TNameBits seen(Entries.size()), twice(Entries.size());
    bool any = false;
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (!Moves(Entries[i], Plan[i])) continue;
        NewHash[i] = NameHash(Entries[i].NewName);
        if (seen.Set(NewHash[i])) {
            twice.Set(NewHash[i]);
            any = true;
        }
    }
    if (!any) return;
    std::unordered_map<std::string_view, size_t> firstWith;
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (!Moves(Entries[i], Plan[i]) || !twice.Has(NewHash[i])) continue;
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

// A move into a folder below ("2024/a.jpg") whose first folder is the present name of a moving
// entry, or the name another entry is given in place: which folder it would end in depends on
// the order of the moves, so it is skipped (FolderMovedByRun, with that entry as the other).
void SettleFolders(const std::vector<TPlanEntry>& Entries, std::vector<TEntryPlan>& Plan) {
    const auto intoFolder = [&](size_t I) {
        return Moves(Entries[I], Plan[I]) && IsNewPath(Entries[I].NewName);
    };
    size_t i = 0;
    while (i < Entries.size() && !intoFolder(i)) ++i;
    if (i == Entries.size()) return;
    std::unordered_map<std::string_view, size_t> named;  // names the run takes away or gives
    for (size_t j = 0; j < Entries.size(); ++j) {
        if (!Moves(Entries[j], Plan[j])) continue;
        named.emplace(Entries[j].Name, j);
        if (!IsNewPath(Entries[j].NewName)) named.emplace(Entries[j].NewName, j);
    }
    for (; i < Entries.size(); ++i) {
        if (!intoFolder(i)) continue;
        const std::string_view path = Entries[i].NewName;
        if (const auto found = named.find(path.substr(0, path.find('/'))); found != named.end()) {
            Plan[i].Refusal = TRefusal::FolderMovedByRun;
            Plan[i].Other = found->second;
        }
    }
}

// A group moves whole or not at all: one whose entry is refused, or would take a name that
// stays (Kept, or an entry that does not move), keeps every name; its names then stay too, which
// may hold back the next group.
void HoldBackGroups(const std::vector<TPlanEntry>& Entries,
                    const std::vector<std::string_view>& Kept, const TUnits& Units,
                    std::vector<TEntryPlan>& Plan) {
    std::unordered_set<std::string_view> held(Kept.begin(), Kept.end());
    std::unordered_map<std::string_view, size_t> takenBy;  // new name -> moving grouped entry
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (!Moves(Entries[i], Plan[i]))
            held.insert(Entries[i].Name);
        else if (Units[Plan[i].Unit].size() > 1)
            takenBy.emplace(Entries[i].NewName, i);
    }
    std::vector<bool> heldBack(Units.size(), false);
    std::vector<std::string_view> newlyHeld;  // names that stay now, whose takers are to be told
    // The group's first entry at fault: refused itself, or taking a name that stays.
    const auto fault = [&](size_t U) {
        for (const size_t e : Units[U])
            if (Plan[e].Refusal) return e;
        for (const size_t e : Units[U])
            if (Moves(Entries[e], Plan[e]) && held.count(Entries[e].NewName) != 0) {
                Plan[e].Refusal = std::make_error_code(std::errc::file_exists);
                return e;
            }
        return kNoEntry;
    };
    const auto holdBack = [&](size_t U, size_t Fault) {
        heldBack[U] = true;
        for (const size_t e : Units[U]) {
            if (e != Fault && !Moves(Entries[e], Plan[e])) continue;
            if (e != Fault) {
                Plan[e].Refusal = TRefusal::GroupHeldBack;
                Plan[e].Other = Fault;
            }
            if (held.insert(Entries[e].Name).second) newlyHeld.push_back(Entries[e].Name);
        }
    };
    for (size_t u = 0; u < Units.size(); ++u)
        if (Units[u].size() > 1)
            if (const size_t e = fault(u); e != kNoEntry) holdBack(u, e);
    while (!newlyHeld.empty()) {
        const auto taker = takenBy.find(newlyHeld.back());
        newlyHeld.pop_back();
        if (taker == takenBy.end() || heldBack[Plan[taker->second].Unit]) continue;
        const size_t u = Plan[taker->second].Unit;
        if (const size_t e = fault(u); e != kNoEntry) holdBack(u, e);
    }
}

}  // namespace

std::string SuffixedName(std::string_view Name, int64_t N, bool Folder) {
    // Only the last name of a path ("2024.05/photo") has the extension.
    const size_t slash = Name.rfind('/');
    const size_t leaf = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = Folder ? std::string_view::npos : Name.rfind('.');
    const std::string suffix = " (" + std::to_string(N) + ")";
    if (dot == std::string_view::npos || dot <= leaf) return std::string(Name) + suffix;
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

std::vector<TPlanStep> PlanFolder(const std::vector<TPlanEntry>& Entries,
                                  const std::vector<std::string_view>& Kept) {
    using TKind = TPlanStep::TKind;
    const size_t n = Entries.size();
    std::vector<TEntryPlan> plan(n);
    for (size_t i = 0; i < n; ++i) plan[i].Refusal = Entries[i].Refusal;
    SettleFolders(Entries, plan);
    std::vector<uint64_t> newHash;  // of each moving entry's new name
    SettleCollisions(Entries, plan, newHash);

    // The units that move as one: an entry alone, or a group (members in the entries' order),
    // in the order of their first entries.
    TUnits units;
    {
        std::vector<size_t> unitOf(n, kNoEntry);  // by leading entry
        std::vector<size_t> count;
        count.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t lead = Entries[i].Group == kNoEntry ? i : Entries[i].Group;
            if (unitOf[lead] == kNoEntry) {
                unitOf[lead] = count.size();
                count.push_back(0);
            }
            plan[i].Unit = unitOf[lead];
            ++count[unitOf[lead]];
        }
        units.first_.resize(count.size() + 1);
        for (size_t u = 0; u < count.size(); ++u) units.first_[u + 1] = units.first_[u] + count[u];
        units.members_.resize(n);
        std::vector<size_t>& next = count;  // where each unit's next member goes
        for (size_t u = 0; u < next.size(); ++u) next[u] = units.first_[u];
        for (size_t i = 0; i < n; ++i) units.members_[next[plan[i].Unit]++] = i;
    }
    if (units.size() < n) HoldBackGroups(Entries, Kept, units, plan);

    // Each unit waits for the units whose present names its moves take (an entry alone for one
    // at most: no two moves share a target once collisions are settled); inside a unit, an
    // entry waits for the one whose name it takes.
    std::vector<std::vector<size_t>> waiters(units.size());
    std::vector<size_t> waits(units.size(), 0);
    {
        // Only a new name whose bit a moving entry's present name has set may be that name; only
        // present names whose bit such a new name has may be taken.
        TNameBits present(n), asked(n);
        for (size_t i = 0; i < n; ++i)
            if (Moves(Entries[i], plan[i])) present.Set(NameHash(Entries[i].Name));
        std::vector<size_t> askers;
        for (size_t i = 0; i < n; ++i)
            if (Moves(Entries[i], plan[i]) && present.Has(newHash[i])) {
                askers.push_back(i);
                asked.Set(newHash[i]);
            }
        std::unordered_map<std::string_view, size_t> moving;  // present name -> entry
        if (!askers.empty())
            for (size_t i = 0; i < n; ++i)
                if (Moves(Entries[i], plan[i]) && asked.Has(NameHash(Entries[i].Name)))
                    moving.emplace(Entries[i].Name, i);
        for (const size_t i : askers) {
            const auto found = moving.find(Entries[i].NewName);
            if (found == moving.end()) continue;
            const size_t j = found->second, ui = plan[i].Unit, uj = plan[j].Unit;
            if (ui == uj) {
                plan[i].WaitsFor = j;
                plan[j].WaitedBy = i;
            } else if (std::find(waiters[uj].begin(), waiters[uj].end(), ui) == waiters[uj].end()) {
                waiters[uj].push_back(ui);
                ++waits[ui];
            }
        }
    }

    std::vector<TPlanStep> steps;
    steps.reserve(n + 2);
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
    std::vector<bool> done(units.size(), false), aside(units.size(), false);
    size_t outstanding = 0;     // units stepped aside and not yet back
    std::vector<size_t> ready;  // units whose waits are over, the next on top
    const auto release = [&](size_t U) {
        for (auto w = waiters[U].rbegin(); w != waiters[U].rend(); ++w)
            if (--waits[*w] == 0 && !done[*w]) ready.push_back(*w);
    };
    // A unit's own steps: each chain inside it from its free end (an entry that stepped aside
    // comes back last of its chain's); a stop may come before its first step only, and only
    // when no cycle is under way.
    const auto finish = [&](size_t U) {
        bool first = true;
        const auto one = [&](size_t E) {
            const bool mayStop = first && outstanding == 0;
            if (plan[E].Parked)
                steps.push_back({TKind::FromAside, E, {}, kNoEntry, false});
            else
                add(TKind::Move, E, mayStop);
            plan[E].Planned = true;
            first = false;
        };
        for (const size_t e : units[U]) {
            if (plan[e].Planned || (plan[e].WaitsFor != kNoEntry && !plan[plan[e].WaitsFor].Parked))
                continue;
            for (size_t at = e; at != kNoEntry && !plan[at].Planned; at = plan[at].WaitedBy)
                one(at);
        }
        for (const size_t e : units[U])  // a cycle inside a unit: the file system refuses
            if (!plan[e].Planned) one(e);
        done[U] = true;
        if (aside[U])
            --outstanding;
        else
            release(U);
    };
    const auto drain = [&] {
        while (!ready.empty()) {
            const size_t u = ready.back();
            ready.pop_back();
            if (!done[u]) finish(u);
        }
    };
    // In the units' order: each that waits for no other, with what waits behind it (the entry
    // that takes its name, the one that takes that one's, ...).
    for (size_t u = 0; u < units.size(); ++u) {
        if (done[u] || waits[u] != 0) continue;
        finish(u);
        drain();
    }
    // What is left waits in cycles: the first unit steps aside (its moving entries to temporary
    // names), the others follow in turn, and it takes its new names last.
    for (size_t u = 0; u < units.size(); ++u) {
        if (done[u] || aside[u]) continue;
        bool first = true;
        for (const size_t e : units[u]) {
            if (!Moves(Entries[e], plan[e])) continue;
            steps.push_back({TKind::StepAside, e, {}, kNoEntry, first && outstanding == 0});
            plan[e].Parked = true;
            first = false;
        }
        aside[u] = true;
        ++outstanding;
        release(u);
        drain();
    }
    return steps;
}

}  // namespace tavrix
