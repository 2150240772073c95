// The order of file managers for the extended mode's sorting (NaturalLess, Extended.h).
#include "Extended.h"
#include "Text.h"

namespace tavrix {

bool NaturalLess(std::string_view A, std::string_view B) {
    const Text a = FromUtf8(A), b = FromUtf8(B);
    const auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            size_t is = i, js = j;  // without leading zeros
            while (is + 1 < ie && a[is] == U'0') ++is;
            while (js + 1 < je && b[js] == U'0') ++js;
            if (ie - is != je - js) return ie - is < je - js;
            for (size_t k = 0; k < ie - is; ++k)
                if (a[is + k] != b[js + k]) return a[is + k] < b[js + k];
            i = ie;
            j = je;
            continue;
        }
        const char32_t x = LowCase(a[i]), y = LowCase(b[j]);
        if (x != y) return x < y;
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return A < B;
}

}  // namespace tavrix
