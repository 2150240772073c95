// The extended mode's patterns (Extended.h): the rules made ready, the name test, and the new
// name built from the matches. The new pattern's tokens are read in ExtendedTokens.cpp, the
// captures' modifiers and the names' normal forms are in ExtendedText.cpp.
#include "Extended.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <uninorm.h>

#include <algorithm>
#include <vector>

#include "ExtendedText.h"
#include "ExtendedTokens.h"
#include "FastStringUtils.h"
#include "Text.h"
#include "Transliterate.h"
#include "WildcardMatch.h"

namespace tavrix {

using namespace extended;

namespace {

// Where a name's extension begins (after its last dot), or npos: a leading dot (".bashrc") and a
// trailing one ("a.") begin none.
size_t ExtensionDot(std::string_view Name) {
    const size_t dot = Name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == Name.size())
        return std::string_view::npos;
    return dot;
}

// strftime returns 0 when the result and its terminator do not fit in the buffer, and the text is
// then empty.
std::string FormatTime(const std::string& Format, const std::tm& Time) {
    char buffer[512];
    const size_t n = std::strftime(buffer, sizeof buffer, Format.c_str(), &Time);
    return std::string(buffer, n);
}

// A regular expression can take exponential time on a name ("(a+)+$" on a long run of 'a'
// followed by something else takes a minute and a half for a thousand names with PCRE2's own
// bounds). One match is cut off after a bounded amount of backtracking instead, about a
// millisecond or two on today's machines, and the entry is left alone with a reason (NewName).
// The bounds are far above what a usual pattern needs on a name of 255 bytes: "(.*)_(.*)_(.*)_"
// "(.*)\.png$" failing on a name of 80 underscores needs 270,000 steps with JIT (the same with
// "^" in front, 5.3 million: it gives up). The interpreter, used where JIT is missing, counts
// more steps and runs each more slowly.
constexpr uint32_t kJitMatchLimit = 500'000;
constexpr uint32_t kInterpreterMatchLimit = 100'000;
constexpr uint32_t kDepthLimit = 10'000;  // the interpreter's backtracking depth
constexpr size_t kJitStackMax = 1024 * 1024;
constexpr const char* kGaveUp = "the regular expression gives up on this name";

// A value read from inside a file, as a token wants it: a hash cut to its digits, a number
// padded to its width; what is not a number is not padded.
void AppendContent(std::string& Out, const TToken& Token, const std::string& Value) {
    if (Token.Text.starts_with("hash:")) {
        Out += Token.Width > 0 ? Value.substr(0, static_cast<size_t>(Token.Width)) : Value;
        return;
    }
    if (Token.Width > 0 && AllDigits(Value) && Value.size() < static_cast<size_t>(Token.Width))
        Out.append(static_cast<size_t>(Token.Width) - Value.size(), '0');
    Out += Value;
}

}  // namespace

