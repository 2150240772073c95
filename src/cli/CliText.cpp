/*
 * Builds the strings that the command line prints: JSON text, printf-style messages and grouped
 * counts. JsonString decodes its bytes into code points, then escapes or re-encodes them one by
 * one through the file's local helpers. The functions keep no state between calls.
 */
#include "CliText.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/Words.h"
#include "patterns/Text.h"
#include "platform/Messages.h"

namespace tavrix {

namespace {

// The code point that the text model gives an invalid byte (U+DC00 + byte).
constexpr char32_t kEscapeFirst = 0xDC80;
constexpr char32_t kEscapeLast = 0xDCFF;

std::string Hex(const char* Format, unsigned Value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, Format, Value);
    return buffer;
}

void AppendCodePoint(std::string& Out, char32_t C) {
    Out += ToUtf8(Text(1, C));
}

}  // namespace

// Eight bytes at a time.
bool IsPrintableAscii(std::string_view Bytes) {
    return !words::Any(Bytes, words::AnyUnprintable,
                       [](unsigned char c) { return c < 0x20 || c >= 0x7F; });
}

std::string JsonString(std::string_view Bytes) {
    std::string out = "\"";
    for (const char32_t c : FromUtf8(Bytes)) {
        switch (c) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || (c >= kEscapeFirst && c <= kEscapeLast)) {
                    out += Hex("\\u%04x", static_cast<unsigned>(c));
                } else if (c < 0x80) {
                    out.push_back(static_cast<char>(c));
                } else {
                    AppendCodePoint(out, c);
                }
        }
    }
    return out + "\"";
}

std::string Format(const char* Format, ...) {
    va_list args;
    va_start(args, Format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, Format, args);
    va_end(args);
    // A negative size means that formatting failed, and the result is then empty.
    std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    // The extra byte is for the closing NUL, which lands on the string's own terminator.
    if (size > 0) std::vsnprintf(out.data(), out.size() + 1, Format, again);
    va_end(again);
    return out;
}

std::string Grouped(unsigned long long Count) {
    const std::string digits = std::to_string(Count);
    // TRANSLATORS: the separator of thousands in counts, as in "12,345".
    const std::string separator = _(",");
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // With 12345, three digits remain at i = 2, giving 12,345; i > 0 keeps 123456 from
        // starting with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace tavrix
