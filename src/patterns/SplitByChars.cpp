/*
 * Cuts a text into non-empty runs between delimiter characters, as views or as owned copies made
 * from those views.
 */
#include "SplitByChars.h"

namespace tavrix {

void SplitByChars(std::vector<TextView>& List, TextView Source, TextView Delimiters) {
    List.clear();
    size_t runStart = 0;
    for (size_t i = 0; i <= Source.size(); ++i) {
        // The end counts as a delimiter to flush the last run; testing it first avoids indexing
        // past Source.
        if (i == Source.size() || Delimiters.find(Source[i]) != TextView::npos) {
            if (i > runStart) List.push_back(Source.substr(runStart, i - runStart));
            runStart = i + 1;
        }
    }
}

void SplitByChars(std::vector<Text>& List, const Text& Source, const Text& Delimiters) {
    std::vector<TextView> views;
    SplitByChars(views, TextView(Source), TextView(Delimiters));
    List.assign(views.begin(), views.end());
}

}  // namespace tavrix
