#include "Transliterate.h"

#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unistr.h>

#include <unordered_map>

#include "Text.h"

namespace tavrix {

namespace {

// What a letter becomes on its own, and whether it becomes that whatever stands beside it.
struct TSpelling {
    bool Alone = false;  // false: the name goes through ICU whole
    std::string Ascii;
};

}  // namespace

struct TAsciiTransliterator::Impl {
    std::unique_ptr<icu::Transliterator> Transform;
    // ICU's transform costs microseconds a call whatever the name; most letters of Latin
    // names (accents, ligatures) are spelled the same in every neighbourhood, so each is asked
    // for once and then put together from here.
    std::unordered_map<char32_t, TSpelling> Seen;
    icu::UnicodeString Buffer;

    std::string Whole(std::string_view Bytes) {
        Buffer = icu::UnicodeString::fromUTF8(
            icu::StringPiece(Bytes.data(), static_cast<int32_t>(Bytes.size())));
        Transform->transliterate(Buffer);
        std::string out;
        Buffer.toUTF8String(out);
        return out;
    }

    // Whether C is spelled T(C) between letters of both cases and beside itself: then a name of
    // such letters is spelled letter by letter. Letters of other scripts (Greek, Cyrillic) and
    // combining marks depend on their neighbours, and are never taken alone.
    const TSpelling& Spelling(char32_t C) {
        const auto found = Seen.find(C);
        if (found != Seen.end()) return found->second;
        TSpelling s;
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(static_cast<UChar32>(C), &status);
        std::string one;
        AppendUtf8(one, C);
        s.Ascii = Whole(one);
        if (U_SUCCESS(status) && (script == USCRIPT_LATIN || script == USCRIPT_COMMON)) {
            s.Alone = true;
            for (const char* around : {"a", "A", "0", " "})
                s.Alone = s.Alone && Whole(around + one + around) == around + s.Ascii + around;
            s.Alone = s.Alone && Whole(one + one) == s.Ascii + s.Ascii;
        }
        return Seen.emplace(C, std::move(s)).first->second;
    }

    static void AppendUtf8(std::string& Out, char32_t C) { Out += ToUtf8(TextView(&C, 1)); }
};

TAsciiTransliterator::TAsciiTransliterator() : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->Transform.reset(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) impl_->Transform.reset();
}

TAsciiTransliterator::~TAsciiTransliterator() = default;

bool TAsciiTransliterator::Ready() const {
    return impl_->Transform != nullptr;
}

void TAsciiTransliterator::Transliterate(std::string_view Bytes, std::string& Out) {
    Out.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(Bytes.data());
    if (!Ready() || IsAscii(Bytes) || u8_check(bytes, Bytes.size()) != nullptr) {
        Out.assign(Bytes);
        return;
    }
    size_t i = 0;
    while (i < Bytes.size()) {
        if (bytes[i] < 0x80) {
            Out += Bytes[i++];
            continue;
        }
        ucs4_t c = 0;
        const int n = u8_mbtouc(&c, bytes + i, Bytes.size() - i);
        const TSpelling& s = impl_->Spelling(static_cast<char32_t>(c));
        if (!s.Alone) {
            Out = impl_->Whole(Bytes);
            return;
        }
        Out += s.Ascii;
        i += static_cast<size_t>(n);
    }
}

}  // namespace tavrix
