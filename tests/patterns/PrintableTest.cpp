// Names for people: every character that a terminal or a window would not show as itself is
// written as an escape; everything else is kept. Each class is tried at both of its ends and
// beside them.
#include "patterns/Printable.h"

#include <gtest/gtest.h>

#include "patterns/Text.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

// Table tests for Printable, and for Invisible where one code point is at stake. The first suite
// puts a single code point between letters; the second passes whole byte strings, where malformed
// UTF-8, neighbouring escapes and the ends of the string matter. In both, a row carries its input
// and the exact text expected back.
struct CodePointRow {
    const char* name;
    char32_t c;
    // Because empty stands for "kept", a row cannot expect a character to vanish from the output.
    std::string shown;  // "" when the character is kept as it is
};

class PrintableCodePoints : public ::testing::TestWithParam<CodePointRow> {};

// The code point between two letters, so that an escape that eats or repeats a neighbour shows.
TEST_P(PrintableCodePoints, EscapedOrKept) {
    const CodePointRow& r = GetParam();
    // One code point becomes one to four bytes: 0x7F stays a single byte, 0xAD becomes C2 AD.
    const std::string character = ToUtf8(Text(1, r.c));
    const std::string expected = r.shown.empty() ? character : r.shown;
    EXPECT_EQ(Printable("a" + character + "b.txt"), "a" + expected + "b.txt");
    // Being escaped and being Invisible are not the same: Delete and the C1 controls up to 0x9F
    // are escaped, yet Invisible must be false for them. Above 0xA0 the two must agree, so 0xAD
    // gives true and 0xAE false.
    EXPECT_EQ(Invisible(r.c), r.c > 0xA0 && !r.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintableCodePoints,
    ::testing::Values(
        CodePointRow{"Space", 0x20, ""}, CodePointRow{"Tilde", 0x7E, ""},
        CodePointRow{"Delete", 0x7F, "\\x7f"}, CodePointRow{"FirstC1", 0x80, "\\u0080"},
        CodePointRow{"SecondC1", 0x81, "\\u0081"}, CodePointRow{"LastC1", 0x9F, "\\u009f"},
        CodePointRow{"NoBreakSpace", 0xA0, ""}, CodePointRow{"NotSign", 0xAC, ""},
        CodePointRow{"SoftHyphen", 0xAD, "\\u00ad"}, CodePointRow{"Registered", 0xAE, ""},
        CodePointRow{"BeforeGraphemeJoiner", 0x34E, ""},
        CodePointRow{"GraphemeJoiner", 0x34F, "\\u034f"},
        CodePointRow{"AfterGraphemeJoiner", 0x350, ""},
        CodePointRow{"HebrewLigatureYiddishDoubleYod", 0x5F2, ""},
        CodePointRow{"ArabicNumberSign", 0x600, "\\u0600"},
        CodePointRow{"ArabicLetterMark", 0x61C, "\\u061c"},
        CodePointRow{"HangulChoseongFiller", 0x115F, "\\u115f"},
        CodePointRow{"HangulJungseongFiller", 0x1160, "\\u1160"},
        CodePointRow{"HangulAfterFillers", 0x1161, ""},
        CodePointRow{"KhmerInherentVowel", 0x17B4, "\\u17b4"},
        CodePointRow{"MongolianVowelSeparator", 0x180E, "\\u180e"},
        CodePointRow{"HairSpace", 0x200A, ""}, CodePointRow{"ZeroWidthSpace", 0x200B, "\\u200b"},
        CodePointRow{"ZeroWidthJoiner", 0x200D, "\\u200d"},
        CodePointRow{"RightToLeftMark", 0x200F, "\\u200f"}, CodePointRow{"Hyphen", 0x2010, ""},
        CodePointRow{"HyphenationPoint", 0x2027, ""},
        CodePointRow{"LineSeparator", 0x2028, "\\u2028"},
        CodePointRow{"ParagraphSeparator", 0x2029, "\\u2029"},
        CodePointRow{"LeftToRightEmbedding", 0x202A, "\\u202a"},
        CodePointRow{"RightToLeftOverride", 0x202E, "\\u202e"},
        CodePointRow{"NarrowNoBreakSpace", 0x202F, ""},
        CodePointRow{"MediumMathematicalSpace", 0x205F, ""},
        CodePointRow{"WordJoiner", 0x2060, "\\u2060"},
        CodePointRow{"InvisiblePlus", 0x2064, "\\u2064"},
        CodePointRow{"LeftToRightIsolate", 0x2066, "\\u2066"},
        CodePointRow{"PopDirectionalIsolate", 0x2069, "\\u2069"},
        CodePointRow{"NominalDigitShapes", 0x206F, "\\u206f"},
        CodePointRow{"SuperscriptZero", 0x2070, ""},
        CodePointRow{"HangulFiller", 0x3164, "\\u3164"},
        CodePointRow{"ByteOrderMark", 0xFEFF, "\\ufeff"},
        CodePointRow{"FullwidthExclamation", 0xFF01, ""},
        CodePointRow{"HalfwidthHangulFiller", 0xFFA0, "\\uffa0"},
        CodePointRow{"InterlinearAnchor", 0xFFF9, "\\ufff9"},
        CodePointRow{"InterlinearTerminator", 0xFFFB, "\\ufffb"},
        CodePointRow{"ObjectReplacement", 0xFFFC, ""}, CodePointRow{"Emoji", 0x1F600, ""},
        CodePointRow{"LanguageTag", 0xE0001, "\\U000e0001"},
        CodePointRow{"FirstTag", 0xE0020, "\\U000e0020"},
        CodePointRow{"LastTag", 0xE007F, "\\U000e007f"},
        CodePointRow{"VariationSelector", 0xFE0F, ""}, CodePointRow{"CJK", 0x4E2D, ""},
        CodePointRow{"LastCodePoint", 0x10FFFF, ""}),
    test::RowName());

struct BytesRow {
    const char* name;
    std::string bytes;
    // Compared as it stands: unlike in CodePointRow, empty here means empty output.
    std::string shown;
};

class PrintableBytes : public ::testing::TestWithParam<BytesRow> {};

TEST_P(PrintableBytes, AsPeopleSeeThem) {
    EXPECT_EQ(Printable(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintableBytes,
    ::testing::Values(
        BytesRow{"PlainAscii", "IMG_0001 (copy).jpg", "IMG_0001 (copy).jpg"},
        BytesRow{"Empty", "", ""},
        BytesRow{"Controls", "a\nb\tc\rd\x1b[2J", "a\\nb\\tc\\rd\\x1b[2J"},
        BytesRow{"Nul", std::string("a\0b", 3), "a\\x00b"},
        BytesRow{"Letters", "\u00e9t\u00e9 \u4e2d\u6587", "\u00e9t\u00e9 \u4e2d\u6587"},
        BytesRow{"LoneBytes", "bad\xff\xfe.txt", "bad\\xff\\xfe.txt"},
        BytesRow{"ContinuationByte", "a\x80", "a\\x80"},
        BytesRow{"OverlongSlash", "a\xc0\xaf", "a\\xc0\\xaf"},
        BytesRow{"EncodedSurrogate", "a\xed\xa0\x80", "a\\xed\\xa0\\x80"},
        BytesRow{"TruncatedSequence", "\xe2\x82", "\\xe2\\x82"},
        // The name that reads as "rtlexe.txt": the override shown, the rest kept in order.
        BytesRow{"RightToLeftOverride", "rtl\u202etxt.exe", "rtl\\u202etxt.exe"},
        BytesRow{"TwoInARow", "a\u200b\u200bb", "a\\u200b\\u200bb"},
        BytesRow{"AtBothEnds", "\ufeffname\u2066", "\\ufeffname\\u2066"}),
    test::RowName());

}  // namespace
}  // namespace tavrix
