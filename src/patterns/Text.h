// The text model of Tavrix.
//
// Names on a Linux disk are bytes, nearly always UTF-8. The pattern routines work on code points:
// one character is one Unicode code point and positions are 1-based, 0 meaning "none".
//
// FromUtf8 / ToUtf8 are lossless. A byte that is not part of a valid UTF-8 sequence (a stray
// continuation byte, an overlong form, an encoded surrogate, a truncated sequence, anything above
// U+10FFFF) becomes the code point U+DC00 + byte, and ToUtf8 turns U+DC80..U+DCFF back into that
// byte. Such code points never come out of valid UTF-8, so ToUtf8(FromUtf8(b)) == b for every byte
// string b.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

namespace tavrix {

using Text = std::u32string;
using TextView = std::u32string_view;

Text FromUtf8(std::string_view Bytes);
std::string ToUtf8(const Text& Value);
std::string ToUtf8(TextView Value);
// The same into Out, which keeps its memory from one call to the next (a run converts every name
// it meets); a name of plain ASCII is widened or narrowed byte by byte.
void FromUtf8(std::string_view Bytes, Text& Out);
void ToUtf8(TextView Value, std::string& Out);

// True when every byte is below 0x80: then each byte is the code point FromUtf8 would give, and
// a routine may work on the bytes themselves. Eight bytes at a time.
bool IsAscii(std::string_view Bytes);
// Every code point below 0x80: the text's UTF-8 bytes are its code points, one each.
bool IsAscii(TextView Value);

// How many bytes ToUtf8 writes for C: a code point U+DC80..U+DCFF stands for one byte.
inline size_t Utf8Length(char32_t C) {
    if (C >= 0xDC80 && C <= 0xDCFF) return 1;
    return C < 0x80 ? 1 : C < 0x800 ? 2 : (C < 0x10000 || C > 0x10FFFF) ? 3 : 4;
}

// The system's Unicode character classes (the C.UTF-8 locale), for the case tables and the
// extended mode's words; null where the system has none. Made once, kept for the program's life.
locale_t UnicodeCType();

// The case table: Unicode simple upper-case mapping, 1:1, so a folded string keeps its length.
// Built once, on first use, and only read afterwards. Every code point with a simple upper-case
// mapping lies below kCaseTableSize (the last cased letters are Adlam, U+1E900..U+1E943).
namespace detail {
inline constexpr char32_t kCaseTableSize = 0x1F000;
const char32_t* BuildCaseTable();
const char32_t* BuildLowerCaseTable();
}  // namespace detail

// ASCII, which the tables map as a-z <-> A-Z and nothing else, needs no table: a run over plain
// ASCII names never builds one (a table is 0x1F000 look-ups of the locale, most of a short run).
inline char32_t UpCase(char32_t C) {
    if (C < 0x80) return C >= U'a' && C <= U'z' ? C - 32 : C;
    static const char32_t* const table = detail::BuildCaseTable();
    return C < detail::kCaseTableSize ? table[C] : C;
}
// UpCase for a byte of an ASCII text (a-z to A-Z, nothing else).
inline char UpCase(char C) {
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C;
}
// Unicode simple lower-case mapping, 1:1, the other way.
inline char32_t LowCase(char32_t C) {
    if (C < 0x80) return C >= U'A' && C <= U'Z' ? C + 32 : C;
    static const char32_t* const table = detail::BuildLowerCaseTable();
    return C < detail::kCaseTableSize ? table[C] : C;
}
// Upper-cases Value in place through the case table.
void UpCaseInPlace(Text& Value);

}  // namespace tavrix
