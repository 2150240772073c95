// The extended mode's patterns: richer new names, for a user who turns the mode on (tavrix-cli
// -x, the window's "Extended names" box). The default mode never comes here: its patterns keep
// their meaning byte for byte (FastStringUtils.h).
//
// The old pattern is a wildcard pattern, matched as in the default mode ('*' any run, '?' one
// character in the name test; every occurrence in the name is replaced), or with Regex a PCRE2
// regular expression matched against the name alone, ignoring case unless CaseSensitive; every
// match in the name is replaced.
//
// Tokens in the new pattern:
//   {$1} .. {$N}   what the N-th '*' (the N-th group of a regular expression) matched
//   {$0}           the whole match
//   {$name}        a named group of a regular expression
//   {$1:upper}     a capture upper-cased; also :lower and :title (each word's first letter up,
//                  the rest down); Unicode letters, bytes that are not UTF-8 kept as they are
//   {$1:ascii}     the capture spelled in ASCII (Transliterate.h); :trim without blanks at both
//                  ends; :nfc, :nfd in Unicode's composed, decomposed form. Modifiers chain,
//                  applied left to right: {$1:trim:lower:ascii}
//   {#}, {#:3}     the entry's number in the run's order, at least 3 digits wide (001); a
//                  negative number has its sign in front of the digits (-001)
//   {mtime}, {mtime:FORMAT}   the modification time, strftime's FORMAT (default %Y-%m-%d)
//   {date}, {date:FORMAT}     a photo's or video's capture date from its metadata
//   {size} {ext} {stem} {parent}   the file's bytes, its name's extension (without the dot)
//                  and the rest of the name, its folder's name
//   {uuid}         a random version 4 id
//   {exif:KEY}     any Exif, IPTC or XMP value, KEY as Exiv2 spells it (Exif.Image.Model)
//   {tag:FIELD}    a song's artist, album, title, track, year or genre; {tag:track:2} -> 07
//   {pdf:FIELD}    a document's title, author or pages
//   {hash:ALGO}, {hash:ALGO:8}   the content's sha256, md5 or xxh64, in hex (the first 8 digits)
//   {{ and }}      a literal brace
// Anything else in braces, a '{' that is not closed and a lone '}' are errors, with the position.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Transliterate.h"

namespace tavrix {

struct TExtendedSyntax {
    bool Regex = false;          // the old pattern is a PCRE2 regular expression
    bool CaseSensitive = false;  // a regular expression matches letters in their case only
    // Called when a capture is :ascii; null (a check of the patterns alone) keeps such captures
    // as they are, and a loader that finds no speller makes the pattern an error.
    const TAsciiSpeller* (*LoadAscii)() = nullptr;
};

// What is wrong with a pattern and where: Position counts the pattern's characters from 1.
struct TPatternError {
    bool InNewPattern = false;  // else the old pattern
    int Rule = 0;               // of which pair of patterns: 0 the first, 1 the next, ...
    int Position = 0;
    std::string Message;
    explicit operator bool() const { return !Message.empty(); }
};

// What an entry's new name may need beyond its name.
struct TEntryFacts {
    int64_t Counter = 0;
    std::optional<std::tm> Modified;    // local time
    std::optional<std::tm> Captured;    // the camera's own clock, as the metadata gives it
    std::optional<int64_t> Size;        // bytes, of a file
    std::optional<std::string> Parent;  // the name of the entry's folder
    // The values of the pattern's ContentKeys(), in their order; none where the entry has none.
    std::vector<std::optional<std::string>> Contents;
};

// A value read from inside a file made fit for a name: "/" and control characters (C0, DEL, and
// C1 in UTF-8) become With ("_", or what --replace-invalid gives).
void ReplaceInvalid(std::string& Value, std::string_view With = "_");

class TExtendedPattern {
  public:
    // The patterns made ready, or null with Error saying what is wrong.
    static std::unique_ptr<TExtendedPattern> Make(const std::string& OldPattern,
                                                  const std::string& NewPattern,
                                                  TExtendedSyntax Syntax, TPatternError& Error);
    // Several rules in a row: the first pair chooses the entries (NamePasses) and names them;
    // each following pair is applied to the name the step before made, and leaves a name that
    // its old pattern does not match as it is. Tokens that read the entry ({#}, {mtime}, {ext},
    // ...) mean the same in every step. Rules holds old and new pattern of each pair, at least
    // one pair.
    static std::unique_ptr<TExtendedPattern> Make(
        const std::vector<std::pair<std::string, std::string>>& Rules, TExtendedSyntax Syntax,
        TPatternError& Error);
    ~TExtendedPattern();
    TExtendedPattern(const TExtendedPattern&) = delete;
    TExtendedPattern& operator=(const TExtendedPattern&) = delete;

