// How the journal writes a name: the bytes that need an escape (below 0x20, DEL, a backslash)
// written as escapes, every other byte as it is; read back the same way. Most names need none.
#include "JournalFormat.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/Words.h"

namespace tavrix {

namespace {

bool NeedsEscape(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == '\\';
}

#ifdef __SSE2__
// Whether any of the 16 bytes of Bytes needs an escape: below 0x20 (as unsigned bytes), DEL or a
// backslash.
bool AnyNeedsEscape(__m128i Bytes) {
    const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(Bytes, _mm_set1_epi8(0x20)), Bytes);
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8(0x7f)),
                                         _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\\')));
    return _mm_movemask_epi8(
               _mm_or_si128(_mm_andnot_si128(printable, _mm_set1_epi8(-1)), special)) != 0;
}
#endif

}  // namespace

bool JournalNeedsNoEscape(std::string_view Bytes) {
    const size_t n = Bytes.size();
#ifdef __SSE2__
    if (n < 8) {
        for (const char c : Bytes)
            if (NeedsEscape(c)) return false;
        return true;
    }
    // The usual name of 8 to 16 bytes as one vector of its first and its last eight bytes (they
    // may overlap); a longer one sixteen bytes at a time, the last sixteen as the last vector.
    if (n <= 16) {
        uint64_t first, last;
        std::memcpy(&first, Bytes.data(), 8);
        std::memcpy(&last, Bytes.data() + n - 8, 8);
        return !AnyNeedsEscape(
            _mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first)));
    }
    for (size_t i = 0; i + 16 < n; i += 16)
        if (AnyNeedsEscape(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes.data() + i))))
            return false;
    return !AnyNeedsEscape(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes.data() + n - 16)));
#else
    return !words::Any(
        Bytes,
        [](uint64_t w) {
            return words::AnyBelow(w, 0x20) | words::AnyEqual(w, 0x7f) | words::AnyEqual(w, '\\');
        },
        [](unsigned char c) { return NeedsEscape(static_cast<char>(c)); });
#endif
}

// Most names need no escape: they are copied whole.
void AppendJournalEscaped(std::string& Out, std::string_view Bytes) {
    if (JournalNeedsNoEscape(Bytes)) {
        Out.append(Bytes);
        return;
    }
    for (size_t i = 0; i < Bytes.size(); ++i) {
        const char c = Bytes[i];
        if (!NeedsEscape(c)) {
            Out += c;
        } else if (c == '\\') {
            Out += "\\\\";
        } else if (c == '\t') {
            Out += "\\t";
        } else if (c == '\n') {
            Out += "\\n";
        } else {
            static const char kHex[] = "0123456789abcdef";
            const auto u = static_cast<unsigned char>(c);
            Out += "\\x";
            Out += kHex[u >> 4];
            Out += kHex[u & 15];
        }
    }
}

std::string JournalEscape(std::string_view Bytes) {
    std::string out;
    out.reserve(Bytes.size());
    AppendJournalEscaped(out, Bytes);
    return out;
}

bool JournalUnescape(std::string_view Text, std::string& Bytes) {
    Bytes.clear();
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\\') {
            if (NeedsEscape(Text[i])) return false;  // the writer never leaves one bare
            Bytes += Text[i];
            continue;
        }
        if (++i == Text.size()) return false;
        switch (Text[i]) {
            case '\\':
                Bytes += '\\';
                break;
            case 't':
                Bytes += '\t';
                break;
            case 'n':
                Bytes += '\n';
                break;
            case 'x': {
                if (i + 2 >= Text.size()) return false;
                const auto hex = [](char h) {
                    return h >= '0' && h <= '9'   ? h - '0'
                           : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                  : -1;
                };
                const int hi = hex(Text[i + 1]);
                const int lo = hex(Text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                // Only what the writer escapes this way: the control characters but tab and
                // newline, and DEL.
                const char c = static_cast<char>(hi * 16 + lo);
                if (!NeedsEscape(c) || c == '\\' || c == '\t' || c == '\n') return false;
                Bytes += c;
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

}  // namespace tavrix
