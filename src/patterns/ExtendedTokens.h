// The extended mode's new pattern read into tokens ({$1:upper}, {#:3}, {mtime:%Y}, {exif:KEY},
// ...): what each token is, and the parser that checks a pattern and says where it is wrong.
// Used by Extended.cpp alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Extended.h"

namespace tavrix::extended {

enum class TKind {
    Literal,
    Capture,
    Counter,
    Modified,
    Captured,
    Size,
    Ext,
    Stem,
    Parent,
    Content
};
// What a capture's modifiers do to it ({$1:lower:ascii}), left to right.
enum class TModifier { Upper, Lower, Title, Ascii, Trim, Nfc, Nfd };

struct TToken {
    TKind Kind = TKind::Literal;
    std::string Text;                  // Literal: the text; Modified, Captured: the strftime format
    int Group = 0;                     // Capture: the group's number (0 the whole match)
    std::vector<TModifier> Modifiers;  // Capture: in the order they are applied
    int Width = 0;  // Counter, Content (a number): at least this many digits; Content (a hash):
                    // at most this many, 0 for all
};

// Characters of Bytes (UTF-8) before byte Offset, plus one: a position for people.
int CharacterPosition(std::string_view Bytes, size_t Offset);

bool AllDigits(std::string_view S);

// Reads the new pattern into tokens; Groups is how many numbered groups the old pattern has,
// NameToGroup turns a group's name into its number (or -1).
TPatternError ParseNewPattern(const std::string& P, int Groups,
                              const std::function<int(const std::string&)>& NameToGroup,
                              std::vector<TToken>& Tokens, std::vector<std::string>& Keys);

}  // namespace tavrix::extended
