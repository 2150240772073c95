// Names spelled in ASCII, for the extended mode's {$1:ascii}: letters lose their accents
// ("Crème Brûlée" -> "Creme Brulee", "Łódź" -> "Lodz"), ligatures and letters such as "ß" are
// spelled out ("straße" -> "strasse", "ﬁ" -> "fi"), and other scripts are written in Latin
// letters first ("Αθήνα" -> "Athena", "Москва" -> "Moskva"). ICU's transforms "Any-Latin" and
// "Latin-ASCII" do the work, in the module tavrix-icu.so (AsciiModule.cpp), which the program
// opens only when a pattern spells a capture in ASCII: ICU is most of a process start otherwise.
// What the transforms cannot spell in ASCII (an emoji, "€") stays as it is.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

extern "C" {
// What the module offers: its symbol tavrix_ascii_speller is one of these.
struct TAsciiSpeller {
    void* (*Make)();  // a speller's state, null when ICU cannot make its transforms
    void (*Free)(void* State);
    // Valid UTF-8 Bytes, spelled in ASCII, handed to Put(Sink, ...).
    void (*Spell)(void* State, const char* Bytes, size_t Size,
                  void (*Put)(void* Sink, const char* Bytes, size_t Size), void* Sink);
};
}

namespace tavrix {

// The module's speller, or null when it cannot be loaded (the program gives patterns one).
using TAsciiLoader = const TAsciiSpeller* (*)();

class TAsciiTransliterator {
  public:
    // Made once (ICU's transforms are costly to build) and reused for every name.
    explicit TAsciiTransliterator(const TAsciiSpeller* Speller);
    ~TAsciiTransliterator();
    TAsciiTransliterator(const TAsciiTransliterator&) = delete;
    TAsciiTransliterator& operator=(const TAsciiTransliterator&) = delete;

    // Whether ICU could make the transforms (false: Transliterate keeps every name as it is).
    bool Ready() const;
    // Bytes spelled in ASCII, into Out. Bytes that are not valid UTF-8 are kept as they are,
    // whole. Not for two threads at once (it remembers the letters it has seen).
    void Transliterate(std::string_view Bytes, std::string& Out);

  private:
    const TAsciiSpeller* speller_ = nullptr;
    void* state_ = nullptr;
};

}  // namespace tavrix
