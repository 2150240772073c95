#include <gtest/gtest.h>

#include <string>

#include "platform/Path.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

struct SameNameRow {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

class SameNames : public ::testing::TestWithParam<SameNameRow> {};

// Equal bytes and nothing else, whatever the length and wherever two names differ: at their
// end (looked at first), only in a byte before their last eight, or in a NUL byte.
TEST_P(SameNames, AreTheSameBytes) {
    const SameNameRow& r = GetParam();
    EXPECT_EQ(SameName(r.a, r.b), r.same);
    EXPECT_EQ(SameName(r.b, r.a), r.same);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SameNames,
    ::testing::Values(SameNameRow{"BothEmpty", "", "", true},
                      SameNameRow{"OneByte", "a", "a", true},
                      SameNameRow{"OneByteDiffers", "a", "b", false},
                      SameNameRow{"ShortDiffersAtTheEnd", "abc", "abd", false},
                      SameNameRow{"ShortDiffersFirst", "xbcdefg", "abcdefg", false},
                      SameNameRow{"LengthsDiffer", "file.txt", "file.txt~", false},
                      SameNameRow{"OneIsTheOthersStart", "abc", "abcd", false},
                      SameNameRow{"EightSame", "12345678", "12345678", true},
                      SameNameRow{"EightDifferFirst", "12345678", "02345678", false},
                      SameNameRow{"NineDifferFirst", "123456789", "023456789", false},
                      SameNameRow{"ExtensionDiffers", "file000001.txt", "file000001.ini", false},
                      SameNameRow{"OnlyTheFirstByteDiffers", "afile000001.txt", "bfile000001.txt",
                                  false},
                      SameNameRow{"CaseDiffers", "Photo-0001.JPG", "photo-0001.JPG", false},
                      SameNameRow{"LongSame", std::string(255, 'n'), std::string(255, 'n'), true},
                      SameNameRow{"NulByteDiffers", std::string("ab\0cdefghij", 11),
                                  std::string("ab\1cdefghij", 11), false}),
    test::RowName());

// The folder itself and its parent, and hidden names, told apart from the names that look like
// them.
TEST(DotNames, AreOnlyDotAndDotDot) {
    const struct {
        std::string_view name;
        bool dot, hidden;
    } rows[] = {{"", false, false},       {".", true, false},   {"..", true, false},
                {"...", false, true},     {".a", false, true},  {"a.", false, false},
                {"a", false, false},      {"..a", false, true}, {"a..", false, false},
                {".profile", false, true}};
    for (const auto& r : rows) {
        EXPECT_EQ(IsDotOrDotDot(r.name), r.dot) << '"' << r.name << '"';
        EXPECT_EQ(IsHiddenName(r.name), r.hidden) << '"' << r.name << '"';
    }
}

// Every length from 0 to 40 (words that overlap, the call beyond sixteen bytes), one byte
// changed at every place.
TEST(SameName, TellsAByteChangedAtEveryPlace) {
    for (size_t n = 0; n <= 40; ++n) {
        std::string a;
        for (size_t i = 0; i < n; ++i) a += static_cast<char>('a' + i % 26);
        ASSERT_TRUE(SameName(a, std::string(a))) << n;
        for (size_t i = 0; i < n; ++i) {
            std::string b = a;
            b[i] = '#';
            ASSERT_FALSE(SameName(a, b)) << "length " << n << ", byte " << i;
        }
    }
}

}  // namespace
}  // namespace tavrix
