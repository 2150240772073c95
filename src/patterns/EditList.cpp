/*
 * Turns a list of paths into numbered text lines and reads such lines back as the entries whose
 * path differs. Writing sends each path through the escaper; reading cuts the text into lines,
 * takes the number before the tab and compares the unescaped rest with the path at that number. A
 * line carries only a position, so both directions need the same paths in the same order. Nothing
 * is kept between calls.
 */
#include "EditList.h"

#include "Printable.h"

namespace tavrix {

namespace {

int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

// The value of the Digits hex digits at Text[At], or -1.
long Hex(std::string_view Text, size_t At, size_t Digits) {
    // Refuses a short escape before the loop could read past the text. Eight digits can reach
    // 4294967295, so a long must have 64 bits here for -1 to stay free as the failure mark.
    if (At + Digits > Text.size()) return -1;
    long value = 0;
    for (size_t i = 0; i < Digits; ++i) {
        const int d = HexDigit(Text[At + i]);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

// Takes C as it is: the caller has already refused surrogates and values above 0x10FFFF. U+200B
// goes through the third branch and gives E2 80 8B.
void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

}  // namespace

std::string EditEscape(std::string_view Bytes) {
    // A backslash is one byte of its own in UTF-8 and never part of another character: the
    // pieces between them are escaped alone.
    std::string out;
    // A name with a backslash before the letter n gets two backslashes, so it cannot read back as
    // a line break.
    for (;;) {
        const size_t slash = Bytes.find('\\');
        out += Printable(Bytes.substr(0, slash));
        if (slash == std::string_view::npos) return out;
        out += "\\\\";
        Bytes.remove_prefix(slash + 1);
    }
}

bool EditUnescape(std::string_view Text, std::string& Bytes) {
    // Text must not view Bytes, which is emptied first. After a false return Bytes holds only the
    // part read so far.
    Bytes.clear();
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\0') return false;
        if (c != '\\') {
            Bytes += c;
            continue;
        }
        if (++i == Text.size()) return false;
        switch (Text[i]) {
            case '\\':
                Bytes += '\\';
                break;
            case 'n':
                Bytes += '\n';
                break;
            case 't':
                Bytes += '\t';
                break;
            case 'r':
                Bytes += '\r';
                break;
            case 'x': {
                const long b = Hex(Text, i + 1, 2);
                if (b <= 0) return false;  // \x00 would be a NUL byte
                Bytes += static_cast<char>(b);
                // Ends on the last digit; the loop's own step then leaves the escape.
                i += 2;
                break;
            }
            case 'u':
            case 'U': {
                const size_t digits = Text[i] == 'u' ? 4 : 8;
                const long v = Hex(Text, i + 1, digits);
                if (v <= 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
                AppendUtf8(Bytes, static_cast<char32_t>(v));
                i += digits;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

std::string EditListText(const std::vector<std::string>& Paths, std::string_view Comment) {
    std::string text;
    // A line break at the end of Comment adds no empty comment line.
    while (!Comment.empty()) {
        const size_t end = Comment.find('\n');
        text += "# ";
        text += Comment.substr(0, end);
        text += '\n';
        if (end == std::string_view::npos) break;
        Comment.remove_prefix(end + 1);
    }
    for (size_t i = 0; i < Paths.size(); ++i)
        text += std::to_string(i + 1) + '\t' + EditEscape(Paths[i]) + '\n';
    return text;
}

TEditReading ReadEditList(std::string_view Text, const std::vector<std::string>& Paths) {
    TEditReading r;
    std::vector<size_t> givenOn(Paths.size(), 0);  // the line that gave each number, or 0
    size_t lineNumber = 0;
    const auto fail = [&](TEditFault Fault) {
        r.Fault = Fault;
        r.Line = lineNumber;
        r.Changes.clear();
        return r;
    };
    while (!Text.empty()) {
        const size_t end = Text.find('\n');
        std::string_view line = Text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and an unterminated last line would be
        // read forever.
        Text.remove_prefix(end == std::string_view::npos ? Text.size() : end + 1);
        // Counted before the skip below, so that reported lines match what an editor shows.
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos || line[0] == '#') continue;
        size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits == 0 || digits >= line.size() || line[digits] != '\t')
            return fail(TEditFault::NotALine);
        // Beyond 18 digits it is no number the list gave out either.
        size_t number = 0;
        bool huge = false;
        for (size_t i = 0; i < digits; ++i) {
            // Tested before multiplying; once set it stays, so a later wrap of number does no
            // harm.
            if (number > 100'000'000'000'000'000ULL) huge = true;
            number = number * 10 + static_cast<size_t>(line[i] - '0');
        }
        if (huge || number == 0 || number > Paths.size()) return fail(TEditFault::NoSuchNumber);
        if (givenOn[number - 1] != 0) {
            r.First = givenOn[number - 1];
            return fail(TEditFault::NumberTwice);
        }
        // Noted for unchanged paths too, so a copied line is caught even if the first one was left
        // alone.
        givenOn[number - 1] = lineNumber;
        std::string path;
        if (!EditUnescape(line.substr(digits + 1), path)) return fail(TEditFault::BadEscape);
        // Bytes are compared, not spelling: \x41 typed for A is no change. Nothing after the tab
        // gives an empty NewPath.
        if (path != Paths[number - 1])
            r.Changes.push_back({number - 1, std::move(path), lineNumber});
    }
    return r;
}

}  // namespace tavrix
