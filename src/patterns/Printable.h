// Names as people see them: what a terminal or a window would not show as itself is written as
// an escape, the same way in the command line's lines and in the window.
#pragma once

#include <string>
#include <string_view>

namespace tavrix {

// Whether C is shown as nothing, or changes how the text around it is shown, rather than as a
// mark of its own: Unicode's format characters (category Cf: U+00AD soft hyphen, U+200B zero
// width space, U+200E/F and U+202A..U+202E, U+2066..U+2069 the direction marks and overrides,
// U+2060 word joiner, U+FEFF, the tags U+E0001 and U+E0020..U+E007F, ...), the line and
// paragraph separators U+2028 and U+2029, and the blank letters U+034F, U+115F, U+1160, U+17B4,
// U+17B5, U+3164 and U+FFA0. A name holding one reads as another name: "rtl\u202etxt.exe" as
// "rtlexe.txt".
bool Invisible(char32_t C);

// Bytes as a person may see them: C0 controls and DEL become \n, \t, \r or \xHH, C1 controls
// \u0080 .. \u009f, an invisible character above \uHHHH (\UHHHHHHHH beyond U+FFFF), and a byte
// that is not part of valid UTF-8 \xHH; everything else is kept. A crafted name can then
// neither move the cursor, retitle the terminal, nor pass for another name.
std::string Printable(std::string_view Bytes);

}  // namespace tavrix
