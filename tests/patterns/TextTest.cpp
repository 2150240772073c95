#include <gtest/gtest.h>

#include <cwctype>

#include "TestText.h"
#include "base/Words.h"
#include "patterns/Text.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

struct RoundTripRow {
    const char* name;
    std::string bytes;
    size_t codePoints;
};

class Utf8RoundTrip : public ::testing::TestWithParam<RoundTripRow> {};

TEST_P(Utf8RoundTrip, BytesComeBackExactly) {
    const RoundTripRow& row = GetParam();
    const Text decoded = FromUtf8(row.bytes);
    EXPECT_EQ(decoded.size(), row.codePoints);
    EXPECT_EQ(ToUtf8(decoded), row.bytes);
}

INSTANTIATE_TEST_SUITE_P(Names, Utf8RoundTrip,
                         ::testing::Values(RoundTripRow{"Ascii", "IMG_0001.JPG", 12},
                                           RoundTripRow{"Accented", "caf\xC3\xA9.txt", 8},
                                           RoundTripRow{"FourByte", "\xF0\x9F\x93\xB7.jpg", 5},
                                           RoundTripRow{"Latin1Byte", "caf\xE9.txt", 8},
                                           RoundTripRow{"StrayContinuation", "a\x80z", 3},
                                           RoundTripRow{"OverlongSlash",
                                                        "a\xC0\xAF"
                                                        "b",
                                                        4},
                                           RoundTripRow{"EncodedSurrogate", "\xED\xB2\x80", 3},
                                           RoundTripRow{"OverlongThreeBytes", "\xE0\x82\x80", 3},
                                           RoundTripRow{"OverlongFourBytes", "\xF0\x82\x82\xAC", 4},
                                           RoundTripRow{"TruncatedAtEnd", "name\xE2\x82", 6},
                                           RoundTripRow{"AboveUnicode", "\xF4\x90\x80\x80", 4},
                                           RoundTripRow{"NulAndNewline", std::string("a\0b\nc", 5),
                                                        5},
                                           RoundTripRow{"AllHighBytes", "\xFF\xFE\xFD", 3},
                                           RoundTripRow{"Empty", "", 0}),
                         test::RowName());

TEST(Utf8, InvalidBytesMapToTheEscapeRange) {
    const Text t = FromUtf8("x\xE9y");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1], char32_t{0xDC00 + 0xE9});
}

TEST(Utf8, EveryByteSequenceOfLengthTwoRoundTrips) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string s{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(ToUtf8(FromUtf8(s)), s) << a << " " << b;
        }
    }
}

struct CaseRow {
    const char* name;
    char32_t lower;
    char32_t upper;
};

class CaseTable : public ::testing::TestWithParam<CaseRow> {};

TEST_P(CaseTable, SimpleUpperCase) {
    EXPECT_EQ(UpCase(GetParam().lower), GetParam().upper);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, CaseTable,
    ::testing::Values(CaseRow{"AsciiLetter", U'a', U'A'}, CaseRow{"AsciiUpperStays", U'Q', U'Q'},
                      CaseRow{"Digit", U'7', U'7'}, CaseRow{"EAcute", 0xE9, 0xC9},
                      CaseRow{"YDiaeresis", 0xFF, 0x178},
                      CaseRow{"SharpSHasNoSimpleUpper", 0xDF, 0xDF}, CaseRow{"Greek", 0x3B1, 0x391},
                      CaseRow{"Cyrillic", 0x434, 0x414}, CaseRow{"ByteEscapeStays", 0xDCE9, 0xDCE9},
                      CaseRow{"Deseret", 0x10428, 0x10400}),
    test::RowName());

// ASCII is mapped without the tables; it must be mapped exactly as the system's Unicode locale
// maps it, which is what the tables hold for every other code point.
TEST(CaseTable, AsciiAsTheUnicodeLocaleMapsIt) {
    const locale_t unicode = UnicodeCType();
    if (unicode == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no Unicode locale here";
    for (char32_t c = 0; c < 0x80; ++c) {
        EXPECT_EQ(UpCase(c), static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode)))
            << static_cast<uint32_t>(c);
        EXPECT_EQ(LowCase(c), static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode)))
            << static_cast<uint32_t>(c);
        // The byte form, for ASCII names worked on as bytes.
        EXPECT_EQ(static_cast<char32_t>(UpCase(static_cast<char>(c))), UpCase(c))
            << static_cast<uint32_t>(c);
    }
}

// Every byte value in every place of whole words and of the bytes after them, among plain
// neighbours: only a byte from 0x80 up makes a text other than ASCII.
TEST(Utf8, IsAsciiTellsEveryByteAbove0x7F) {
    for (size_t len = 1; len <= 19; ++len) {
        for (size_t at = 0; at < len; ++at) {
            for (int b = 0; b < 256; ++b) {
                std::string bytes(len, b < 0x80 ? '\x7F' : '\x00');
                bytes[at] = static_cast<char>(b);
                ASSERT_EQ(IsAscii(bytes), b < 0x80)
                    << "byte " << b << " at " << at << " of " << len;
            }
        }
    }
    EXPECT_TRUE(IsAscii(""));
    // Code points: ASCII ends at U+007F.
    EXPECT_TRUE(IsAscii(TextView(U"a\u007F")));
    EXPECT_FALSE(IsAscii(TextView(U"a\u0080")));
    EXPECT_FALSE(IsAscii(TextView(U"\u0131")));  // upper-cases to ASCII 'I', still not ASCII
    EXPECT_TRUE(IsAscii(TextView()));
}

// The word-at-a-time tests answer for every byte value in every place of texts of one to three
// words, among neighbours that pass, as the byte test does: the whole words, the last word that
// overlaps them, and the bytes of a text shorter than a word.
struct WordsRow {
    const char* name;
    uint64_t (*word)(uint64_t);
    bool (*byte)(unsigned char);
    char neighbour;  // a byte the test does not find
};

class WordsAny : public ::testing::TestWithParam<WordsRow> {};

TEST_P(WordsAny, FindsEveryByteInEveryPlace) {
    const WordsRow& r = GetParam();
    for (size_t len = 0; len <= 24; ++len) {
        for (size_t at = 0; at < len; ++at) {
            for (int b = 0; b < 256; ++b) {
                std::string bytes(len, r.neighbour);
                bytes[at] = static_cast<char>(b);
                ASSERT_EQ(words::Any(bytes, r.word, r.byte), r.byte(static_cast<unsigned char>(b)))
                    << "byte " << b << " at " << at << " of " << len;
            }
        }
        ASSERT_FALSE(words::Any(std::string(len, r.neighbour), r.word, r.byte));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tests, WordsAny,
    ::testing::Values(WordsRow{"Zero", [](uint64_t w) { return words::AnyZero(w); },
                               [](unsigned char c) { return c == 0; }, 'a'},
                      WordsRow{"Slash", [](uint64_t w) { return words::AnyEqual(w, '/'); },
                               [](unsigned char c) { return c == '/'; }, '\xFF'},
                      WordsRow{"Below0x20", [](uint64_t w) { return words::AnyBelow(w, 0x20); },
                               [](unsigned char c) { return c < 0x20; }, '\x20'},
                      WordsRow{"Below0x20AmongHighBytes",
                               [](uint64_t w) { return words::AnyBelow(w, 0x20); },
                               [](unsigned char c) { return c < 0x20; }, '\xFF'},
                      WordsRow{"Below0x80", [](uint64_t w) { return words::AnyBelow(w, 0x80); },
                               [](unsigned char c) { return c < 0x80; }, '\x80'}),
    test::RowName());

}  // namespace
}  // namespace tavrix