    // Whether the entry Name is handled at all (the name test).
    bool NamePasses(std::string_view Name) const;
    // Which facts the new pattern uses.
    bool UsesCounter() const;
    bool UsesModified() const;
    bool UsesCaptured() const;
    bool UsesSize() const;
    bool UsesParent() const;
    // What the new pattern reads from inside the files or has made for each, each once:
    // "exif:KEY", "tag:FIELD", "pdf:FIELD", "hash:ALGO", "uuid".
    const std::vector<std::string>& ContentKeys() const;

    // Builds Name's new name into Out. False, with Missing saying what, when Facts lack what a
    // token needs ("no capture date", "no modification time", or the token's own name: "size",
    // "ext", "parent", a content key), or when the regular expression gave up on the name (it
    // backtracked past its bound, see Extended.cpp; Facts were complete): the entry must not be
    // renamed to a half-built name. NamePasses lets such a name pass, so that it is reported.
    // Not for two threads at once (it reuses its match buffers).
    bool NewName(std::string_view Name, const TEntryFacts& Facts, std::string& Out,
                 std::string& Missing) const;

  private:
    struct Impl;
    explicit TExtendedPattern(std::unique_ptr<Impl> Inside);
    // One pair; the keys of its content tokens go into Keys (the first step's own list).
    static std::unique_ptr<TExtendedPattern> MakeStep(const std::string& OldPattern,
                                                      const std::string& NewPattern,
                                                      TExtendedSyntax Syntax, TPatternError& Error,
                                                      std::vector<std::string>* Keys);
    // This step alone, on Name; Entry is the entry's own name (for {ext}, {stem}).
    bool StepName(std::string_view Name, std::string_view Entry, const TEntryFacts& Facts,
                  std::string& Out, std::string& Missing) const;
    std::unique_ptr<Impl> impl_;
};

// The order of file managers: runs of digits compare by value ("img2" before "img10"), the rest
// by letter ignoring case; names equal that way, by their bytes.
bool NaturalLess(std::string_view A, std::string_view B);

// The beginning of a name in that order, made once for a sort of many names: its first sixteen
// bytes of a form in which byte order is the order above (letters lower-cased, a run of digits as
// its length and its digits without leading zeros), as two words, and how many of those bytes are
// certain (the form stops at a character beyond ASCII; a name that ends is certain to the end).
struct TNaturalKey {
    uint64_t High = 0, Low = 0;
    uint8_t Certain = 0;
};
TNaturalKey NaturalKey(std::string_view Name);
// NaturalLess(A, B) for names with the keys KA and KB: the keys decide when they differ where
// both are certain, the names otherwise.
inline bool NaturalLess(const TNaturalKey& KA, std::string_view A, const TNaturalKey& KB,
                        std::string_view B) {
    const uint8_t certain = KA.Certain < KB.Certain ? KA.Certain : KB.Certain;
    if (KA.High != KB.High) {
        if (static_cast<unsigned>(__builtin_clzll(KA.High ^ KB.High)) / 8 < certain)
            return KA.High < KB.High;
    } else if (KA.Low != KB.Low) {
        if (8 + static_cast<unsigned>(__builtin_clzll(KA.Low ^ KB.Low)) / 8 < certain)
            return KA.Low < KB.Low;
    }
    return NaturalLess(A, B);
}

}  // namespace tavrix
