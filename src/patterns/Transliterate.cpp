/*
 * Spells names through a table of C functions, using one state held from construction to
 * destruction, and copies unchanged those it cannot or need not spell.
 */
#include "Transliterate.h"

#include <unistr.h>

#include "Text.h"

namespace tavrix {

TAsciiTransliterator::TAsciiTransliterator(const TAsciiSpeller* Speller) : speller_(Speller) {
    if (speller_ != nullptr) state_ = speller_->Make();
}

TAsciiTransliterator::~TAsciiTransliterator() {
    // A state exists only if speller_ was not null, so this one test covers both.
    if (state_ != nullptr) speller_->Free(state_);
}

bool TAsciiTransliterator::Ready() const {
    return state_ != nullptr;
}

void TAsciiTransliterator::Transliterate(std::string_view Bytes, std::string& Out) {
    // Bytes must not view Out's own memory, which is emptied before Bytes is read.
    Out.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(Bytes.data());
    if (!Ready() || IsAscii(Bytes) || u8_check(bytes, Bytes.size()) != nullptr) {
        Out.assign(Bytes);
        return;
    }
    speller_->Spell(
        state_, Bytes.data(), Bytes.size(),
        [](void* Sink, const char* Spelled, size_t Size) {
            // Replaces rather than appends: after several calls Out would hold only the last
            // piece.
            static_cast<std::string*>(Sink)->assign(Spelled, Size);
        },
        &Out);
}

}  // namespace tavrix
