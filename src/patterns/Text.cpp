#include "Text.h"

#include <locale.h>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwctype>

#include "base/Words.h"

namespace tavrix {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the byte there does not start one.
size_t ValidSequenceLength(std::string_view s, size_t i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    size_t len;
    char32_t cp;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
        out.push_back(static_cast<char>(c - kEscapeBase));
        return;
    }
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

bool IsAscii(std::string_view Bytes) {
    const size_t n = Bytes.size();
    uint64_t seen = 0;
    if (n < 8) {
        for (const char c : Bytes) seen |= static_cast<unsigned char>(c);
        return (seen & words::kHighs) == 0;
    }
    // Whole words, and the last eight bytes as one more (it may overlap the one before).
    uint64_t w;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        std::memcpy(&w, Bytes.data() + i, 8);
        seen |= w;
    }
    std::memcpy(&w, Bytes.data() + n - 8, 8);
    return ((seen | w) & words::kHighs) == 0;
}

bool IsAscii(TextView Value) {
    for (const char32_t c : Value)
        if (c >= 0x80) return false;
    return true;
}

void FromUtf8(std::string_view Bytes, Text& Out) {
    Out.resize(Bytes.size());  // never more code points than bytes
    size_t n = 0;
    size_t i = 0;
    while (i < Bytes.size()) {
        const auto b = static_cast<unsigned char>(Bytes[i]);
        if (b < 0x80) {
            Out[n++] = b;
            ++i;
            continue;
        }
        char32_t cp;
        const size_t len = ValidSequenceLength(Bytes, i, cp);
        if (len == 0) {
            Out[n++] = kEscapeBase + b;
            ++i;
        } else {
            Out[n++] = cp;
            i += len;
        }
    }
    Out.resize(n);
}

Text FromUtf8(std::string_view Bytes) {
    Text out;
    FromUtf8(Bytes, out);
    return out;
}

void ToUtf8(TextView Value, std::string& Out) {
    Out.clear();
    size_t i = 0;
    // Plain ASCII first, in one go; the rest one code point at a time.
    while (i < Value.size() && Value[i] < 0x80) ++i;
    Out.resize(i);
    for (size_t k = 0; k < i; ++k) Out[k] = static_cast<char>(Value[k]);
    for (; i < Value.size(); ++i) AppendUtf8(Out, Value[i]);
}

std::string ToUtf8(TextView Value) {
    std::string out;
    ToUtf8(Value, out);
    return out;
}

std::string ToUtf8(const Text& Value) {
    return ToUtf8(TextView(Value));
}

locale_t UnicodeCType() {
    static const locale_t unicode = [] {
        const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return loc != static_cast<locale_t>(nullptr)
                   ? loc
                   : newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    }();
    return unicode;
}

namespace detail {

namespace {

// A table of Map over every code point below kCaseTableSize, as the Unicode locale has it, or
// Fallback where the system has no Unicode locale at all.
const char32_t* BuildTable(wint_t (*Map)(wint_t, locale_t), void (*Fallback)(char32_t*)) {
    // Lives for the whole program; never written after this function returns.
    auto* table = new char32_t[kCaseTableSize];
    for (char32_t c = 0; c < kCaseTableSize; ++c) table[c] = c;
    if (const locale_t loc = UnicodeCType(); loc != static_cast<locale_t>(nullptr)) {
        for (char32_t c = 0; c < kCaseTableSize; ++c)
            table[c] = static_cast<char32_t>(Map(static_cast<wint_t>(c), loc));
    } else {
        Fallback(table);
    }
    return table;
}

}  // namespace

const char32_t* BuildCaseTable() {
    // No Unicode locale: fold ASCII and Latin-1, which covers most names.
    return BuildTable(towupper_l, [](char32_t* upper) {
        for (char32_t c = U'a'; c <= U'z'; ++c) upper[c] = c - 32;
        for (char32_t c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) upper[c] = c - 32;
        upper[0xFF] = 0x178;
    });
}

const char32_t* BuildLowerCaseTable() {
    return BuildTable(towlower_l, [](char32_t* lower) {
        for (char32_t c = U'A'; c <= U'Z'; ++c) lower[c] = c + 32;
        for (char32_t c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) lower[c] = c + 32;
        lower[0x178] = 0xFF;
    });
}

}  // namespace detail

void UpCaseInPlace(Text& Value) {
    for (char32_t& c : Value) c = UpCase(c);
}

}  // namespace tavrix
