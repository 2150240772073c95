// The plan of one folder's renames: given the folder's entries in the run's order and the name
// each is to get, the steps that give every entry its new name without ever needing a name that
// is still taken by another entry of the run. A pure function: no file system, no journal; the
// run carries the steps out (RenameRun.cpp, CarryOutPlan), and a test reads them as they are.
//
//   - Two or more entries that would get one name: none of them moves (each is skipped with
//     SameNewName and another of them as the other entry).
//   - Each move waits for the entry whose present name it takes, if that entry moves too. Since
//     no two moves share a target, the moves form chains, carried out from their free end, and
//     cycles, of which the first entry steps aside to a temporary name, the others follow, and it
//     takes its new name last.
//   - A stop may fall before any step of a chain, and before a cycle, never inside one: a cycle
//     begun is carried out whole, so that no entry is left under a temporary name.
//
// A name held by an entry that keeps it (a refused entry, one whose new name is its own) is no
// reason to wait: the move is planned, and the file system refuses it (a move never replaces).
// What the plan does not decide is left to the carrying out: whether a move is allowed by the
// new name's rules, whether the target is free on the disk, and what a failed step aside means.
//
// Groups (--with-sidecars, Sidecars.h): entries that move together or not at all. A group one of
// whose entries is refused, or would take a name that stays (an entry that does not move, or a
// name of the folder outside the plan), keeps all its names: the others are skipped with
// GroupHeldBack, naming the one at fault. A group waits for every group or entry whose present
// names it takes, and its steps come one after another, a stop before the first only; groups in
// a cycle step aside together (each moving entry to a temporary name) and come back last.
//
// A new name may be a path below the folder ("2024/05/a.jpg": a move into that folder, made when
// missing). The plan sees the whole path: two entries given one path collide like any two, and
// an entry that stays holds its name there as here (the file system refuses the move). A path
// whose first folder is the present name of a moving entry, or the name another entry is given,
// is skipped (FolderMovedByRun): where it would end depends on the order of the moves.
//
// A new way to settle a collision (a suffix such as " (2)" instead of a skip) belongs in
// SettleCollisions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tavrix {

// One entry of the folder as the plan sees it.
struct TPlanEntry {
    std::string_view Name;                   // its present name
    std::string_view NewName;                // the name it is to get (its own: it keeps it)
    std::error_code Refusal;                 // set when it keeps its name for that reason
    size_t Group = static_cast<size_t>(-1);  // the first entry of its group, if it has one
};

inline constexpr size_t kNoEntry = static_cast<size_t>(-1);

struct TPlanStep {
    enum class TKind : uint8_t {
        Move,       // the entry to its new name, as far as the plan knows free (its own name:
                    // unchanged; a name its rules refuse: skipped by the carrying out)
        Skip,       // the entry keeps its name for Refusal (Other: the entry it concerns)
        StepAside,  // an entry of the first unit of a cycle to a temporary name
        FromAside,  // that entry from its temporary name to its new name, at its unit's end
    };
    TKind Kind = TKind::Move;
    size_t Entry = 0;  // index into the entries
    std::error_code Refusal;
    size_t Other = kNoEntry;     // Skip for SameNewName: another entry that would get the name;
                                 // for GroupHeldBack: the entry of the group at fault
    bool MayStopBefore = false;  // a stop request is heeded before this step
};

// An entry of a folder as --on-conflict suffix sees it, before the plan.
struct TSuffixEntry {
    std::string_view Name;  // its present name
    std::string* NewName;   // the name it is to get, suffixed in place when taken
    bool Named = true;      // false: it keeps its name whatever (refused)
    bool Folder = false;
};

// Each entry whose new name is taken, by a name in Others (the folder's names that the plan
// does not move, and "SUB/NAME" for those of a folder that new names go into), by an entry that
// keeps its name, or by an earlier entry of Entries (in their order), gets " (2)", " (3)", ...
// before its extension ("photo (2).jpg"; a folder, or a name without a dot after its first
// character, at the end): the first number that makes it free. A name that a moving entry holds now
// is free (it leaves it). Decided here, never by trying names on the disk.
void SuffixTakenNames(std::vector<TSuffixEntry>& Entries, const std::vector<std::string>& Others);
// Name with " (N)" as SuffixTakenNames puts it.
std::string SuffixedName(std::string_view Name, int64_t N, bool Folder);

// The steps for Entries, every entry exactly once (an entry that steps aside twice: StepAside
// and FromAside). Kept: names of the folder that no entry of the plan holds, which stay; only
// groups are held back by them (an entry alone is the file system's to refuse).
std::vector<TPlanStep> PlanFolder(const std::vector<TPlanEntry>& Entries,
                                  const std::vector<std::string_view>& Kept = {});

}  // namespace tavrix
