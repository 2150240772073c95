// Tests on eight bytes of a text at once, for the patterns (names matched and copied) and the
// platform (names listed and compared) alike: a text's whole words, then its last eight bytes as
// one more word (it may overlap the one before); a text shorter than a word, byte by byte. The
// word tests below are exact for a word as a whole (any byte of it), not byte by byte; where the
// place of a byte matters (FirstZero), the byte order is checked at compile time and the other
// order has a path of its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrix::words {

inline constexpr uint64_t kOnes = ~uint64_t{0} / 255;
inline constexpr uint64_t kHighs = kOnes * 0x80;

// The eight bytes at At, as they lie in memory (in the machine's byte order); the four at At.
[[gnu::always_inline]] inline uint64_t Load(const char* At) {
    uint64_t w;
    std::memcpy(&w, At, 8);
    return w;
}
[[gnu::always_inline]] inline uint32_t LoadHalf(const char* At) {
    uint32_t w;
    std::memcpy(&w, At, 4);
    return w;
}

// Non-zero when a byte of Word is zero.
constexpr uint64_t AnyZero(uint64_t Word) {
    return (Word - kOnes) & ~Word & kHighs;
}
// Non-zero when a byte of Word is C.
constexpr uint64_t AnyEqual(uint64_t Word, unsigned char C) {
    return AnyZero(Word ^ (kOnes * C));
}
// Non-zero when a byte of Word is below N (N at most 0x80).
constexpr uint64_t AnyBelow(uint64_t Word, unsigned char N) {
    return (Word - kOnes * N) & ~Word & kHighs;
}
// Non-zero when a byte of Word is not printable ASCII: below 0x20, or 0x7F and above (its high
// bit set once 1 is added; a carry only comes out of a byte of 0xFF, itself not printable).
constexpr uint64_t AnyUnprintable(uint64_t Word) {
    return AnyBelow(Word, 0x20) | (((Word + kOnes) | Word) & kHighs);
}

// The place (0 to 7) of the first zero byte in memory of Word, as Load gives it; 8 when it has
// none. AnyZero's lowest flag is exact (bytes above a zero one may be flagged too), and the
// lowest byte comes first in memory only in little-endian order; in the other order, byte by byte.
[[gnu::always_inline]] inline size_t FirstZero(uint64_t Word) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<size_t>(std::countr_zero(AnyZero(Word))) / 8;
    } else {
        char bytes[8];
        std::memcpy(bytes, &Word, 8);
        for (size_t i = 0; i < 8; ++i)
            if (bytes[i] == 0) return i;
        return 8;
    }
}

// Whether WordTest is non-zero for a word of Text, or, for a text shorter than a word, ByteTest
// is true for one of its bytes.
template <typename WordTest, typename ByteTest>
bool Any(std::string_view Text, WordTest Word, ByteTest Byte) {
    const size_t n = Text.size();
    if (n < 8) {
        for (const char c : Text)
            if (Byte(static_cast<unsigned char>(c))) return true;
        return false;
    }
    uint64_t w;
    for (size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&w, Text.data() + i, 8);
        if (Word(w) != 0) return true;
    }
    std::memcpy(&w, Text.data() + n - 8, 8);
    return Word(w) != 0;
}

// Copies From to To (which must not overlap it) and answers the end of the copy. The texts of a
// run are mostly short names, which are copied as two words that may overlap, without the call
// that memcpy costs (about as much as copying them); longer ones with memcpy.
[[gnu::always_inline]] inline char* Copy(char* To, std::string_view From) {
    const size_t n = From.size();
    const char* const f = From.data();
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        std::memcpy(&a, f, 8);
        std::memcpy(&b, f + n - 8, 8);
        std::memcpy(To, &a, 8);
        std::memcpy(To + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        std::memcpy(&a, f, 4);
        std::memcpy(&b, f + n - 4, 4);
        std::memcpy(To, &a, 4);
        std::memcpy(To + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
        const char a = f[0], b = f[n / 2], c = f[n - 1];
        To[0] = a;
        To[n / 2] = b;
        To[n - 1] = c;
    } else if (n > 16) {
        std::memcpy(To, f, n);
    }
    return To + n;
}

// Whether A and B are the same bytes. Names of one folder that differ most often differ at their
// end (an extension), which is compared first, eight bytes at once; a text of up to sixteen
// bytes is two words that may overlap, compared without a call. Byte order plays no part.
[[gnu::always_inline]] inline bool Same(std::string_view A, std::string_view B) {
    const size_t n = A.size();
    if (n != B.size()) return false;
    const char* const a = A.data();
    const char* const b = B.data();
    if (n >= 8) {
        if (Load(a + n - 8) != Load(b + n - 8)) return false;
        return n <= 16 ? Load(a) == Load(b) : std::memcmp(a, b, n - 8) == 0;
    }
    if (n >= 4) return LoadHalf(a + n - 4) == LoadHalf(b + n - 4) && LoadHalf(a) == LoadHalf(b);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace tavrix::words
