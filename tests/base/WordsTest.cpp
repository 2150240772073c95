// The word helpers of base/Words.h against byte-by-byte answers, on texts that end where a page
// ends (an overread crashes) and at every length around a word's and two words' size.
#include "base/Words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "support/PageEnd.h"

namespace tavrix {
namespace {

using test::TPageEnd;

struct ZeroRow {
    const char* name;
    std::array<unsigned char, 8> bytes;
    size_t first;  // the first zero byte's place in memory, 8 for none
};

class FirstZero : public ::testing::TestWithParam<ZeroRow> {};

TEST_P(FirstZero, IsTheFirstZeroByteInMemory) {
    const ZeroRow& r = GetParam();
    char bytes[8];
    std::memcpy(bytes, r.bytes.data(), 8);
    EXPECT_EQ(words::FirstZero(words::Load(bytes)), r.first);
}

// A byte of 1 after a zero one is flagged by the word test too (the borrow): only the first
// flag counts. Bytes with the high bit set are never zero.
INSTANTIATE_TEST_SUITE_P(
    Words, FirstZero,
    ::testing::Values(ZeroRow{"First", {0, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}, 0},
                      ZeroRow{"Last", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}, 7},
                      ZeroRow{"OneAfterIt", {'a', 'b', 0, 1, 1, 1, 1, 1}, 2},
                      ZeroRow{"OneBeforeIt", {1, 1, 1, 0, 'x', 'x', 'x', 'x'}, 3},
                      ZeroRow{"HighBytesBefore", {0x80, 0xFF, 0x81, 0x7F, 0, 0, 0, 0}, 4},
                      ZeroRow{"SeveralZeros", {'a', 0, 0, 'b', 0, 'c', 0, 0}, 1},
                      ZeroRow{"None", {1, 0x80, 0xFF, 0x7F, 'a', 'b', 1, 1}, 8},
                      ZeroRow{"NoneAllOnes", {1, 1, 1, 1, 1, 1, 1, 1}, 8}),
    [](const auto& Info) { return std::string(Info.param.name); });

TEST(FirstZero, EveryPlaceWithAnyNeighbours) {
    for (const unsigned char neighbour : {0x01, 0x7F, 0x80, 0xFF, 0x61}) {
        for (size_t at = 0; at < 8; ++at) {
            char bytes[8];
            std::memset(bytes, neighbour, 8);
            bytes[at] = 0;
            ASSERT_EQ(words::FirstZero(words::Load(bytes)), at) << int(neighbour);
        }
    }
}

// Lengths around one and two words, and longer.
constexpr size_t kLongest = 41;

TEST(WordsSame, AgreesWithMemcmpAtEveryLengthAndPlace) {
    TPageEnd a, b;
    for (size_t n = 0; n <= kLongest; ++n) {
        std::string text(n, 'x');
        for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
        const std::string_view x = a.Place(text);
        ASSERT_TRUE(words::Same(x, b.Place(text))) << n;
        for (size_t at = 0; at < n; ++at) {
            std::string other = text;
            other[at] = static_cast<char>(other[at] ^ 0x20);
            ASSERT_FALSE(words::Same(x, b.Place(other))) << n << " at " << at;
        }
        if (n > 0) {
            ASSERT_FALSE(words::Same(x, b.Place(text.substr(1)))) << n;
            ASSERT_FALSE(words::Same(x.substr(0, n - 1), b.Place(text))) << n;
        }
    }
}

TEST(WordsCopy, WritesExactlyTheBytesAtEveryLength) {
    TPageEnd from, to;
    for (size_t n = 0; n <= kLongest; ++n) {
        std::string text(n, '?');
        for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('A' + i % 26);
        const std::string_view source = from.Place(text);
        // The bytes before the copy's room must stay as they were.
        char* room = to.Room(n);
        std::memset(room - 8, '#', 8 + n);
        char* end = words::Copy(room, source);
        ASSERT_EQ(end, room + n);
        ASSERT_EQ(std::string(room, n), text) << n;
        ASSERT_EQ(std::string(room - 8, 8), std::string(8, '#')) << n;
    }
}

TEST(WordsAny, FindsTheOddByteAtEveryLengthAndPlaceAtAPageEnd) {
    TPageEnd page;
    const auto byte = [](unsigned char c) { return c == '\\'; };
    const auto word = [](uint64_t w) { return words::AnyEqual(w, '\\'); };
    for (size_t n = 0; n <= kLongest; ++n) {
        ASSERT_FALSE(words::Any(page.Place(std::string(n, 'a')), word, byte)) << n;
        for (size_t at = 0; at < n; ++at) {
            std::string text(n, 'a');
            text[at] = '\\';
            ASSERT_TRUE(words::Any(page.Place(text), word, byte)) << n << " at " << at;
        }
    }
}

}  // namespace
}  // namespace tavrix
