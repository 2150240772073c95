// The extended mode's new pattern read into tokens (ExtendedTokens.h).
#include "ExtendedTokens.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>

namespace tavrix::extended {

namespace {

// Turns the text of a new pattern into a list of tokens in one pass from left to right. Plain text
// gathers in a buffer that is emitted as one literal token just before the next brace token and
// once more at the end, so the tokens stand in the pattern's order. Each brace token is split at
// its first colon into a head and an argument, and checked against the tables here. Tokens that
// need per-entry content share a list of keys and refer to it by index. The first error ends the
// pass with its position.
constexpr std::pair<const char*, TModifier> kModifiers[] = {
    {"upper", TModifier::Upper}, {"lower", TModifier::Lower}, {"title", TModifier::Title},
    {"ascii", TModifier::Ascii}, {"trim", TModifier::Trim},   {"nfc", TModifier::Nfc},
    {"nfd", TModifier::Nfd}};

// The fields each source of {source:field} knows; a hash field with its digits.
struct TContentSource {
    const char* Name;
    std::initializer_list<const char*> Fields;  // empty: any field (exif: any key)
};
// The name is also the first half of the content key, as in "tag:artist", and an error lists the
// fields in the order given here.
constexpr TContentSource kSources[] = {
    {"tag", {"artist", "album", "title", "track", "year", "genre"}},
    {"pdf", {"title", "author", "pages"}},
    {"hash", {"sha256", "md5", "xxh64"}},
    {"exif", {}},
};

// Hex digits of each hash.
int HashDigits(std::string_view Field) {
    // Relies on the field having been checked against the table, so that what is left after sha256
    // and md5 is xxh64.
    return Field == "sha256" ? 64 : Field == "md5" ? 32 : 16;
}

}  // namespace

// Offset is in bytes. UTF-8 continuation bytes (10xxxxxx) are not counted, so in "é{" the brace at
// byte 2 is character 2.
int CharacterPosition(std::string_view Bytes, size_t Offset) {
    int position = 1;
    for (size_t i = 0; i < Offset && i < Bytes.size(); ++i)
        if ((static_cast<unsigned char>(Bytes[i]) & 0xC0) != 0x80) ++position;
    return position;
}

// An empty string is false, so std::stoi after this test has a digit to read; callers bound the
// length themselves against overflow.
bool AllDigits(std::string_view S) {
    if (S.empty()) return false;
    for (const char c : S)
        if (c < '0' || c > '9') return false;
    return true;
}

// On an error, Tokens and Keys keep what was added before it. Keys may already hold entries; they
// are reused and new ones go behind them.
TPatternError ParseNewPattern(const std::string& P, int Groups,
                              const std::function<int(const std::string&)>& NameToGroup,
                              std::vector<TToken>& Tokens, std::vector<std::string>& Keys) {
    const auto fail = [&](size_t At, std::string Message) {
        return TPatternError{true, 0, CharacterPosition(P, At), std::move(Message)};
    };
    std::string literal;
    // The clear after the move matters: a moved-from string has no specified content.
    const auto flush = [&] {
        if (!literal.empty())
            Tokens.push_back(TToken{TKind::Literal, std::move(literal), 0, {}, 0});
        literal.clear();
    };
    for (size_t i = 0; i < P.size();) {
        if (P[i] == '}') {
            if (i + 1 < P.size() && P[i + 1] == '}') {
                literal += '}';
                i += 2;
                continue;
            }
            return fail(i, "a lone '}' (write '}}' for a brace)");
        }
        if (P[i] != '{') {
            literal += P[i++];
            continue;
        }
        if (i + 1 < P.size() && P[i + 1] == '{') {
            literal += '{';
            i += 2;
            continue;
        }
        // The first '}' ends the token, so an argument can't contain one, and "{$1}}}" is a
        // capture followed by a literal brace.
        const size_t close = P.find('}', i);
        if (close == std::string::npos) return fail(i, "a '{' that is not closed");
        const std::string body = P.substr(i + 1, close - i - 1);
        // Only the first colon splits, so {mtime:%H:%M} keeps "%H:%M" whole as its format.
        const size_t colon = body.find(':');
        const std::string head = body.substr(0, colon);
        const std::string arg = colon == std::string::npos ? "" : body.substr(colon + 1);
        const bool hasArg = colon != std::string::npos;
        TToken token;
        if (head.size() > 1 && head[0] == '$') {
            token.Kind = TKind::Capture;
            const std::string which = head.substr(1);
            if (AllDigits(which)) {
                // More than four digits count as one group too many, which keeps std::stoi in
                // range and ends in the error below. Group 0, the whole match, passes even without
                // captures.
                token.Group = which.size() > 4 ? Groups + 1 : std::stoi(which);
                if (token.Group > Groups)
                    return fail(i, "{" + head + "}, but the old pattern has only " +
                                       std::to_string(Groups) +
                                       (Groups == 1 ? " capture" : " captures"));
            } else {
                token.Group = NameToGroup(which);
                if (token.Group < 0) return fail(i, "{" + head + "}: no group of that name");
            }
            // The "<=" lets an empty last word be seen: "{$1:}" and "{$1:trim:}" are errors, while
            // after "trim" alone from is 5, past the size of 4, and the loop ends.
            for (size_t from = 0; hasArg && from <= arg.size();) {
                const size_t next = std::min(arg.find(':', from), arg.size());
                const std::string word = arg.substr(from, next - from);
                const auto known = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                                                [&](const auto& m) { return word == m.first; });
                if (known == std::end(kModifiers))
                    return fail(i, "{" + body +
                                       "}: a capture's modifiers are ascii, trim, nfc, nfd and "
                                       "the case, upper, lower or title");
                token.Modifiers.push_back(known->second);
                from = next + 1;
            }
        } else if (head == "#") {
            token.Kind = TKind::Counter;
            if (hasArg) {
                // Two digits at most, checked before std::stoi; "{#:}" fails here too, as an empty
                // width is no number.
                if (!AllDigits(arg) || arg.size() > 2)
                    return fail(i, "{" + body + "}: the width is a number up to 40");
                token.Width = std::stoi(arg);
                if (token.Width > 40)
                    return fail(i, "{" + body + "}: the width is a number up to 40");
            }
        } else if (head == "mtime" || head == "date") {
            token.Kind = head == "mtime" ? TKind::Modified : TKind::Captured;
            token.Text = hasArg ? arg : "%Y-%m-%d";
            if (token.Text.empty()) return fail(i, "{" + body + "}: an empty date format");
        } else if (head == "size" || head == "ext" || head == "stem" || head == "parent" ||
                   head == "uuid") {
            if (hasArg) return fail(i, "{" + body + "}: {" + head + "} takes nothing after ':'");
            // uuid is a content token, so it gets a key further down like the sources with fields.
            token.Kind = head == "size"     ? TKind::Size
                         : head == "ext"    ? TKind::Ext
                         : head == "stem"   ? TKind::Stem
                         : head == "parent" ? TKind::Parent
                                            : TKind::Content;
            token.Text = head;
        } else if (const auto source =
                       std::find_if(std::begin(kSources), std::end(kSources),
                                    [&](const TContentSource& S) { return head == S.Name; });
                   source != std::end(kSources)) {
            token.Kind = TKind::Content;
            std::string field = arg, width;
            if (const size_t colon2 = arg.find(':'); colon2 != std::string::npos) {
                field = arg.substr(0, colon2);
                width = arg.substr(colon2 + 1);
            }
            if (source->Fields.size() == 0) {  // exif: a key as Exiv2 spells it
                const size_t dot = field.find('.');
                const std::string family = field.substr(0, dot);
                const bool odd = std::any_of(field.begin(), field.end(), [](char c) {
                    return !std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' &&
                           c != '-';
                });
                // A key needs a known family and at least two dots: in Exif.Image.Model the family
                // ends at the first and a second follows.
                if (odd || dot == std::string::npos ||
                    field.find('.', dot + 1) == std::string::npos || field.back() == '.' ||
                    !width.empty() || (family != "Exif" && family != "Iptc" && family != "Xmp"))
                    return fail(i, "{" + body +
                                       "}: the key is Exiv2's, such as Exif.Image.Model, "
                                       "Iptc.Application2.City or Xmp.dc.title");
            } else {
                std::string known;
                bool found = false;
                for (const char* f : source->Fields) {
                    // No early exit, because the error message needs the whole list.
                    found |= field == f;
                    known += (known.empty() ? "" : ", ") + std::string(f);
                }
                if (!found) return fail(i, "{" + body + "}: the field is one of " + known);
            }
            // The second test catches a colon with nothing after it: "{hash:md5:}" has an empty
            // width and must still fail below.
            if (!width.empty() || arg.find(':') != std::string::npos) {
                const bool hash = head == "hash";
                const int most = hash ? HashDigits(field) : 40;
                if (!hash && field != "track")
                    return fail(i, "{" + body + "}: only tag:track and hashes take a width");
                // The length is tested before std::stoi runs. {hash:md5:33} fails, as md5 has 32
                // digits; a width of 0 is refused for hashes but accepted for tag:track.
                if (!AllDigits(width) || width.size() > 2 || std::stoi(width) > most ||
                    (hash && std::stoi(width) == 0))
                    return fail(
                        i, "{" + body + "}: " +
                               (hash ? "the length is a number from 1 to " + std::to_string(most)
                                     : std::string("the width is a number up to 40")));
                token.Width = std::stoi(width);
            }
            // The width stays out of the key, so {hash:md5} and {hash:md5:8} share one value.
            token.Text = head + ":" + field;
        } else {
            return fail(i, "{" + body + "} is no token");
        }
        if (token.Kind == TKind::Content) {
            // For content tokens Group is the index in Keys, the order in which
            // TEntryFacts::Contents holds the values. A repeated key gets the index of its first
            // use.
            const auto known = std::find(Keys.begin(), Keys.end(), token.Text);
            token.Group = static_cast<int>(known - Keys.begin());
            if (known == Keys.end()) Keys.push_back(token.Text);
        }
        // The text before the token must go in first, or the new name's parts would change places.
        flush();
        Tokens.push_back(std::move(token));
        i = close + 1;
    }
    flush();
    // An empty Message converts to false, which means success.
    return {};
}

}  // namespace tavrix::extended