void ReplaceInvalid(std::string& Value, std::string_view With) {
    std::string out;
    out.reserve(Value.size());
    for (size_t i = 0; i < Value.size(); ++i) {
        const auto c = static_cast<unsigned char>(Value[i]);
        if (c == '/' || c < 0x20 || c == 0x7F) {
            out += With;
        } else if (c == 0xC2 && i + 1 < Value.size() &&
                   static_cast<unsigned char>(Value[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(Value[i + 1]) <= 0x9F) {
            out += With;  // U+0080..U+009F, the C1 control characters (0x9B: a terminal's CSI)
            ++i;
        } else {
            out += Value[i];
        }
    }
    Value = std::move(out);
}

struct TExtendedPattern::Impl {
    std::vector<TToken> Tokens;
    std::unique_ptr<TAsciiTransliterator> Ascii;  // made when a capture is :ascii
    mutable std::string Scratch;
    bool Regex = false;
    bool UsesCounter = false, UsesModified = false, UsesCaptured = false, UsesSize = false,
         UsesParent = false;
    std::vector<std::string> ContentKeys;  // "tag:artist", "hash:md5", ..., each once
    // Wildcard
    Text OldText;
    std::unique_ptr<TPreparedPattern> Prepared;  // OldText cut at its '*'s once
    mutable TWildcardMatcher Matcher;            // of OldText, ignoring case
    // Regular expression
    pcre2_code* Code = nullptr;
    pcre2_match_data* Match = nullptr;
    pcre2_match_context* Limits = nullptr;  // the bounds of one match (BoundMatching)
    pcre2_jit_stack* JitStack = nullptr;
    mutable TSubStrPosArray Parts;
    mutable std::vector<size_t> ByteAt;
    // The rules after the first, in their order (the first step's only), and the names between.
    std::vector<std::unique_ptr<TExtendedPattern>> Then;
    mutable std::string Between;

    // Matching within the bounds above.
    void BoundMatching(bool Jit) {
        Limits = pcre2_match_context_create(nullptr);
        if (Limits == nullptr) return;  // PCRE2's own bounds, then
        pcre2_set_match_limit(Limits, Jit ? kJitMatchLimit : kInterpreterMatchLimit);
        pcre2_set_depth_limit(Limits, kDepthLimit);
        if (!Jit) return;
        JitStack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
        if (JitStack != nullptr) pcre2_jit_stack_assign(Limits, nullptr, JitStack);
    }

    ~Impl() {
        if (Limits) pcre2_match_context_free(Limits);
        if (JitStack) pcre2_jit_stack_free(JitStack);
        if (Match) pcre2_match_data_free(Match);
        if (Code) pcre2_code_free(Code);
    }

    // A capture's bytes through its modifiers, left to right.
    std::string Modified(std::string Capture, const std::vector<TModifier>& Modifiers) const {
        for (const TModifier m : Modifiers) {
            switch (m) {
                case TModifier::Upper:
                case TModifier::Lower:
                case TModifier::Title:
                    Capture = ChangeCase(Capture, m);
                    break;
                case TModifier::Ascii:
                    if (!Ascii) break;  // a check of the patterns alone
                    Ascii->Transliterate(Capture, Scratch);
                    Capture.swap(Scratch);
                    break;
                case TModifier::Trim:
                    Capture = std::string(Trimmed(Capture));
                    break;
                case TModifier::Nfc:
                    Capture = CaptureNormalized(Capture, UNINORM_NFC);
                    break;
                case TModifier::Nfd:
                    Capture = CaptureNormalized(Capture, UNINORM_NFD);
                    break;
            }
        }
        return Capture;
    }

    // Appends the new pattern filled for one match; Group(n) gives the n-th capture's bytes.
    template <typename GroupFn>
    void Fill(std::string& Out, std::string_view Name, const TEntryFacts& Facts,
              GroupFn Group) const {
        for (const TToken& t : Tokens) {
            switch (t.Kind) {
                case TKind::Literal:
                    Out += t.Text;
                    break;
                case TKind::Capture:
                    if (t.Modifiers.empty())
                        Out += Group(t.Group);
                    else
                        Out += Modified(std::string(Group(t.Group)), t.Modifiers);
                    break;
                case TKind::Counter: {
                    // The width counts digits; a minus sign comes in front of them: {#:3} gives
                    // 007 and -007, as a user reading "at least 3 digits" expects.
                    const bool negative = Facts.Counter < 0;
                    const auto magnitude = negative
                                               ? 0 - static_cast<unsigned long long>(Facts.Counter)
                                               : static_cast<unsigned long long>(Facts.Counter);
                    char digits[24];  // the magnitude's, from the end
                    size_t n = 0;
                    for (auto m = magnitude; n == 0 || m > 0; m /= 10)
                        digits[sizeof digits - ++n] = static_cast<char>('0' + m % 10);
                    if (negative) Out += '-';
                    if (static_cast<size_t>(t.Width) > n)
                        Out.append(static_cast<size_t>(t.Width) - n, '0');
                    Out.append(digits + sizeof digits - n, n);
                    break;
                }
                case TKind::Modified:
                    Out += FormatTime(t.Text, *Facts.Modified);
                    break;
                case TKind::Captured:
                    Out += FormatTime(t.Text, *Facts.Captured);
                    break;
                case TKind::Size:
                    Out += std::to_string(*Facts.Size);
                    break;
                case TKind::Ext:
                    Out += Name.substr(ExtensionDot(Name) + 1);
                    break;
                case TKind::Stem: {
                    const size_t dot = ExtensionDot(Name);
                    Out += dot == std::string_view::npos ? Name : Name.substr(0, dot);
                    break;
                }
                case TKind::Parent:
                    Out += *Facts.Parent;
                    break;
                case TKind::Content:
                    AppendContent(Out, t, *Facts.Contents[static_cast<size_t>(t.Group)]);
                    break;
            }
        }
    }
};

TExtendedPattern::TExtendedPattern(std::unique_ptr<Impl> Inside) : impl_(std::move(Inside)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
TExtendedPattern::~TExtendedPattern() = default;

std::unique_ptr<TExtendedPattern> TExtendedPattern::Make(const std::string& OldPattern,
                                                         const std::string& NewPattern,
                                                         TExtendedSyntax Syntax,
                                                         TPatternError& Error) {
    return MakeStep(OldPattern, NewPattern, Syntax, Error, nullptr);
}

std::unique_ptr<TExtendedPattern> TExtendedPattern::Make(
    const std::vector<std::pair<std::string, std::string>>& Rules, TExtendedSyntax Syntax,
    TPatternError& Error) {
    if (Rules.empty()) {
        Error = {false, 0, 1, "no pattern"};
        return nullptr;
    }
    auto first = MakeStep(Rules[0].first, Rules[0].second, Syntax, Error, nullptr);
    if (!first) return nullptr;
    Impl& head = *first->impl_;
    for (size_t i = 1; i < Rules.size(); ++i) {
        auto step = MakeStep(Rules[i].first, Rules[i].second, Syntax, Error, &head.ContentKeys);
        if (!step) {
            Error.Rule = static_cast<int>(i);
            return nullptr;
        }
        const Impl& s = *step->impl_;
        head.UsesCounter |= s.UsesCounter;
        head.UsesModified |= s.UsesModified;
        head.UsesCaptured |= s.UsesCaptured;
        head.UsesSize |= s.UsesSize;
        head.UsesParent |= s.UsesParent;
        head.Then.push_back(std::move(step));
    }
    return first;
}

std::unique_ptr<TExtendedPattern> TExtendedPattern::MakeStep(const std::string& OldPattern,
                                                             const std::string& NewPattern,
                                                             TExtendedSyntax Syntax,
                                                             TPatternError& Error,
                                                             std::vector<std::string>* Keys) {
    auto impl = std::make_unique<Impl>();
    impl->Regex = Syntax.Regex;
    int groups = 0;
    if (Syntax.Regex) {
        int code = 0;
        PCRE2_SIZE offset = 0;
        const uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP |
                                 (Syntax.CaseSensitive ? 0u : PCRE2_CASELESS);
        const std::string composed = Composed(OldPattern);
        impl->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(composed.data()), composed.size(),
                                   options, &code, &offset, nullptr);
        if (impl->Code == nullptr) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(code, message, sizeof message);
            Error = {false, 0, CharacterPosition(OldPattern, offset),
                     reinterpret_cast<const char*>(message)};
            return nullptr;
        }
        // Without JIT it still matches, more slowly.
        const bool jit = pcre2_jit_compile(impl->Code, PCRE2_JIT_COMPLETE) == 0;
        impl->Match = pcre2_match_data_create_from_pattern(impl->Code, nullptr);
        impl->BoundMatching(jit);
        uint32_t count = 0;
        pcre2_pattern_info(impl->Code, PCRE2_INFO_CAPTURECOUNT, &count);
        groups = static_cast<int>(count);
    } else {
        const std::string composed = Composed(OldPattern);
        impl->OldText = FromUtf8(composed);
        impl->Prepared = std::make_unique<TPreparedPattern>(impl->OldText);
        impl->Matcher = TWildcardMatcher(impl->OldText, true);
        groups = StarRuns(composed);
    }
    pcre2_code* code = impl->Code;
    Error = ParseNewPattern(
        NewPattern, groups,
        [code](const std::string& Name) {
            if (code == nullptr) return -1;
            const int n =
                pcre2_substring_number_from_name(code, reinterpret_cast<PCRE2_SPTR>(Name.c_str()));
            return n > 0 ? n : -1;
        },
        impl->Tokens, Keys != nullptr ? *Keys : impl->ContentKeys);
    if (Error) return nullptr;
    for (const TToken& t : impl->Tokens) {
        if (!impl->Ascii && Syntax.LoadAscii != nullptr &&
            std::find(t.Modifiers.begin(), t.Modifiers.end(), TModifier::Ascii) !=
                t.Modifiers.end()) {
            impl->Ascii = std::make_unique<TAsciiTransliterator>(Syntax.LoadAscii());
            if (!impl->Ascii->Ready()) {
                Error.InNewPattern = true;
                Error.Position = 1;
                Error.Message =
                    ":ascii: names cannot be spelled in ASCII here (the module "
                    "tavrix-icu.so, with ICU, could not be loaded)";
                return nullptr;
            }
        }
        impl->UsesCounter |= t.Kind == TKind::Counter;
        impl->UsesModified |= t.Kind == TKind::Modified;
        impl->UsesCaptured |= t.Kind == TKind::Captured;
        impl->UsesSize |= t.Kind == TKind::Size;
        impl->UsesParent |= t.Kind == TKind::Parent;
    }
    return std::unique_ptr<TExtendedPattern>(new TExtendedPattern(std::move(impl)));
}

bool TExtendedPattern::UsesCounter() const {
    return impl_->UsesCounter;
}
bool TExtendedPattern::UsesModified() const {
    return impl_->UsesModified;
}
bool TExtendedPattern::UsesCaptured() const {
    return impl_->UsesCaptured;
}
bool TExtendedPattern::UsesSize() const {
    return impl_->UsesSize;
}
bool TExtendedPattern::UsesParent() const {
    return impl_->UsesParent;
}
const std::vector<std::string>& TExtendedPattern::ContentKeys() const {
    return impl_->ContentKeys;
}

bool TExtendedPattern::NamePasses(std::string_view Name) const {
    const TComposedName name(Name);
    if (!impl_->Regex) {
        if (impl_->OldText.empty()) return false;
        bool matched = false;
        if (impl_->Matcher.MatchesAscii(name.Nfc, matched)) return matched;
        return impl_->Matcher.Matches(FromUtf8(name.Nfc));
    }
    // A match that gave up passes: NewName then leaves the entry alone and says why, where a
    // "no" would hide it from the run without a word.
    return pcre2_match(impl_->Code, reinterpret_cast<PCRE2_SPTR>(name.Nfc.data()), name.Nfc.size(),
                       0, 0, impl_->Match, impl_->Limits) != PCRE2_ERROR_NOMATCH;
}

bool TExtendedPattern::NewName(std::string_view Name, const TEntryFacts& Facts, std::string& Out,
                               std::string& Missing) const {
    if (!StepName(Name, Name, Facts, Out, Missing)) return false;
    for (const auto& step : impl_->Then) {
        if (!step->NamePasses(Out)) continue;
        impl_->Between.swap(Out);
        if (!step->StepName(impl_->Between, Name, Facts, Out, Missing)) return false;
    }
    return true;
}

bool TExtendedPattern::StepName(std::string_view Name, std::string_view Entry,
                                const TEntryFacts& Facts, std::string& Out,
                                std::string& Missing) const {
    Out.clear();
    if (impl_->UsesModified && !Facts.Modified) {
        Missing = "no modification time";
        return false;
    }
    if (impl_->UsesCaptured && !Facts.Captured) {
        Missing = "no capture date";
        return false;
    }
    // The rest in the pattern's order: the first token that lacks its value names it.
    for (const TToken& t : impl_->Tokens) {
        const bool lacks =
            (t.Kind == TKind::Size && !Facts.Size) ||
            (t.Kind == TKind::Ext && ExtensionDot(Entry) == std::string_view::npos) ||
            (t.Kind == TKind::Parent && (!Facts.Parent || Facts.Parent->empty())) ||
            (t.Kind == TKind::Content && (static_cast<size_t>(t.Group) >= Facts.Contents.size() ||
                                          !Facts.Contents[static_cast<size_t>(t.Group)] ||
                                          Facts.Contents[static_cast<size_t>(t.Group)]->empty()));
        if (lacks) {
            Missing = t.Text;
            return false;
        }
    }
    // Matched in composed form; the name's own bytes are copied outside the matches and make up
    // the captures (views into the name, copied only into Out).
    const TComposedName composed(Name);
    size_t copied = 0;                              // in the name
    const auto own = [&](size_t From, size_t To) {  // Nfc offsets -> the name's bytes
        const size_t a = composed.OwnStart(From), b = std::max(a, composed.OwnEnd(To));
        return Name.substr(a, b - a);
    };
    const auto replace = [&](size_t From, size_t To, auto Group) {
        const size_t start = std::max(copied, composed.OwnStart(From));
        Out.append(Name.substr(copied, start - copied));
        impl_->Fill(Out, Entry, Facts, Group);
        copied = std::max(start, composed.OwnEnd(To));
    };
    if (!impl_->Regex) {
        // The occurrences as the default mode finds them (ReplaceByPattern), on code points;
        // At gives a code point's offset in Nfc.
        const auto occurrences = [&](const auto& Source, auto At) {
            const auto sourceLen = static_cast<int32_t>(Source.size());
            int32_t searchStart = 1, matchStart = 0, matchEnd = 0;
            TSubStrPosArray& parts = impl_->Parts;
            while (FindPatternParts(matchStart, matchEnd, parts, Source, *impl_->Prepared,
                                    sourceLen, true, static_cast<uint32_t>(searchStart), false,
                                    true)) {
                replace(At(matchStart - 1), At(matchEnd), [&](int Group) {
                    if (Group == 0) return own(At(matchStart - 1), At(matchEnd));
                    const TSubStrPos& p = parts[static_cast<size_t>(Group - 1)];
                    return own(At(p.Start - 1), At(p.Start - 1 + p.Len));
                });
                searchStart = matchEnd + 1;
                if (searchStart > sourceLen) break;
            }
        };
        if (impl_->Prepared->Ascii() && IsAscii(composed.Nfc)) {
            // Bytes are code points: nothing decoded.
            occurrences(composed.Nfc,
                        [](int32_t Position) { return static_cast<size_t>(Position); });
        } else {
            const Text source = FromUtf8(composed.Nfc);
            std::vector<size_t>& byteAt = impl_->ByteAt;  // each code point's offset in Nfc,
            byteAt.clear();                               // then Nfc.size()
            size_t next = 0;
            for (const char32_t c : source) {
                byteAt.push_back(next);
                next += Utf8Length(c);
            }
            byteAt.push_back(next);
            occurrences(source,
                        [&](int32_t Position) { return byteAt[static_cast<size_t>(Position)]; });
        }
        Out.append(Name.substr(copied));
        return true;
    }
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(composed.Nfc.data());
    const size_t size = composed.Nfc.size();
    size_t offset = 0;
    while (offset <= size) {
        const int rc =
            pcre2_match(impl_->Code, subject, size, offset, 0, impl_->Match, impl_->Limits);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {  // a bound of BoundMatching: no name from the matches found before
            Out.clear();
            Missing = kGaveUp;
            return false;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(impl_->Match);
        const size_t start = ov[0], end = ov[1];
        replace(start, end, [&](int Group) {
            const PCRE2_SIZE from = ov[2 * Group], to = ov[2 * Group + 1];
            return from == PCRE2_UNSET ? std::string_view() : own(from, to);
        });
        if (end > start) {
            offset = end;
            continue;
        }
        // An empty match: the next search begins one character on.
        if (end >= size) break;
        offset = end + 1;
        while (offset < size && (static_cast<unsigned char>(composed.Nfc[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    Out.append(Name.substr(copied));
    return true;
}

}  // namespace tavrix
