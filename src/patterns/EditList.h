// The list of names that tavrix-cli --edit hands to a text editor, and reading it back: one
// entry a line, "N<tab>path", under comment lines that begin with '#'. A path is written as the
// human output writes names (Printable.h: \n, \t, \xHH, \u200b, ...) with every backslash of the
// name itself doubled, so that each line reads back to exactly the bytes on disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrix {

// Bytes as a line of the list shows them: Printable, each backslash of the bytes as "\\".
std::string EditEscape(std::string_view Bytes);
// The bytes Text stands for: "\\", "\n", "\t", "\r", "\xHH" (one byte), "\uHHHH" and
// "\UHHHHHHHH" (the character in UTF-8); other text as it is. False for another escape, a short
// one, a character beyond Unicode or a surrogate, and for a NUL byte.
bool EditUnescape(std::string_view Text, std::string& Bytes);

// The whole list: Comment (each of its lines after "# "), then "N<tab>path" for each of Paths,
// numbered from 1.
std::string EditListText(const std::vector<std::string>& Paths, std::string_view Comment);

enum class TEditFault {
    None,
    NotALine,      // neither a comment, a blank line nor "N<tab>path"
    BadEscape,     // the path holds an escape that EditUnescape refuses
    NoSuchNumber,  // a number the list did not give out
    NumberTwice,   // a number on two lines
};

struct TEditChange {
    size_t Index = 0;     // into the Paths the list was made of
    std::string NewPath;  // what the line says now, unescaped
    size_t Line = 0;      // the line that says so, from 1
};

struct TEditReading {
    TEditFault Fault = TEditFault::None;
    size_t Line = 0;                   // the line at fault, from 1
    size_t First = 0;                  // NumberTwice: the line that gave the number first
    std::vector<TEditChange> Changes;  // the lines whose path differs from Paths, in list order
};

// Reads the edited list back against the Paths it was made of. A line that is blank or begins
// with '#' says nothing; a path left as it was, or a line deleted, changes nothing. The first
// fault found ends the reading (Changes then says nothing).
TEditReading ReadEditList(std::string_view Text, const std::vector<std::string>& Paths);

}  // namespace tavrix
