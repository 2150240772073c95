// Names spelled in ASCII, for the extended mode's {$1:ascii}: letters lose their accents
// ("Crème Brûlée" -> "Creme Brulee", "Łódź" -> "Lodz"), ligatures and letters such as "ß" are
// spelled out ("straße" -> "strasse", "ﬁ" -> "fi"), and other scripts are written in Latin
// letters first ("Αθήνα" -> "Athena", "Москва" -> "Moskva"). ICU's transforms "Any-Latin" and
// "Latin-ASCII" do the work; what they cannot spell in ASCII (an emoji, "€") stays as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavrix {

class TAsciiTransliterator {
  public:
    // Made once (ICU's transforms are costly to build) and reused for every name.
    TAsciiTransliterator();
    ~TAsciiTransliterator();
    TAsciiTransliterator(const TAsciiTransliterator&) = delete;
    TAsciiTransliterator& operator=(const TAsciiTransliterator&) = delete;

    // Whether ICU could make the transforms (false: Transliterate keeps every name as it is).
    bool Ready() const;
    // Bytes spelled in ASCII, into Out. Bytes that are not valid UTF-8 are kept as they are,
    // whole. Not for two threads at once (it remembers the letters it has seen).
    void Transliterate(std::string_view Bytes, std::string& Out);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavrix
