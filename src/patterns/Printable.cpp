#include "Printable.h"

#include <unictype.h>

#include <cstdio>

#include "Text.h"
#include "base/Words.h"

namespace tavrix {

namespace {

// The code point that the text model gives an invalid byte (U+DC00 + byte).
constexpr char32_t kEscapeFirst = 0xDC80;
constexpr char32_t kEscapeLast = 0xDCFF;

void AppendHex(std::string& Out, const char* Format, unsigned Value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, Format, Value);
    Out += buffer;
}

}  // namespace

bool Invisible(char32_t C) {
    if (C < 0xAD) return false;  // the first one is the soft hyphen
    // Below U+0600 (Latin, Greek, Cyrillic, Armenian, Hebrew) only it and the combining
    // grapheme joiner are: most names are told without the Unicode tables (which tavrix-cli
    // loads on first use).
    if (C < 0x600) return C == 0xAD || C == 0x034F;
    switch (C) {
        case 0x034F:  // combining grapheme joiner
        case 0x115F:  // Hangul choseong filler
        case 0x1160:  // Hangul jungseong filler
        case 0x17B4:  // Khmer inherent vowels
        case 0x17B5:
        case 0x3164:  // Hangul filler
        case 0xFFA0:  // halfwidth Hangul filler
            return true;
        default:
            break;
    }
    return uc_is_general_category_withtable(
        static_cast<ucs4_t>(C), UC_CATEGORY_MASK_Cf | UC_CATEGORY_MASK_Zl | UC_CATEGORY_MASK_Zp);
}

std::string Printable(std::string_view Bytes) {
    // Printable ASCII, the usual name, is kept as it is; eight bytes at a time.
    if (!words::Any(Bytes, words::AnyUnprintable,
                    [](unsigned char c) { return c < 0x20 || c >= 0x7F; }))
        return std::string(Bytes);
    std::string out;
    for (const char32_t c : FromUtf8(Bytes)) {
        if (c == U'\n') {
            out += "\\n";
        } else if (c == U'\t') {
            out += "\\t";
        } else if (c == U'\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            AppendHex(out, "\\x%02x", static_cast<unsigned>(c));
        } else if (c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c <= 0x9F) {
            AppendHex(out, "\\u%04x", static_cast<unsigned>(c));
        } else if (c >= kEscapeFirst && c <= kEscapeLast) {
            AppendHex(out, "\\x%02x", static_cast<unsigned>(c - 0xDC00));
        } else if (Invisible(c)) {
            AppendHex(out, c > 0xFFFF ? "\\U%08x" : "\\u%04x", static_cast<unsigned>(c));
        } else {
            out += ToUtf8(TextView(&c, 1));
        }
    }
    return out;
}

}  // namespace tavrix
