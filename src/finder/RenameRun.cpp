/*
 * Renames reported entries one at a time and remembers just enough to keep a run consistent.
 * PrepareRun has to come first, since it converts the patterns and empties the state. Each report
 * then goes through HandleFoundEntry, which enters the folder, builds and checks the new name,
 * moves the entry or in a dry run only plans the move, and tells the view. The produced and
 * vacated names describe the current folder alone and go when the folder changes, while the
 * planned folder renames last for the whole dry run.
 */
#include "RenameRun.h"

#include <algorithm>
#include <cstring>

#include "patterns/FastStringUtils.h"
#include "platform/MessagePump.h"

namespace tavrix {

namespace {

uint64_t HashName(const std::string& name) {
    // FNV-1a, then a final mix; 0 is kept free to mark an empty slot.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    // NameSet picks a slot from the low bits, so the high bits are folded down into them.
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return h == 0 ? 1 : h;
}

bool IsDotOrDotDot(const std::string& name) {
    return name == "." || name == "..";
}

// The chosen folder's length without trailing "/", so that the label keeps the "/" in front of
// the rest of the path (also for the root folder "/").
int32_t RootLength(const std::string& folder) {
    // "/photos/" gives 7 and "/" gives 0.
    size_t len = folder.size();
    while (len > 0 && folder[len - 1] == '/') --len;
    return static_cast<int32_t>(len);
}

// Cuts s to at most max bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& s, size_t max) {
    if (s.size() <= max) return s;
    // s[cut] is the first byte left out. If it continues a character, the cut moves back to that
    // character's lead byte: with max 255 and a three-byte character at 254 to 256, 254 bytes
    // remain.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut);
}

}  // namespace

std::string RefusalReason(int Error) {
    // The refusal codes are negative and errno values positive, so one switch serves both.
    switch (Error) {
        case kRefusedEmptyName:
            return "the new name is empty";
        case kRefusedDotName:
            return "the new name is \".\" or \"..\"";
        case kRefusedSeparator:
            return "the new name contains \"/\"";
        case kRefusedNul:
            return "the new name contains a NUL byte";
        case EEXIST:
            return "an entry with the new name already exists";
        default:
            return std::strerror(Error);
    }
}

int CheckNewName(const std::string& NewName) {
    if (NewName.empty()) return kRefusedEmptyName;
    if (IsDotOrDotDot(NewName)) return kRefusedDotName;
    if (NewName.find('/') != std::string::npos) return kRefusedSeparator;
    if (NewName.find('\0') != std::string::npos) return kRefusedNul;
    return 0;
}

void TRunView::ShowEntry(const std::string&, const std::string&) {}
void TRunView::EntryRenamed(const std::string&, const std::string&) {}
void TRunView::EntryRefused(const std::string&, const std::string&, int) {}
bool TRunView::StopRequested() {
    return false;
}

// Linear probing from the hash's slot; a 0 slot ends the search. Insert keeps at least half the
// slots empty, so the loop ends.
bool TRenameState::NameSet::Contains(uint64_t h) const {
    if (count_ == 0) return false;
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        if (slots_[i] == h) return true;
        if (slots_[i] == 0) return false;
    }
}

void TRenameState::NameSet::Insert(uint64_t h) {
    // Doubling from 64 keeps the size a power of two, which the mask needs. The 33rd hash makes 64
    // slots grow to 128, and the old hashes are put in again because their slots depend on the
    // size.
    if ((count_ + 1) * 2 > slots_.size()) {
        std::vector<uint64_t> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
        count_ = 0;
        for (uint64_t v : old)
            if (v != 0) Insert(v);
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        if (slots_[i] == h) return;
        if (slots_[i] == 0) {
            slots_[i] = h;
            ++count_;
            return;
        }
    }
}

void TRenameState::NameSet::Clear() {
    if (count_ == 0) return;
    if (slots_.size() > 4096) {
        std::vector<uint64_t>().swap(slots_);  // give a big folder's memory back
    } else {
        std::fill(slots_.begin(), slots_.end(), 0);
    }
    count_ = 0;
}

