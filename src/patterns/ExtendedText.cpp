// What the extended mode does to text beyond matching (ExtendedText.h).
#include "ExtendedText.h"

#include <unictype.h>
#include <unistr.h>

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <cwctype>

#include "Text.h"

namespace tavrix::extended {

namespace {

// Letters and digits belong to words for :title; anything else separates them.
bool InWord(char32_t C) {
    if ((C >= U'0' && C <= U'9') || UpCase(C) != C || LowCase(C) != C) return true;
    // Letters without case ("ß", CJK): the Unicode locale's word, when the system has one.
    const locale_t unicode = UnicodeCType();
    return unicode != static_cast<locale_t>(nullptr) && (C < 0xD800 || C > 0xDFFF) &&
           iswalnum_l(static_cast<wint_t>(C), unicode);
}

}  // namespace

std::string ChangeCase(std::string_view Bytes, TModifier Case) {
    Text text = FromUtf8(Bytes);
    bool wordStart = true;
    for (char32_t& c : text) {
        switch (Case) {
            case TModifier::Upper:
                c = UpCase(c);
                break;
            case TModifier::Lower:
                c = LowCase(c);
                break;
            case TModifier::Title: {
                const bool inWord = InWord(c);
                c = inWord && wordStart ? UpCase(c) : LowCase(c);
                wordStart = !inWord;
                break;
            }
            default:
                break;
        }
    }
    return ToUtf8(text);
}

// Bytes in one of Unicode's normal forms, or as they are when they are not valid UTF-8.
std::string Normalized(std::string_view Bytes, uninorm_t Form) {
    size_t length = 0;
    uint8_t* normal = u8_normalize(Form, reinterpret_cast<const uint8_t*>(Bytes.data()),
                                   Bytes.size(), nullptr, &length);
    if (normal == nullptr) return std::string(Bytes);
    std::string out(reinterpret_cast<const char*>(normal), length);
    std::free(normal);
    return out;
}

// Bytes in Unicode's composed form (NFC), or as they are when they are not valid UTF-8.
std::string Composed(std::string_view Bytes) {
    return Normalized(Bytes, UNINORM_NFC);
}

// A capture in a normal form; one that is not valid UTF-8 stays as it is (libunistring would put
// U+FFFD in place of such bytes).
std::string CaptureNormalized(std::string_view Bytes, uninorm_t Form) {
    if (u8_check(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()) != nullptr)
        return std::string(Bytes);
    return Normalized(Bytes, Form);
}

// Blanks: the space, the tab and Unicode's other spaces (no-break, ideographic, ...).
bool Blank(char32_t C) {
    return C == U' ' || C == U'\t' || C == 0xA0 || C == 0x1680 || (C >= 0x2000 && C <= 0x200A) ||
           C == 0x202F || C == 0x205F || C == 0x3000;
}

// Bytes without the blanks at both ends (bytes that are not UTF-8 are no blanks).
std::string_view Trimmed(std::string_view Bytes) {
    const Text text = FromUtf8(Bytes);
    size_t first = 0, last = text.size();
    while (first < last && Blank(text[first])) ++first;
    while (last > first && Blank(text[last - 1])) --last;
    size_t from = 0, length = 0;
    for (size_t k = 0; k < last; ++k) (k < first ? from : length) += Utf8Length(text[k]);
    return Bytes.substr(from, length);
}

TComposedName::TComposedName(std::string_view Name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(Name.data());
    if (IsAscii(Name)) {  // nothing to compose; the offsets are the name's
        Nfc = Name;
        return;
    }
    size_t i = 0;
    while (i < Name.size()) {
        const size_t start = i;
        ucs4_t c = 0;
        const int n = u8_mbtoucr(&c, bytes + i, Name.size() - i);
        i += n > 0 ? static_cast<size_t>(n) : 1;
        if (n > 0) {
            while (i < Name.size()) {
                const int m = u8_mbtoucr(&c, bytes + i, Name.size() - i);
                if (m <= 0 || uc_combining_class(c) == 0) break;
                i += static_cast<size_t>(m);
            }
        }
        NfcAt.push_back(composed_.size());
        OwnAt.push_back(start);
        const std::string_view segment = Name.substr(start, i - start);
        composed_ += n > 0 ? Composed(segment) : std::string(segment);
    }
    NfcAt.push_back(composed_.size());
    OwnAt.push_back(Name.size());
    Nfc = composed_;
}

}  // namespace tavrix::extended
