#include "PatternWarnings.h"

#include <algorithm>
#include <cctype>

#include "patterns/Extended.h"

namespace tavrix {

namespace {

// "{$1}", "{$12}": the default mode's placeholder.
bool DefaultPlaceholder(const std::string& Token) {
    if (Token.size() < 4 || Token.compare(0, 2, "{$") != 0 || Token[2] == '0') return false;
    return std::all_of(Token.begin() + 2, Token.end() - 1,
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> ExtendedTokensWhileOff(const TRunOptions& Options) {
    std::vector<std::string> tokens;
    if (Options.Extended.On) return tokens;
    const std::string& pattern = Options.NewPattern;
    for (size_t at = pattern.find('{'); at != std::string::npos; at = pattern.find('{', at + 1)) {
        const size_t end = pattern.find('}', at + 1);
        if (end == std::string::npos) break;
        // The innermost brace pair: "{{#}" holds the token "{#}".
        const size_t open = pattern.rfind('{', end);
        if (open != at) continue;
        const std::string token = pattern.substr(at, end - at + 1);
        if (DefaultPlaceholder(token)) continue;
        // The extended mode's own parser decides what is a token. A regular expression's group
        // name ("{$what}", "{$what:title}") is asked as a group number: the names of the groups
        // are the expression's, not the pattern's.
        std::string asked = token;
        if (asked.size() > 3 && asked[1] == '$') {
            size_t name = 2;
            while (name < asked.size() &&
                   (std::isalnum(static_cast<unsigned char>(asked[name])) || asked[name] == '_'))
                ++name;
            if (name > 2 && !std::isdigit(static_cast<unsigned char>(asked[2])))
                asked.replace(2, name - 2, "1");
        }
        TPatternError error;
        const bool isToken = TExtendedPattern::Make("*", asked, {false, false}, error) != nullptr;
        if (isToken && std::find(tokens.begin(), tokens.end(), token) == tokens.end())
            tokens.push_back(token);
    }
    return tokens;
}

}  // namespace tavrix
