// The plan of one folder's renames, from names alone: no file system. Each row gives the
// entries in the run's order ("old>new", "old!" for one refused, "old>old" for one that keeps its
// name) and the steps the plan must give, written "move a", "skip a (same as b)", "aside a",
// "back a"; a step that a stop request may come before begins with "| ". An entry written "+a>b"
// is in the group of the last entry written without "+" before it (--with-sidecars).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ReferencePlan.h"
#include "rename/Outcome.h"
#include "rename/Plan.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;
using Strings = std::vector<std::string>;

struct PlanRow {
    const char* name;
    Strings entries;
    Strings steps;
    Strings kept = {};  // names of the folder outside the plan
};

std::vector<TPlanEntry> EntriesOf(const Strings& Rows, std::vector<std::string>& Names) {
    Names.clear();
    Names.reserve(Rows.size() * 2);
    std::vector<TPlanEntry> entries;
    size_t lead = kNoEntry;
    for (std::string row : Rows) {
        TPlanEntry e;
        if (row.starts_with("+")) {
            row.erase(0, 1);
            e.Group = lead;
        } else {
            lead = entries.size();
        }
        if (row.back() == '!') {
            Names.push_back(row.substr(0, row.size() - 1));
            e.Name = Names.back();
            e.Refusal = TRefusal::NoCaptureDate;
        } else {
            const size_t arrow = row.find('>');
            Names.push_back(row.substr(0, arrow));
            e.Name = Names.back();
            Names.push_back(row.substr(arrow + 1));
            e.NewName = Names.back();
        }
        entries.push_back(e);
    }
    // A group's first entry is in it too.
    for (const TPlanEntry& e : entries)
        if (e.Group != kNoEntry) entries[e.Group].Group = e.Group;
    return entries;
}

std::string Told(const TPlanStep& S, const std::vector<TPlanEntry>& Entries) {
    std::string out = S.MayStopBefore ? "| " : "";
    const std::string name(Entries[S.Entry].Name);
    switch (S.Kind) {
        case TPlanStep::TKind::Move:
            return out + "move " + name;
        case TPlanStep::TKind::Skip:
            out += "skip " + name;
            if (S.Refusal == TRefusal::SameNewName)
                return out + " (same as " + std::string(Entries.at(S.Other).Name) + ")";
            if (S.Refusal == TRefusal::GroupHeldBack)
                return out + " (held back by " + std::string(Entries.at(S.Other).Name) + ")";
            if (S.Refusal == std::errc::file_exists) return out + " (taken)";
            return out + " (" + RefusalReason(S.Refusal) + ")";
        case TPlanStep::TKind::StepAside:
            return out + "aside " + name;
        case TPlanStep::TKind::FromAside:
            return out + "back " + name;
    }
    return out + "?";
}

class Plan : public ::testing::TestWithParam<PlanRow> {};

TEST_P(Plan, GivesTheStepsInOrder) {
    const PlanRow& r = GetParam();
    std::vector<std::string> names;
    const std::vector<TPlanEntry> entries = EntriesOf(r.entries, names);
    Strings told;
    const std::vector<std::string_view> kept(r.kept.begin(), r.kept.end());
    for (const TPlanStep& step : PlanFolder(entries, kept)) told.push_back(Told(step, entries));
    EXPECT_EQ(told, r.steps);
}

