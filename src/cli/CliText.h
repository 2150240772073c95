// Names as the command line writes them: for people, with control characters escaped, and for
// JSON, without losing a byte.
#pragma once

#include <string>
#include <string_view>

#include "patterns/Printable.h"  // Printable: names for people, escaped

namespace tavrix {

// Whether Bytes are printable ASCII only, which Printable (patterns/Printable.h) leaves as they
// are.
bool IsPrintableAscii(std::string_view Bytes);

// Bytes as a JSON string, quotes included. Valid UTF-8 is kept (with '"', '\' and control
// characters escaped); a byte that is not part of valid UTF-8 becomes the lone surrogate \udcXX,
// so that the exact bytes can be had back (Python: os.fsencode(json.loads(...))).
std::string JsonString(std::string_view Bytes);

// Format (printf's) filled with the arguments, as a string: for a message taken from the
// catalogue (platform/Messages.h) before it is printed.
std::string Format(const char* Format, ...) __attribute__((format(printf, 1, 2)));

// Count with its digits grouped by thousands for people ("12,345"), with the separator of the
// user's language (the catalogue's translation of ","). Scripts read --json, which has plain
// numbers.
std::string Grouped(unsigned long long Count);

}  // namespace tavrix
