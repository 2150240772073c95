// The compact list of a run's moves that an undo holds: every move comes back exactly as it went
// in, whatever its names share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename/Journal.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

// Checks that a TMoveList gives back the moves put into it. Each row is a sequence of moves; the
// test builds two lists from it, one through the constructor and one move by move, then reads both
// by index. Whole moves and the single-field accessors are compared with the row, so the two ways
// of reading must agree as well. The order within a row matters, since a move's folder may repeat
// or differ from the one before it.
struct ListRow {
    const char* name;
    std::vector<TJournalMove> moves;
};

class MoveListRoundTrip : public ::testing::TestWithParam<ListRow> {};

void ExpectSame(const TJournalMove& Got, const TJournalMove& Want) {
    EXPECT_EQ(Got.Directory, Want.Directory);
    EXPECT_EQ(Got.OldName, Want.OldName);
    EXPECT_EQ(Got.NewName, Want.NewName);
    EXPECT_EQ(Got.State, Want.State);
    EXPECT_EQ(Got.Temporaries, Want.Temporaries);
    EXPECT_EQ(Got.Reservations, Want.Reservations);
}

TEST_P(MoveListRoundTrip, GivesEachMoveBack) {
    const std::vector<TJournalMove>& moves = GetParam().moves;
    // Added whole, and as the journal's reader adds them (notes after their move).
    TMoveList list(moves);
    TMoveList read;
    // Far more than any row holds: room reserved must not show up in size().
    read.Reserve(1000);
    for (const TJournalMove& m : moves) {
        TJournalMove bare = m;
        bare.Temporaries.clear();
        bare.Reservations.clear();
        read.Add(bare);
        // The notes carry no index, so they must be added before the next move is, or they would
        // belong to that one.
        for (const std::string& t : m.Temporaries) read.AddTemporary(t);
        for (const std::string& r : m.Reservations) read.AddReservation(r);
    }
    ASSERT_EQ(list.size(), moves.size());
    ASSERT_EQ(read.size(), moves.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i));
        for (const TMoveList* l : {&list, &read}) {
            ExpectSame((*l)[i], moves[i]);
            EXPECT_EQ(l->State(i), moves[i].State);
            EXPECT_EQ(l->OldName(i), moves[i].OldName);
            EXPECT_EQ(l->Directory(i), moves[i].Directory);
            EXPECT_TRUE(l->NewNameIs(i, moves[i].NewName));
            // One byte too many must be refused, so matching only the beginning is not enough.
            EXPECT_FALSE(l->NewNameIs(i, moves[i].NewName + "x"));
            // No row may rename a name to itself plus "-", or this check would fail.
            EXPECT_FALSE(l->NewNameIs(i, moves[i].OldName + "-"));
            // In the CycleSteps row this is true for the first and last move and false for "b" to
            // "a".
            EXPECT_EQ(l->CycleStep(i),
                      IsCycleName(moves[i].OldName) || IsCycleName(moves[i].NewName));
        }
    }
}

// A move without notes, made unless State says otherwise; rows that need notes spell the whole
// move out.
TJournalMove M(const std::string& Directory, const std::string& Old, const std::string& New,
               char State = '+') {
    return {Directory, Old, New, State, {}, {}};
}

const std::string kLong(300, 'L');
const std::string kLongest(255, 'n');

// The names differ in what they share: "file000001.txt" and "file000001.ini" have 11 leading bytes
// in common. In "aaaa" to "aa" the new name matches both the beginning and the end of the old one,
// so counting both would claim 4 shared bytes of a 2-byte name. The strings with a zero byte are
// given their length, or they would stop at "a".
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveListRoundTrip,
    ::testing::Values(
        ListRow{"SharedBeginning", {M("", "file000001.txt", "file000001.ini")}},
        ListRow{"SharedEnd", {M("", "IMG_1234.jpg", "Holiday_1234.jpg")}},
        ListRow{"SharedBoth", {M("", "a-b-c", "a-XYZ-c"), M("", "abc", "ac")}},
        ListRow{"NothingShared", {M("", "abc", "xyz")}},
        ListRow{"NewNameInsideTheOld", {M("", "aaaa", "aa"), M("", "abab", "ab")}},
        ListRow{"OldNameInsideTheNew", {M("", "aa", "aaaa"), M("", "ab", "abab")}},
        ListRow{"OneByteNames", {M("", "a", "b"), M("", "b", "a"), M("", "a", "aa")}},
        ListRow{"TheSameName", {M("", "same", "same", '-')}},
        ListRow{"FoldersMadeAndRemoved",
                {M("", "2024/", "2024/05/", 'M'), M("", "a.jpg", "2024/05/a.jpg"),
                 M("", "2024/05/", "2024/", 'X'), M("", "b", "c")}},
        ListRow{"EveryState", {M("", "a", "b", '+'), M("", "c", "d", '-'), M("", "e", "f", '?')}},
        ListRow{"FoldersChangeAndComeBack",
                {M("", "a", "b"), M("x/", "a", "b"), M("x/y/", "c", "d"), M("", "e", "f"),
                 M("x/", "g", "h")}},
        ListRow{"NamesOfTheLongestLength", {M("", kLongest, kLongest + ""), M("", kLongest, "n")}},
        ListRow{"NamesLongerThanANameOnDisk",
                {M("", kLong, "short"), M("s/", "short", kLong), M("", "a", "b")}},
        ListRow{
            "BytesThatAreNoText",
            {M("", std::string("a\0b", 3), std::string("a\0c", 3)), M("", "\xff\xfe", "\xfe\xff")}},
        ListRow{"WithNotes",
                {M("", "a", "b"),
                 {"", "c", "C", '?', {".tavrix-move-1-0"}, {}},
                 M("", "d", "e"),
                 {"s/", "f", "g", '+', {}, {"g", "g2"}},
                 {"s/", "h", "i", '-', {".tavrix-move-1-1", ".tavrix-move-1-2"}, {"i"}},
                 M("s/", "j", "k")}},
        ListRow{"CycleSteps",
                {M("", "a", std::string(kCyclePrefix) + "1-5"), M("", "b", "a"),
                 M("", std::string(kCyclePrefix) + "1-5", "b")}}),
    test::RowName());

// Every row above has at least one move, so only this test sees an empty list.
TEST(MoveList, EmptyHasNoMoves) {
    TMoveList list;
    EXPECT_TRUE(list.empty());
    list.Add(M("", "a", "b"));
    EXPECT_FALSE(list.empty());
}

}  // namespace
}  // namespace tavrix