// Whatever the plan, every entry is in it once (a cycle's first twice, aside and back), a move
// never takes a name that an entry still to move holds (an entry that stays is the file
// system's to refuse), and no stop falls inside a cycle.
TEST_P(Plan, NeverTakesANameStillHeldAndNeverStopsInsideACycle) {
    const PlanRow& r = GetParam();
    std::vector<std::string> names;
    const std::vector<TPlanEntry> entries = EntriesOf(r.entries, names);
    const std::vector<std::string_view> kept(r.kept.begin(), r.kept.end());
    const std::vector<TPlanStep> steps = PlanFolder(entries, kept);
    const auto moves = [&](const TPlanStep& S) {
        const TPlanEntry& e = entries[S.Entry];
        return S.Kind == TPlanStep::TKind::StepAside || S.Kind == TPlanStep::TKind::FromAside ||
               (S.Kind == TPlanStep::TKind::Move && e.NewName != e.Name);
    };
    std::vector<std::string> held;  // the present names, as the steps change them
    for (const TPlanEntry& e : entries) held.emplace_back(e.Name);
    std::vector<int> seen(entries.size(), 0);
    int inCycle = 0;  // entries aside
    for (size_t k = 0; k < steps.size(); ++k) {
        const TPlanStep& step = steps[k];
        ++seen[step.Entry];
        if (inCycle > 0) {
            EXPECT_FALSE(step.MayStopBefore) << "a stop inside a cycle, step " << k;
        }
        if (step.Kind == TPlanStep::TKind::StepAside) ++inCycle;
        if (step.Kind == TPlanStep::TKind::FromAside) --inCycle;
        if (!moves(step)) continue;
        const std::string to = step.Kind == TPlanStep::TKind::StepAside
                                   ? "\x01temporary" + std::to_string(step.Entry)
                                   : std::string(entries[step.Entry].NewName);
        for (size_t later = k + 1; later < steps.size(); ++later)
            if (steps[later].Entry != step.Entry && moves(steps[later]) &&
                held[steps[later].Entry] == to)
                ADD_FAILURE() << "step " << k << " takes " << to << ", still held";
        held[step.Entry] = to;
    }
    EXPECT_EQ(inCycle, 0) << "a cycle left unfinished";
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_GE(seen[i], 1) << entries[i].Name << " left out";
        EXPECT_LE(seen[i], 2) << entries[i].Name;
    }
    // A group moves whole or not at all, its steps one after another with no stop between them,
    // and never onto a name that stays.
    for (size_t k = 0; k < steps.size(); ++k) {
        const TPlanEntry& e = entries[steps[k].Entry];
        if (e.Group == kNoEntry) continue;
        bool skipped = false, moved = false;
        for (const TPlanStep& s : steps)
            if (entries[s.Entry].Group == e.Group) {
                skipped = skipped || s.Kind == TPlanStep::TKind::Skip;
                moved = moved || (moves(s) && s.Kind != TPlanStep::TKind::StepAside);
            }
        EXPECT_FALSE(skipped && moved) << "group of " << e.Name << " moves in part";
        if (k > 0 && entries[steps[k - 1].Entry].Group == e.Group) {
            EXPECT_FALSE(steps[k].MayStopBefore) << "a stop inside the group of " << e.Name;
        }
        if (moves(steps[k]) && steps[k].Kind != TPlanStep::TKind::StepAside) {
            for (const std::string& name : r.kept) EXPECT_NE(e.NewName, name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, Plan,
    ::testing::Values(
        PlanRow{"Nothing", {}, {}}, PlanRow{"FreeNames", {"a>x", "b>y"}, {"| move a", "| move b"}},
        PlanRow{"KeepsItsName", {"a>a", "b>x"}, {"| move a", "| move b"}},
        // b must leave before a can take its name: from the chain's free end.
        PlanRow{"Chain", {"a>b", "b>c"}, {"| move b", "| move a"}},
        PlanRow{"ChainOfFour",
                {"a>b", "b>c", "c>d", "d>e"},
                {"| move d", "| move c", "| move b", "| move a"}},
        PlanRow{"ChainListedFromItsFreeEnd",
                {"c>d", "b>c", "a>b"},
                {"| move c", "| move b", "| move a"}},
        // Numbering: 1 2 10 -> 1 2 3 moves only 10; 2 3 4 -> 1 2 3 is a chain from 2.
        PlanRow{"NumbersDown", {"2>1", "3>2", "4>3"}, {"| move 2", "| move 3", "| move 4"}},
        PlanRow{"NumbersUp", {"1>2", "2>3", "3>4"}, {"| move 3", "| move 2", "| move 1"}},
        PlanRow{"TwoCycle", {"a>b", "b>a"}, {"| aside a", "move b", "back a"}},
        PlanRow{"ThreeCycle", {"a>b", "b>c", "c>a"}, {"| aside a", "move c", "move b", "back a"}},
        PlanRow{"TwoCyclesAndAChain",
                {"a>b", "b>a", "x>y", "c>d", "d>c"},
                {"| move x", "| aside a", "move b", "back a", "| aside c", "move d", "back c"}},
        PlanRow{"CycleAfterAChainIntoIt",
                {"p>q", "a>b", "b>a", "q>r"},
                {"| move q", "| move p", "| aside a", "move b", "back a"}},
        // Two or three that would get one name: none moves; each names another.
        PlanRow{"Collision", {"a>x", "b>x"}, {"| skip a (same as b)", "| skip b (same as a)"}},
        PlanRow{"ThreeCollide",
                {"a>x", "b>x", "c>x"},
                {"| skip a (same as b)", "| skip b (same as a)", "| skip c (same as a)"}},
        // A collision breaks the chain that would have led through it; the rest still moves.
        PlanRow{"CollisionInAChain",
                {"a>b", "b>x", "c>x", "x>y"},
                {"| move a", "| skip b (same as c)", "| skip c (same as b)", "| move x"}},
        // The targets are held by entries that stay: no wait (the move itself is refused).
        PlanRow{"TargetHeldByAnEntryThatKeepsItsName", {"a>b", "b>b"}, {"| move a", "| move b"}},
        PlanRow{"TargetHeldByARefusedEntry",
                {"a>b", "b!"},
                {"| move a", "| skip b (" + RefusalReason(TRefusal::NoCaptureDate) + ")"}},
        PlanRow{
            "RefusedInTheMiddleOfAChain",
            {"a>b", "b!", "c>a"},
            {"| move a", "| move c", "| skip b (" + RefusalReason(TRefusal::NoCaptureDate) + ")"}},
        // An empty new name is the carrying out's to refuse; the plan moves it where it stands.
        PlanRow{"EmptyNewName", {"a>", "b>c"}, {"| move a", "| move b"}}),
    test::RowName());

// --with-sidecars: groups that move whole or not at all, in chains and cycles like entries alone.
INSTANTIATE_TEST_SUITE_P(
    Groups, Plan,
    ::testing::Values(
        PlanRow{"GroupMovesTogether",
                {"a.jpg>x.jpg", "+a.xmp>x.xmp", "b.jpg>y.jpg"},
                {"| move a.jpg", "move a.xmp", "| move b.jpg"}},
        PlanRow{"SidecarTargetHeldByANameOutsideThePlan",
                {"a.jpg>x.jpg", "+a.xmp>x.xmp", "b.jpg>y.jpg"},
                {"| skip a.jpg (held back by a.xmp)", "skip a.xmp (taken)", "| move b.jpg"},
                {"x.xmp"}},
        PlanRow{"SidecarTargetHeldByAnEntryThatStays",
                {"a.jpg>x.jpg", "+a.xmp>k.xmp", "k.xmp>k.xmp"},
                {"| skip a.jpg (held back by a.xmp)", "skip a.xmp (taken)", "| move k.xmp"}},
        PlanRow{"MainTargetHeldHoldsBackItsSidecars",
                {"a.jpg>x.jpg", "+a.xmp>x.xmp", "+a.CR2>x.CR2"},
                {"| skip a.jpg (taken)", "skip a.xmp (held back by a.jpg)",
                 "skip a.CR2 (held back by a.jpg)"},
                {"x.jpg"}},
        PlanRow{"RefusedSidecarHoldsBackItsGroup",
                {"a.jpg>x.jpg", "+a.xmp!"},
                {"| skip a.jpg (held back by a.xmp)",
                 "skip a.xmp (" + RefusalReason(TRefusal::NoCaptureDate) + ")"}},
        PlanRow{"SidecarCollidesWithAnEntryAlone",
                {"a.jpg>x.jpg", "+a.xmp>y.xmp", "b.xmp>y.xmp"},
                {"| skip a.jpg (held back by a.xmp)", "skip a.xmp (same as b.xmp)",
                 "| skip b.xmp (same as a.xmp)"}},
        PlanRow{"UnchangedSidecarMovesWithTheGroup",
                {"a.JPG>a.jpg", "+a.xmp>a.xmp"},
                {"| move a.JPG", "move a.xmp"}},
        PlanRow{"GroupsInAChain",
                {"a.jpg>b.jpg", "+a.xmp>b.xmp", "b.jpg>c.jpg", "+b.xmp>c.xmp"},
                {"| move b.jpg", "move b.xmp", "| move a.jpg", "move a.xmp"}},
        // The end of the chain stays: each group before it stays in turn.
        PlanRow{"ChainHeldBackAlongItsLength",
                {"a.jpg>b.jpg", "+a.xmp>b.xmp", "b.jpg>c.jpg", "+b.xmp>c.xmp"},
                {"| skip a.jpg (taken)", "skip a.xmp (held back by a.jpg)",
                 "| skip b.jpg (held back by b.xmp)", "skip b.xmp (taken)"},
                {"c.xmp"}},
        PlanRow{"GroupWaitsForAnEntryAlone",
                {"a.jpg>b.jpg", "+a.xmp>b.xmp", "b.jpg>c.jpg"},
                {"| move b.jpg", "| move a.jpg", "move a.xmp"}},
        PlanRow{"GroupWaitsForTwo",
                {"a.jpg>b.jpg", "+a.xmp>c.xmp", "b.jpg>z.jpg", "c.xmp>w.xmp"},
                {"| move b.jpg", "| move c.xmp", "| move a.jpg", "move a.xmp"}},
        // 001 and 002 renumbered the other way round, each with its sidecar.
        PlanRow{"GroupsSwap",
                {"1.jpg>2.jpg", "+1.xmp>2.xmp", "2.jpg>1.jpg", "+2.xmp>1.xmp"},
                {"| aside 1.jpg", "aside 1.xmp", "move 2.jpg", "move 2.xmp", "back 1.jpg",
                 "back 1.xmp"}},
        PlanRow{"GroupInACycleWithAnEntryAlone",
                {"a.jpg>b.jpg", "+a.xmp>b.xmp", "b.jpg>a.jpg"},
                {"| aside a.jpg", "aside a.xmp", "move b.jpg", "back a.jpg", "back a.xmp"}},
        // Inside a group, the entry whose name another takes goes first.
        PlanRow{"ChainInsideAGroup", {"a>a.x", "+a.x>b.x"}, {"| move a.x", "move a"}}),
    test::RowName());

// --on-conflict suffix: a taken name gets the first free " (N)" before its extension, in the
// order of the plan; names the plan moves away are free, names that stay are not.

// Random folders of up to eight entries whose new names are mostly the present names of others
// or each other's (collisions, chains, swaps, cycles, some of them in groups, moves into folders
// named like entries, entries refused or keeping their names, names kept outside the plan): the
// plan is step for step the plan as first written (ReferencePlan.h).
TEST(PlanOfRandomFolders, IsTheReferencePlan) {
    std::mt19937 random(48);
    const Strings letters = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    const auto pick = [&](size_t N) { return static_cast<size_t>(random() % N); };
    int collisions = 0, cycles = 0, heldBack = 0, differ = 0;
    std::string first;
    for (int round = 0; round < 30000; ++round) {
        Strings present = letters;
        std::shuffle(present.begin(), present.end(), random);
        present.resize(1 + pick(8));
        Strings rows;
        for (size_t k = 0; k < present.size(); ++k) {
            std::string row = k > 0 && pick(4) == 0 ? "+" + present[k] : present[k];
            switch (pick(10)) {
                case 0:
                    row += "!";
                    break;
                case 1:
                    row += ">" + present[k];
                    break;
                case 2:
                    row += ">" + present[pick(present.size())] + "/" + letters[pick(3)];
                    break;
                case 3:
                    row += ">" + letters[pick(letters.size())];
                    break;
                default:
                    row += ">" + present[pick(present.size())];
            }
            rows.push_back(row);
        }
        Strings kept;
        for (const std::string& l : letters)
            if (std::find(present.begin(), present.end(), l) == present.end() && pick(6) == 0)
                kept.push_back(l);
        std::vector<std::string> names;
        const std::vector<TPlanEntry> entries = EntriesOf(rows, names);
        const std::vector<std::string_view> keptViews(kept.begin(), kept.end());
        Strings told, expected;
        for (const TPlanStep& step : PlanFolder(entries, keptViews))
            told.push_back(Told(step, entries));
        for (const TPlanStep& step : reference::PlanFolder(entries, keptViews)) {
            expected.push_back(Told(step, entries));
            collisions += step.Refusal == TRefusal::SameNewName;
            cycles += step.Kind == TPlanStep::TKind::StepAside;
            heldBack += step.Refusal == TRefusal::GroupHeldBack;
        }
        if (told != expected && differ++ == 0) {
            for (const std::string& row : rows) first += row + " ";
            first += "-> " + ::testing::PrintToString(told) + " instead of " +
                     ::testing::PrintToString(expected);
        }
    }
    EXPECT_EQ(differ, 0) << first;
    // The folders had all of it, many times.
    EXPECT_GT(collisions, 1000);
    EXPECT_GT(cycles, 1000);
    EXPECT_GT(heldBack, 1000);
}

struct SuffixRow {
    const char* name;
    Strings names, newNames;  // each entry's present and wanted name ("" refused)
    Strings others;           // names in the folder that the plan does not touch
    Strings expected;
    std::vector<bool> folders = {};
};

class Suffixes : public ::testing::TestWithParam<SuffixRow> {};

TEST_P(Suffixes, NumberTakenNames) {
    const SuffixRow& r = GetParam();
    std::vector<std::string> wanted = r.newNames;
    std::vector<TSuffixEntry> entries;
    for (size_t i = 0; i < r.names.size(); ++i)
        entries.push_back(
            {r.names[i], &wanted[i], !wanted[i].empty(), i < r.folders.size() && r.folders[i]});
    SuffixTakenNames(entries, r.others);
    EXPECT_EQ(wanted, r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Suffixes,
    ::testing::Values(
        SuffixRow{"NoClash", {"a", "b"}, {"x", "y"}, {}, {"x", "y"}},
        SuffixRow{"EarlierEntryOfThePlan",
                  {"a.jpg", "b.jpg", "c.jpg"},
                  {"p.jpg", "p.jpg", "p.jpg"},
                  {},
                  {"p.jpg", "p (2).jpg", "p (3).jpg"}},
        SuffixRow{"AnEntryThatStays", {"a.jpg"}, {"keep.jpg"}, {"keep.jpg"}, {"keep (2).jpg"}},
        SuffixRow{
            "SuffixAlreadyTaken", {"a.jpg"}, {"p.jpg"}, {"p.jpg", "p (2).jpg"}, {"p (3).jpg"}},
        SuffixRow{"AnEntryThatKeepsItsName",
                  {"p.jpg", "a.jpg"},
                  {"p.jpg", "p.jpg"},
                  {},
                  {"p.jpg", "p (2).jpg"}},
        SuffixRow{
            "ARefusedEntryKeepsItsName", {"p.jpg", "a.jpg"}, {"", "p.jpg"}, {}, {"", "p (2).jpg"}},
        SuffixRow{"ANameMovedAwayIsFree", {"a", "b"}, {"b", "c"}, {}, {"b", "c"}},
        SuffixRow{"NoDotAndLeadingDot",
                  {"a", "b", "c", "d"},
                  {"x", "x", ".rc", ".rc"},
                  {},
                  {"x", "x (2)", ".rc", ".rc (2)"}},
        SuffixRow{
            "LastDotOnly", {"a", "b"}, {"t.tar.gz", "t.tar.gz"}, {}, {"t.tar.gz", "t.tar (2).gz"}},
        SuffixRow{
            "FolderAtTheEnd", {"a", "b"}, {"p.d", "p.d"}, {}, {"p.d", "p.d (2)"}, {true, true}}),
    test::RowName());

// A name made fit for its folder's file system: "/" and NUL everywhere, Windows's characters
// and trailing dots and spaces on exFAT, NTFS, FAT and SMB.
TEST(ReplaceInvalid, ByTheFolderRules) {
    const struct {
        TNameRules rules;
        std::string name, with, expected;
    } rows[] = {
        {TNameRules::Posix, "a/b", "_", "a_b"},
        {TNameRules::Posix, std::string("a\0b", 3), "-", "a-b"},
        {TNameRules::Posix, "a:b?. ", "_", "a:b?. "},
        {TNameRules::Windows, "a:b?\"c<d>e|f*g\\h.txt", "_", "a_b__c_d_e_f_g_h.txt"},
        {TNameRules::Windows, "a\tb", "\u2014", "a\u2014b"},
        {TNameRules::Windows, "name. . ", "_", "name"},
        {TNameRules::Windows, "ok.txt", "_", "ok.txt"},
        {TNameRules::Windows, "NUL.txt", "_", "NUL.txt"},  // still refused by its rules
    };
    for (const auto& r : rows) {
        std::string name = r.name;
        ReplaceInvalid(r.rules, r.with, name);
        EXPECT_EQ(name, r.expected) << r.name;
    }
    for (const char* good : {"_", "-", "\u2014", "x"}) EXPECT_TRUE(IsReplacement(good)) << good;
    for (const char* bad : {"", "/", ":", "..", "ab", ".", " ", "\xff"})
        EXPECT_FALSE(IsReplacement(bad)) << bad;
}

}  // namespace
}  // namespace tavrix
