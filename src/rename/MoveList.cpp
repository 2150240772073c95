// The undo's compact list of a run's moves (TMoveList, JournalFormat.h): 12 bytes a move, the
// names in one buffer, a new name kept as what it adds to the old one.
#include "JournalFormat.h"

#include <algorithm>

namespace tavrix {

namespace {

// Indexed by what StateCode returns, so the two must keep the same order: 0 is '?', 1 is '+', 2 is
// '-'.
constexpr char kStates[] = {'?', '+', '-'};

// A state other than '+' or '-' gets 0, the code of '?'. For a state that is none of the three
// this code is never read back: Add keeps such a move whole, and State takes it from there.
uint32_t StateCode(char State) {
    return State == '+' ? 1 : State == '-' ? 2 : 0;
}

}  // namespace

TMoveList::TMoveList(const std::vector<TJournalMove>& Moves) {
    for (const TJournalMove& m : Moves) Add(m);
}

void TMoveList::Reserve(size_t Bytes) {
    // A move line is at least 6 bytes ("+ a\tb\n"), and holds its names (escaped, so no
    // fewer bytes than they have). Pages never written to cost nothing.
    moves_.reserve(moves_.size() + Bytes / 6 + 1);
    names_.reserve(names_.size() + Bytes);
}

// Packs "IMG_1.jpg" to "trip_1.jpg" as prefix 0, suffix 6 ("_1.jpg") and own part 4 ("trip"), so
// the buffer grows by "IMG_1.jpgtrip", 13 bytes.
void TMoveList::Add(const TJournalMove& Move) {
    const std::string_view o = Move.OldName;
    const std::string_view n = Move.NewName;
    TPacked p{};
    p.State = StateCode(Move.State);
    p.Cycle = IsCycleName(o) || IsCycleName(n);
    // Compared with the last directory only: moves in a row share one entry, and a directory come
    // back to later is listed again.
    if (directories_.empty() || directories_.back() != Move.Directory)
        directories_.push_back(Move.Directory);
    // The limits below are those of the packed fields: name sizes go into a uint8_t, the offset
    // into a uint32_t. A move past one of them is kept whole, as a cast would cut the number
    // short.
    const size_t directory = directories_.size() - 1;
    // (Other states, such as a folder's, are kept whole.)
    const bool fits = (Move.State == '?' || Move.State == '+' || Move.State == '-') &&
                      o.size() <= 255 && n.size() <= 255 && directory < (1u << 28) &&
                      names_.size() + o.size() + n.size() <= UINT32_MAX &&
                      Move.Temporaries.empty() && Move.Reservations.empty();
    p.Directory = static_cast<uint32_t>(fits ? directory : 0);
    if (!fits) {
        p.Whole = 1;
        // Indexes are appended in rising order, which the binary searches in whole_ rely on.
        whole_.emplace_back(static_cast<uint32_t>(moves_.size()), Move);
        moves_.push_back(p);
        return;
    }
    size_t prefix = 0;
    while (prefix < o.size() && prefix < n.size() && o[prefix] == n[prefix]) ++prefix;
    // The suffix may use only what the prefix left in both names. From "aa" to "aaa" the prefix is
    // 2 and the suffix 0, so the own part is 1; an overlapping suffix of 2 would make that size
    // wrap below zero.
    size_t suffix = 0;
    while (suffix < o.size() - prefix && suffix < n.size() - prefix &&
           o[o.size() - 1 - suffix] == n[n.size() - 1 - suffix])
        ++suffix;
    p.At = static_cast<uint32_t>(names_.size());
    p.OldSize = static_cast<uint8_t>(o.size());
    p.Prefix = static_cast<uint8_t>(prefix);
    p.Suffix = static_cast<uint8_t>(suffix);
    p.Own = static_cast<uint8_t>(n.size() - prefix - suffix);
    names_.append(o);
    names_.append(n.substr(prefix, p.Own));
    moves_.push_back(p);
}

// Changes the last move from packed to whole, so the list must not be empty. The move is unpacked
// before its names are cut from the buffer and before Whole is set, since operator[] needs both as
// they were.
void TMoveList::MakeWhole() {
    TPacked& p = moves_.back();
    if (p.Whole) return;
    TJournalMove move = (*this)[moves_.size() - 1];
    names_.resize(p.At);  // the last names in the buffer are its own
    p.Whole = 1;
    whole_.emplace_back(static_cast<uint32_t>(moves_.size() - 1), std::move(move));
}

void TMoveList::AddTemporary(std::string Name) {
    MakeWhole();
    // The last move is whole by now, and its index is the highest, so its entry is the last one in
    // whole_.
    whole_.back().second.Temporaries.push_back(std::move(Name));
}

void TMoveList::AddReservation(std::string Name) {
    MakeWhole();
    whole_.back().second.Reservations.push_back(std::move(Name));
}

TJournalMove TMoveList::operator[](size_t I) const {
    const TPacked& p = moves_[I];
    if (p.Whole) {
        // The entry is there to be found: Whole is set only together with an entry in whole_.
        const auto found =
            std::lower_bound(whole_.begin(), whole_.end(), I,
                             [](const auto& W, size_t Index) { return W.first < Index; });
        return found->second;
    }
    TJournalMove move;
    move.Directory = directories_[p.Directory];
    move.OldName.assign(names_, p.At, p.OldSize);
    move.NewName.reserve(p.Prefix + p.Own + p.Suffix);
    // The prefix and suffix are read out of the old name, the own part from just behind it. With
    // "IMG_1.jpgtrip" at 0: nothing, then 4 bytes at 9 ("trip"), then 6 bytes at 9 - 6 = 3
    // ("_1.jpg").
    move.NewName.assign(names_, p.At, p.Prefix);
    move.NewName.append(names_, p.At + p.OldSize, p.Own);
    move.NewName.append(names_, p.At + p.OldSize - p.Suffix, p.Suffix);
    move.State = kStates[p.State];
    return move;
}

char TMoveList::State(size_t I) const {
    if (!moves_[I].Whole) return kStates[moves_[I].State];
    const auto found =
        std::lower_bound(whole_.begin(), whole_.end(), I,
                         [](const auto& W, size_t Index) { return W.first < Index; });
    return found->second.State;
}

// The view points into the list's own storage, so adding a move, or a note to one, may leave it
// dangling.
std::string_view TMoveList::OldName(size_t I) const {
    const TPacked& p = moves_[I];
    if (!p.Whole) return std::string_view(names_).substr(p.At, p.OldSize);
    const auto found =
        std::lower_bound(whole_.begin(), whole_.end(), I,
                         [](const auto& W, size_t Index) { return W.first < Index; });
    return found->second.OldName;
}

const std::string& TMoveList::Directory(size_t I) const {
    const TPacked& p = moves_[I];
    if (!p.Whole) return directories_[p.Directory];
    const auto found =
        std::lower_bound(whole_.begin(), whole_.end(), I,
                         [](const auto& W, size_t Index) { return W.first < Index; });
    return found->second.Directory;
}

// Compares a packed name piece by piece without building it. The sizes are compared first, which
// also keeps the substr positions within Name.
bool TMoveList::NewNameIs(size_t I, std::string_view Name) const {
    const TPacked& p = moves_[I];
    if (p.Whole) return (*this)[I].NewName == Name;
    const std::string_view names(names_);
    return Name.size() == size_t{p.Prefix} + p.Own + p.Suffix &&
           Name.substr(0, p.Prefix) == names.substr(p.At, p.Prefix) &&
           Name.substr(p.Prefix, p.Own) == names.substr(p.At + p.OldSize, p.Own) &&
           Name.substr(p.Prefix + p.Own) == names.substr(p.At + p.OldSize - p.Suffix, p.Suffix);
}

}  // namespace tavrix
