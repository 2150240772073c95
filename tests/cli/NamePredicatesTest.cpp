// The three tests of whether a name needs an escape, each named for what it tests: printable
// ASCII (the command line's lines), printable ASCII without a backslash (neither the journal nor
// a report escapes it), and no byte the journal escapes (bytes of UTF-8 need none).
#include <gtest/gtest.h>

#include <string>

#include "cli/CliText.h"
#include "rename/JournalFormat.h"
#include "rename/Outcome.h"
#include "support/PageEnd.h"

namespace tavrix {
namespace {

struct PredicateRow {
    const char* name;
    std::string bytes;
    bool printableAscii;   // IsPrintableAscii
    bool noBackslash;      // IsPrintableAsciiNoBackslash
    bool journalNoEscape;  // JournalNeedsNoEscape
};

class NamePredicates : public ::testing::TestWithParam<PredicateRow> {};

TEST_P(NamePredicates, SayWhatTheyTest) {
    const PredicateRow& r = GetParam();
    test::TPageEnd page;
    const std::string_view bytes = page.Place(r.bytes);
    EXPECT_EQ(IsPrintableAscii(bytes), r.printableAscii);
    EXPECT_EQ(IsPrintableAsciiNoBackslash(bytes), r.noBackslash);
    EXPECT_EQ(JournalNeedsNoEscape(bytes), r.journalNoEscape);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamePredicates,
    ::testing::Values(
        PredicateRow{"Empty", "", true, true, true},
        PredicateRow{"Short", "a.txt", true, true, true},
        PredicateRow{"TwoWords", "IMG_0001 (copy).jpg", true, true, true},
        PredicateRow{"SpaceAndTilde", " ~!{}$*?", true, true, true},
        PredicateRow{"Backslash", "a\\b.txt", true, false, false},
        PredicateRow{"BackslashLastOfSixteen", "0123456789abcde\\", true, false, false},
        PredicateRow{"Utf8", "caf\xc3\xa9.txt", false, false, true},
        PredicateRow{"NotUtf8", "a\xff.txt", false, false, true},
        PredicateRow{"Tab", "a\tb.txt", false, false, false},
        PredicateRow{"Newline", "photo\n2024.jpg", false, false, false},
        PredicateRow{"Delete", "a\x7f", false, false, false},
        PredicateRow{"UnitSeparator", std::string("long name with a \x1f in it"), false, false,
                     false},
        PredicateRow{"Zero", std::string("a\0b", 3), false, false, false},
        PredicateRow{"HighByteInSeventeen", "0123456789abcdef\x80", false, false, true}),
    [](const auto& Info) { return std::string(Info.param.name); });

// Every length around one and two words, the odd byte in every place, the name ending at a
// page's end: against a byte-by-byte answer.
TEST(NamePredicates, AgreeWithTheirBytesAtEveryLengthAndPlace) {
    test::TPageEnd page;
    const auto printable = [](unsigned char c) { return c >= 0x20 && c < 0x7F; };
    for (const unsigned char odd : {0x00, 0x1F, 0x20, 0x5C, 0x7E, 0x7F, 0x80, 0xC3, 0xFF}) {
        for (size_t n = 1; n <= 40; ++n) {
            for (size_t at = 0; at < n; ++at) {
                std::string text(n, 'm');
                text[at] = static_cast<char>(odd);
                const std::string_view bytes = page.Place(text);
                const bool p = printable(odd);
                ASSERT_EQ(IsPrintableAscii(bytes), p) << n << " " << at << " " << int(odd);
                ASSERT_EQ(IsPrintableAsciiNoBackslash(bytes), p && odd != '\\')
                    << n << " " << at << " " << int(odd);
                ASSERT_EQ(JournalNeedsNoEscape(bytes), odd >= 0x20 && odd != 0x7F && odd != '\\')
                    << n << " " << at << " " << int(odd);
            }
        }
    }
}

}  // namespace
}  // namespace tavrix