void TRenameState::PrepareRun(const std::string& ChosenFolder, const std::string& OldPattern,
                              const std::string& NewPattern, bool DryRun) {
    FRootLen = RootLength(ChosenFolder);
    FShortRoot = "\xE2\x80\xA6";  // "…": the chosen folder, shortened
    FOldPattern = OldPattern;
    FNewPattern = NewPattern;
    FRenamed = 0;
    oldPattern_ = FromUtf8(OldPattern);
    newPattern_ = FromUtf8(NewPattern);
    dryRun_ = DryRun;
    // With no current folder, the new run's first report enters its folder afresh, even if the
    // last run ended there.
    folder_.clear();
    produced_.Clear();
    vacated_.Clear();
    renamedFolders_.clear();
    insideRenamedFolder_ = false;
}

std::string TRenameState::EntryLabel(const std::string& Directory, const std::string& Name) const {
    // The min keeps substr within range when Directory is shorter than the chosen folder.
    const size_t from = std::min(Directory.size(), static_cast<size_t>(FRootLen));
    return FShortRoot + CutUtf8(Directory.substr(from), 255) + Name;
}

int TRenameState::ProgressPosition(int32_t Renamed) {
    const int r = Renamed % 100;
    return r == 0 ? 100 : r;
}

std::string TRenameState::NewNameFor(const std::string& Name) const {
    return ToUtf8(ReplaceByPattern(FromUtf8(Name), oldPattern_, newPattern_, 0));
}

void TRenameState::EnterFolder(const std::string& Directory) {
    if (Directory == folder_) return;
    folder_ = Directory;
    produced_.Clear();
    vacated_.Clear();
    // Dry run: a folder that the run would have renamed no longer exists under its old path, so
    // the real run finds nothing in it or below it.
    insideRenamedFolder_ = false;
    // Tests each parent path and the folder itself: "/a/b/" is looked up as "/a/" and "/a/b/".
    for (size_t slash = Directory.find('/', 1); dryRun_ && slash != std::string::npos;
         slash = Directory.find('/', slash + 1)) {
        if (renamedFolders_.count(Directory.substr(0, slash + 1)) != 0) {
            insideRenamedFolder_ = true;
            break;
        }
    }
}

// Dry run: what the move would answer after the moves planned so far in this folder.
int TRenameState::PlanMove(const std::string& Directory, const std::string& Name,
                           const std::string& NewName) {
    const uint64_t target = HashName(NewName);
    // Asked before vacated_, because a freed name can be taken again: after a -> x and b -> a, a
    // move c -> a must fail although "a" was vacated.
    if (NewName != Name && produced_.Contains(target)) return EEXIST;
    int err = CheckMove(Directory + Name, Directory + NewName);
    // The disk still shows the old name, but the real run would have moved it away by now.
    if (err == EEXIST && vacated_.Contains(target)) err = 0;
    return err;
}

void TRenameState::HandleFoundEntry(const std::string& Directory, const TSearchRec& SearchRec,
                                    bool& Stop, TRunView& View) {
    const std::string& name = SearchRec.Name;
    if ((SearchRec.Attr & faDirectory) && IsDotOrDotDot(name)) return;
    EnterFolder(Directory);
    if (insideRenamedFolder_) return;
    if (produced_.Contains(HashName(name))) return;

    View.ShowEntry(Directory, name);
    const std::string oldPath = Directory + name;
    const std::string newName = NewNameFor(name);
    int err = CheckNewName(newName);
    if (err == 0)
        err = dryRun_ ? PlanMove(Directory, name, newName) : MoveFile(oldPath, Directory + newName);
    if (err == 0) {
        ++FRenamed;
        // Recorded even when the name did not change.
        produced_.Insert(HashName(newName));
        if (dryRun_ && newName != name) {
            vacated_.Insert(HashName(name));
            // The "/" makes the path match the prefixes that EnterFolder looks up.
            if (SearchRec.Attr & faDirectory) renamedFolders_.insert(oldPath + "/");
        }
        View.EntryRenamed(oldPath, newName);
    } else {
        View.EntryRefused(oldPath, newName, err);
    }
    // Entries skipped above return earlier and leave Stop as it was.
    Stop = View.StopRequested();
    ProcessMessages();
}

}  // namespace tavrix
