// What the extended mode does to text beyond matching: a capture's case, blanks and Unicode
// normal form ({$1:title}, {$1:trim}, {$1:nfd}), and a name in NFC with the way back to its own
// bytes. Used by Extended.cpp alone.
#pragma once

#include <uninorm.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ExtendedTokens.h"

namespace tavrix::extended {

// Bytes with their letters' case changed as Case says (Upper, Lower or Title).
std::string ChangeCase(std::string_view Bytes, TModifier Case);

// Bytes in Unicode's composed form (NFC), or as they are when they are not valid UTF-8.
std::string Composed(std::string_view Bytes);

// A capture in a normal form; one that is not valid UTF-8 stays as it is (libunistring would put
// U+FFFD in place of such bytes).
std::string CaptureNormalized(std::string_view Bytes, uninorm_t Form);

// Bytes without the blanks at both ends (bytes that are not UTF-8 are no blanks).
std::string_view Trimmed(std::string_view Bytes);

// A name in NFC, so that a pattern's "é" matches an "e" with a combining accent and the other way
// round, with the way back to the name's own bytes: the name is cut into segments (a starter and
// the combining marks after it, or one byte that is not UTF-8), each composed on its own.
struct TComposedName {
    std::string_view Nfc;       // the name itself when it is ASCII, else composed_
    std::vector<size_t> NfcAt;  // each segment's start in Nfc, then Nfc.size()
    std::vector<size_t> OwnAt;  // its start in the name, then the name's size

    TComposedName(const TComposedName&) = delete;
    TComposedName& operator=(const TComposedName&) = delete;
    explicit TComposedName(std::string_view Name);
    // The name's offset for a match's start in Nfc (to its segment's start) or end (to the end
    // of the segment it ends in).
    size_t OwnStart(size_t At) const {
        if (NfcAt.empty()) return At;
        const size_t k =
            static_cast<size_t>(std::upper_bound(NfcAt.begin(), NfcAt.end(), At) - NfcAt.begin());
        return OwnAt[k == 0 ? 0 : k - 1];
    }
    size_t OwnEnd(size_t At) const {
        if (NfcAt.empty()) return At;
        const size_t k =
            static_cast<size_t>(std::lower_bound(NfcAt.begin(), NfcAt.end(), At) - NfcAt.begin());
        return OwnAt[std::min(k, OwnAt.size() - 1)];
    }

  private:
    std::string composed_;
};

}  // namespace tavrix::extended
