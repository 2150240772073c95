/*
 * Answers questions about a run's options: which placeholders stay unfilled, which pattern an
 * error is in, what number an entry gets, and how a sort order is spelled. Rules count from 0
 * across the first pair and MoreRules; AllRules lays them out in that order, and PatternLabel and
 * PatternOfError turn an error's Rule back into a label or a pattern. Plain sort words share one
 * table in both directions, while value keys are parsed as pattern tokens.
 */
#include "RunOptions.h"

#include <algorithm>
#include <cstdint>

#include "patterns/FastStringUtils.h"
#include "platform/Metadata.h"

namespace tavrix {

std::vector<TUnfilledPlaceholder> UnfilledPlaceholders(const TRunOptions& Options) {
    if (Options.Extended.On) return {};  // the extended mode refuses such patterns instead
    // Each run of '*' is one capture, "{$1}" the first.
    const int stars = StarRuns(Options.OldPattern);
    std::vector<TUnfilledPlaceholder> unfilled;
    const std::string& pattern = Options.NewPattern;
    for (size_t at = pattern.find("{$"); at != std::string::npos; at = pattern.find("{$", at + 2)) {
        size_t end = at + 2;
        while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9') ++end;
        // Only digits closed at once by "}" count, so "{$}" and "{$1:ascii}" are passed over.
        if (end == at + 2 || end >= pattern.size() || pattern[end] != '}') continue;
        const std::string digits = pattern.substr(at + 2, end - at - 2);
        // The length is tested before std::stoi, which throws on a number too large for int; nine
        // digits always fit. With "*-*" there are two stars, so "{$2}" is skipped here and "{$3}"
        // goes on.
        if (digits[0] == '0' || digits.size() > 9 || std::stoi(digits) <= stars) continue;
        const std::string placeholder = pattern.substr(at, end - at + 1);
        if (std::any_of(unfilled.begin(), unfilled.end(),
                        [&](const auto& u) { return u.Placeholder == placeholder; }))
            continue;
        unfilled.push_back({placeholder, stars});
    }
    return unfilled;
}

std::vector<std::pair<std::string, std::string>> AllRules(const TRunOptions& Options) {
    std::vector<std::pair<std::string, std::string>> rules{
        {Options.OldPattern, Options.NewPattern}};
    rules.insert(rules.end(), Options.MoreRules.begin(), Options.MoreRules.end());
    return rules;
}

std::string PatternLabel(const TPatternError& Error) {
    std::string label = Error.InNewPattern ? "NEW_PATTERN" : "OLD_PATTERN";
    if (Error.Rule > 0) label += " " + std::to_string(Error.Rule + 1);
    return label;
}

const std::string& PatternOfError(const TRunOptions& Options, const TPatternError& Error) {
    // Rule 1 is MoreRules[0]. A Rule past the end falls back to the first pair. The reference
    // points into Options, which must outlive it.
    if (Error.Rule > 0 && static_cast<size_t>(Error.Rule) <= Options.MoreRules.size()) {
        const auto& rule = Options.MoreRules[static_cast<size_t>(Error.Rule - 1)];
        return Error.InNewPattern ? rule.second : rule.first;
    }
    return Error.InNewPattern ? Options.NewPattern : Options.OldPattern;
}

TPatternError CheckExtendedPatterns(const TRunOptions& Options) {
    TPatternError error;
    if (Options.Extended.On)
        TExtendedPattern::Make(
            AllRules(Options),
            {Options.Extended.Regex, Options.Extended.CaseSensitive, LoadAsciiSpeller}, error);
    return error;
}

const TAsciiSpeller* LoadAsciiSpeller() {
    return static_cast<const TAsciiSpeller*>(AsciiSpellerModule());
}

namespace {
// Field has no row: its word is the value's key, which SortWord takes from SortField.
constexpr std::pair<TSortKey, const char*> kSortWords[] = {{TSortKey::Name, "name"},
                                                           {TSortKey::Modified, "mtime"},
                                                           {TSortKey::Size, "size"},
                                                           {TSortKey::Captured, "date"}};
}  // namespace

int64_t CounterAt(const TExtendedOptions& X, int64_t Index) {
    int64_t product = 0, sum = 0;
    // Read only after an overflow, when neither factor is 0: equal signs overflow upwards,
    // different signs downwards.
    const bool up = (X.Step < 0) == (Index < 0);  // the way the product goes
    if (__builtin_mul_overflow(X.Step, Index, &product)) return up ? INT64_MAX : INT64_MIN;
    // A sum overflows only when both terms have the same sign, so the product's sign tells which
    // end was passed.
    if (__builtin_add_overflow(X.Start, product, &sum)) return product > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

const char* SortKeyWord(TSortKey Key) {
    for (const auto& [key, word] : kSortWords)
        if (key == Key) return word;
    return "name";
}

std::string SortWord(const TExtendedOptions& X) {
    return X.Sort == TSortKey::Field ? X.SortField : SortKeyWord(X.Sort);
}

bool SortFromWord(const std::string& Word, TExtendedOptions& X) {
    // Braces could close the token built below and open another.
    if (Word.find(':') == std::string::npos || Word.find_first_of("{} ") != std::string::npos ||
        Word.starts_with("$") || Word.starts_with("#"))
        return SortKeyFromWord(Word, X.Sort);
    // A value's key is what a token of the new pattern would read.
    TPatternError error;
    const auto pattern = TExtendedPattern::Make("*", "{" + Word + "}", {}, error);
    // X is written only after this test, so a refused word leaves it as it was.
    if (!pattern || pattern->ContentKeys().size() != 1) return false;
    X.Sort = TSortKey::Field;
    X.SortField = pattern->ContentKeys().front();
    return true;
}

bool SortKeyFromWord(const std::string& Word, TSortKey& Key) {
    for (const auto& [key, word] : kSortWords)
        if (Word == word) {
            Key = key;
            return true;
        }
    return false;
}

}  // namespace tavrix
