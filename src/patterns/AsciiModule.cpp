// The module that spells names in ASCII with ICU (tavrix-icu.so; Transliterate.h).
#include "Transliterate.h"

#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <unordered_map>

namespace tavrix {

namespace {

// What a letter becomes on its own, and whether it becomes that whatever stands beside it.
struct TSpelling {
    bool Alone = false;  // false: the name goes through ICU whole
    std::string Ascii;
};

struct TSpeller {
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

    static void AppendUtf8(std::string& Out, char32_t C) {
        icu::UnicodeString(static_cast<UChar32>(C)).toUTF8String(Out);
    }

    // Valid UTF-8 Bytes, letter by letter while each is spelled alone, else whole.
    std::string Spell(std::string_view Bytes) {
        std::string out;
        const auto* bytes = reinterpret_cast<const uint8_t*>(Bytes.data());
        const auto size = static_cast<int32_t>(Bytes.size());
        int32_t i = 0;
        while (i < size) {
            if (bytes[i] < 0x80) {
                out += Bytes[static_cast<size_t>(i++)];
                continue;
            }
            UChar32 c = 0;
            U8_NEXT(bytes, i, size, c);
            const TSpelling& s = Spelling(static_cast<char32_t>(c));
            if (!s.Alone) return Whole(Bytes);
            out += s.Ascii;
        }
        return out;
    }
};

void* MakeSpeller() {
    auto speller = std::make_unique<TSpeller>();
    UErrorCode status = U_ZERO_ERROR;
    speller->Transform.reset(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !speller->Transform) return nullptr;
    return speller.release();
}

void FreeSpeller(void* State) {
    delete static_cast<TSpeller*>(State);
}

void Spell(void* State, const char* Bytes, size_t Size, void (*Put)(void*, const char*, size_t),
           void* Sink) {
    const std::string out = static_cast<TSpeller*>(State)->Spell(std::string_view(Bytes, Size));
    Put(Sink, out.data(), out.size());
}

}  // namespace

}  // namespace tavrix

// The module's one entry (Transliterate.h).
extern "C" __attribute__((visibility("default"))) const TAsciiSpeller tavrix_ascii_speller = {
    tavrix::MakeSpeller, tavrix::FreeSpeller, tavrix::Spell};
