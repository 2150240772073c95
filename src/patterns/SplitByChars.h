// Splitting a text at a set of delimiter characters.
#pragma once

#include <vector>

#include "Text.h"

namespace tavrix {

// Empties List, then appends every maximal run of characters of Source that are not in Delimiters,
// in order. Empty runs are never appended.
void SplitByChars(std::vector<Text>& List, const Text& Source, const Text& Delimiters);

// The same, as views into Source (Source must outlive List).
void SplitByChars(std::vector<TextView>& List, TextView Source, TextView Delimiters);

}  // namespace tavrix
