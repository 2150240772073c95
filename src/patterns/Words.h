// Tests on eight bytes of a text at once: a text's whole words, then its last eight bytes as one
// more word (it may overlap the one before); a text shorter than a word, byte by byte. The word
// tests below are exact for a word as a whole (any byte of it), not byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrix::words {

inline constexpr uint64_t kOnes = ~uint64_t{0} / 255;
inline constexpr uint64_t kHighs = kOnes * 0x80;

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

}  // namespace tavrix::words
