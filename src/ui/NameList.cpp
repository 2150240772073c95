/*
 * Keeps a large list of names compactly, sorts it ignoring case and feeds it to a view. Adding a
 * name puts its bytes into a shared store and a small record into the list; sorting moves just the
 * records, so their positions in the store stay valid. Names are added in any order, so sorting
 * belongs after the last addition and before the model takes the list over.
 */
#include "NameList.h"

#include <algorithm>

#include "Bytes.h"
#include "Worker.h"

namespace tavrix {

void TNameList::Add(std::string_view Name) {
    TName n;
    n.At = bytes_.Append(Name);
    n.Size = static_cast<uint32_t>(Name.size());
    // Plain ASCII, the usual case, is folded as it is compared; any other name once, here.
    if (std::any_of(Name.begin(), Name.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        n.Key = static_cast<uint32_t>(keys_.size());
        keys_.push_back(Bytes(Display(Name).toCaseFolded()));
    }
    names_.push_back(n);
}

// "README" and "readme" have equal keys, so their own bytes decide: 'R' (0x52) comes before 'r'
// (0x72).
bool TNameList::Before(const TName& A, const TName& B) const {
    const std::string_view a = bytes_.View(A.At, A.Size), b = bytes_.View(B.At, B.Size);
    const std::string_view ka = A.Key == UINT32_MAX ? a : std::string_view(keys_[A.Key]);
    const std::string_view kb = B.Key == UINT32_MAX ? b : std::string_view(keys_[B.Key]);
    // The folded keys' bytes (an ASCII name's letters lowered on the way), then the names'.
    const auto lower = [](char c, bool fold) {
        // Compared unsigned, so that bytes from 0x80 up come after ASCII even where char is
        // signed.
        return static_cast<unsigned char>(fold && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    const bool fa = A.Key == UINT32_MAX, fb = B.Key == UINT32_MAX;
    const size_t n = std::min(ka.size(), kb.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = lower(ka[i], fa), cb = lower(kb[i], fb);
        if (ca != cb) return ca < cb;
    }
    // A key that begins another comes first: "ab" before "abc".
    if (ka.size() != kb.size()) return ka.size() < kb.size();
    return a < b;
}

bool TNameList::Sort(std::stop_token Stop) {
    const auto before = [this](const TName& a, const TName& b) { return Before(a, b); };
    constexpr size_t kStep = 4096;
    const size_t n = names_.size();
    for (size_t lo = 0; lo < n; lo += kStep) {
        if (Stop.stop_requested()) return false;
        std::sort(names_.begin() + lo, names_.begin() + std::min(n, lo + kStep), before);
    }
    // Merges sorted runs in pairs, doubling their width. Of 10000 names, the runs at 0 and 4096
    // are merged first while the one at 8192 waits without a partner; width 8192 then joins it. A
    // stop leaves every name in the list, only not fully sorted.
    for (size_t width = kStep; width < n; width *= 2) {
        for (size_t lo = 0; lo + width < n; lo += 2 * width) {
            if (Stop.stop_requested()) return false;
            std::inplace_merge(names_.begin() + lo, names_.begin() + lo + width,
                               names_.begin() + std::min(n, lo + 2 * width), before);
        }
    }
    return true;
}

void TNameListModel::SetNames(TNameList Names) {
    beginResetModel();
    FreeAside(names_);
    names_ = std::move(Names);
    endResetModel();
}

// The list is flat: a valid parent is itself a row and has no children.
int TNameListModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant TNameListModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= rowCount() ||
        (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return {};
    return DisplayName(names_[static_cast<size_t>(Index.row())]);
}

}  // namespace tavrix
