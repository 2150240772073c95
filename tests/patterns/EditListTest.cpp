// The editor's list of names: every name reads back to its bytes, and what cannot be read is
// refused.
#include <gtest/gtest.h>

#include "patterns/EditList.h"

namespace tavrix {
namespace {

struct TRoundTrip {
    const char* Name;
    std::string Bytes;
    const char* Line;  // as the list writes it
};

class EditEscapes : public ::testing::TestWithParam<TRoundTrip> {};

// Checks both directions against the written line, so an error made alike in escaping and
// unescaping can't cancel out.
TEST_P(EditEscapes, ReadBackExactly) {
    const TRoundTrip& c = GetParam();
    EXPECT_EQ(EditEscape(c.Bytes), c.Line);
    std::string back;
    ASSERT_TRUE(EditUnescape(c.Line, back));
    EXPECT_EQ(back, c.Bytes);
}

// A backslash is doubled so that a name holding a backslash and an n stays distinct from one
// holding a newline. A byte that is no UTF-8 becomes \xff, an invisible character its code point,
// with eight digits beyond U+FFFF; a visible accented letter stays. The literal in the Invisible
// row is split because the b would otherwise be read as a hex digit of \x8b.
INSTANTIATE_TEST_SUITE_P(Names, EditEscapes,
                         ::testing::Values(TRoundTrip{"Plain", "a b.txt", "a b.txt"},
                                           TRoundTrip{"Newline", "a\nb", "a\\nb"},
                                           TRoundTrip{"TabAndReturn", "a\tb\r", "a\\tb\\r"},
                                           TRoundTrip{"Backslash", "a\\nb", "a\\\\nb"},
                                           TRoundTrip{"BackslashAtTheEnd", "a\\", "a\\\\"},
                                           TRoundTrip{"NotUtf8", "bad\xff", "bad\\xff"},
                                           TRoundTrip{"Escape", "\x1b[31m", "\\x1b[31m"},
                                           TRoundTrip{"Invisible",
                                                      "a\xe2\x80\x8b"
                                                      "b",
                                                      "a\\u200bb"},
                                           TRoundTrip{"Tag", "\xf3\xa0\x80\xa0", "\\U000e0020"},
                                           TRoundTrip{"Accented", "caf\xc3\xa9", "caf\xc3\xa9"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The cases are a backslash with nothing after it, an unknown letter, too few or wrong digits, the
// null character, a surrogate, and the first value past U+10FFFF.
TEST(EditUnescape, RefusesWhatNoNameHolds) {
    std::string bytes;
    for (const char* bad :
         {"a\\", "\\q", "\\x4", "\\xzz", "\\x00", "\\u12", "\\ud800", "\\U00110000", "\\u0000"})
        EXPECT_FALSE(EditUnescape(bad, bytes)) << bad;
    // The explicit length keeps the null byte inside the view; as a plain C string this would be
    // just "a".
    EXPECT_FALSE(EditUnescape(std::string_view("a\0b", 3), bytes));
}

TEST(ReadEditList, ChangesFaultsAndTheirLines) {
    const std::vector<std::string> paths{"a", "s/b", "c"};
    const std::string list = EditListText(paths, "how\nit works");
    EXPECT_EQ(list, "# how\n# it works\n1\ta\n2\ts/b\n3\tc\n");
    // Name 2 is unchanged and number 3 is commented out, so neither gives a change nor a fault.
    // Numbers in the list start at 1 and Index at 0; Line counts comments and blank lines, hence
    // 3.
    TEditReading r = ReadEditList("# x\n\n1\tA\n2\ts/b\n\n#3\tC\n", paths);
    EXPECT_EQ(r.Fault, TEditFault::None);
    ASSERT_EQ(r.Changes.size(), 1u);
    EXPECT_EQ(r.Changes[0].Index, 0u);
    EXPECT_EQ(r.Changes[0].NewPath, "A");
    EXPECT_EQ(r.Changes[0].Line, 3u);
    // A name may end in blanks: the line is taken as it is.
    r = ReadEditList("3\tc \n", paths);
    ASSERT_EQ(r.Changes.size(), 1u);
    EXPECT_EQ(r.Changes[0].NewPath, "c ");

    struct {
        const char* List;
        TEditFault Fault;
        size_t Line;
    } const cases[] = {
        {"1\tA\n1\ta\n", TEditFault::NumberTwice, 2},
        {"0\ta\n", TEditFault::NoSuchNumber, 1},
        {"4\td\n", TEditFault::NoSuchNumber, 1},
        {"1 a\n", TEditFault::NotALine, 1},
        {"x\n", TEditFault::NotALine, 1},
        {"1\n", TEditFault::NotALine, 1},
        {"1\tA\n2\tb\\z\n", TEditFault::BadEscape, 2},
        {"99999999999999999999999\ta\n", TEditFault::NoSuchNumber, 1},
    };
    for (const auto& c : cases) {
        r = ReadEditList(c.List, paths);
        EXPECT_EQ(r.Fault, c.Fault) << c.List;
        EXPECT_EQ(r.Line, c.Line) << c.List;
        EXPECT_TRUE(r.Changes.empty()) << c.List;
    }
    // Line names the repetition, and First the line where the number stood before.
    EXPECT_EQ(ReadEditList("1\tA\n1\ta\n", paths).First, 1u);
}

}  // namespace
}  // namespace tavrix
