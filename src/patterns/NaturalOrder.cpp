// The order of file managers for the extended mode's sorting (NaturalLess, Extended.h).
//
// A sort calls it n log n times, mostly on names of plain ASCII: those are compared on their
// bytes, which are their code points, with nothing decoded and nothing allocated. The first
// character to compare that is not ASCII sends both names to the walk on code points, which
// gives the same answer on every pair (up to that point both walks saw the same characters at
// the same places).
#include "Extended.h"
#include "Text.h"

namespace tavrix {

namespace {

template <typename C>
bool IsDigit(C Ch) {
    return Ch >= C('0') && Ch <= C('9');
}

// The walk itself over two strings of characters (bytes of ASCII, or code points). Returns 1 when
// A comes first, 0 when B does or they are equal that way (the bytes decide: NaturalLess), and -1
// when Stop says a character cannot be compared here.
template <typename S, typename Stop>
int Walk(const S& A, const S& B, Stop NotHere) {
    size_t i = 0, j = 0;
    while (i < A.size() && j < B.size()) {
        if (IsDigit(A[i]) && IsDigit(B[j])) {
            size_t ie = i, je = j;
            while (ie < A.size() && IsDigit(A[ie])) ++ie;
            while (je < B.size() && IsDigit(B[je])) ++je;
            size_t is = i, js = j;  // without leading zeros
            while (is + 1 < ie && A[is] == '0') ++is;
            while (js + 1 < je && B[js] == '0') ++js;
            if (ie - is != je - js) return ie - is < je - js ? 1 : 0;
            for (size_t k = 0; k < ie - is; ++k)
                if (A[is + k] != B[js + k]) return A[is + k] < B[js + k] ? 1 : 0;
            i = ie;
            j = je;
            continue;
        }
        if (NotHere(A[i]) || NotHere(B[j])) return -1;
        const char32_t x = LowCase(static_cast<char32_t>(A[i])),
                       y = LowCase(static_cast<char32_t>(B[j]));
        if (x != y) return x < y ? 1 : 0;
        ++i;
        ++j;
    }
    if ((i < A.size()) != (j < B.size())) return j < B.size() ? 1 : 0;
    return 2;
}

}  // namespace

bool NaturalLess(std::string_view A, std::string_view B) {
    using U = std::basic_string_view<unsigned char>;
    const U a(reinterpret_cast<const unsigned char*>(A.data()), A.size());
    const U b(reinterpret_cast<const unsigned char*>(B.data()), B.size());
    int less = Walk(a, b, [](unsigned char C) { return C >= 0x80; });
    if (less < 0) {
        // Kept from one call to the next: a sort of names that are not ASCII allocates nothing.
        thread_local Text wideA, wideB;
        FromUtf8(A, wideA);
        FromUtf8(B, wideB);
        less = Walk(wideA, wideB, [](char32_t) { return false; });
    }
    return less == 2 ? A < B : less == 1;
}

TNaturalKey NaturalKey(std::string_view Name) {
    unsigned char form[16] = {};
    size_t n = 0, i = 0;
    TNaturalKey key;
    key.Certain = 16;  // the name's end (zeros after it come before every character) or 16 bytes
    const auto put = [&](unsigned char C) {
        if (n < sizeof form) form[n++] = C;
    };
    while (n < sizeof form && i < Name.size()) {
        const auto c = static_cast<unsigned char>(Name[i]);
        if (c >= 0x80 || c == 0) {  // what follows is the walk's on code points
            key.Certain = static_cast<uint8_t>(n);
            break;
        }
        if (!IsDigit(c)) {
            put(static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
            ++i;
            continue;
        }
        // '0' (a digit against another character compares as any digit would), the length
        // without leading zeros, the digits.
        size_t end = i, from = i;
        while (end < Name.size() && IsDigit(Name[end])) ++end;
        while (from + 1 < end && Name[from] == '0') ++from;
        if (end - from > 255) {
            key.Certain = static_cast<uint8_t>(n);
            break;
        }
        put('0');
        put(static_cast<unsigned char>(end - from));
        for (; from < end; ++from) put(static_cast<unsigned char>(Name[from]));
        i = end;
    }
    for (size_t k = 0; k < 8; ++k) {
        key.High = key.High << 8 | form[k];
        key.Low = key.Low << 8 | form[8 + k];
    }
    return key;
}

}  // namespace tavrix
