// Sidecar files (--with-sidecars, extended mode): the files that belong with an entry and take
// its new name with it. A pure function of names: the run hands in the folder's names, the plan
// (Plan.h) then moves each group whole or not at all.
//
// Beside an entry IMG_1.JPG (its base IMG_1, its extension .JPG), its sidecars are the files
//   - IMG_1.X, its base and one more extension (IMG_1.CR2, IMG_1.xmp), which become NEW_BASE.X;
//   - IMG_1.JPG.X, its whole name and one more extension (IMG_1.JPG.xmp), which become NEW.X;
//   - IMG_1.CR2.X beside a sidecar IMG_1.CR2 of the first kind (IMG_1.CR2.xmp, as raw editors
//     write it), which becomes that sidecar's new name and .X.
// With the new name 2024-07-01_001.jpg: 2024-07-01_001.CR2, 2024-07-01_001.xmp,
// 2024-07-01_001.jpg.xmp and 2024-07-01_001.CR2.xmp. An extension X is one or more characters
// without a dot; the base of a name is what comes before its last dot (a name without a dot, or
// whose only dot is its first character, is all base). Names are compared byte for byte.
//
// Only files have sidecars and only files are sidecars: a folder moves alone. Entries are taken
// in the run's order; each claims the sidecars that no earlier entry has claimed. An entry that
// passed the name test but is the sidecar of an earlier one (IMG_1.xmp with the old pattern
// "IMG_*") is handled once, in that entry's group, and takes no number of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrix {

// An entry of the folder that passed the name test, in the run's order.
struct TSidecarEntry {
    std::string_view Name;
    bool Folder = false;
};

// A sidecar of entry Main.
struct TSidecar {
    size_t Main = 0;        // index into the entries
    std::string_view Name;  // the sidecar's name
    // How it takes its new name: from the main entry's base (Base), from the main entry's whole
    // new name (Whole), or from the new name of the sidecar at Of in the result (OfSidecar).
    enum class TForm : unsigned char { Base, Whole, OfSidecar } Form = TForm::Base;
    size_t Of = 0;  // OfSidecar: index into the result
    // Index into the entries when the sidecar passed the name test itself, else kNotAnEntry.
    size_t Entry = static_cast<size_t>(-1);
};
inline constexpr size_t kNotAnEntry = static_cast<size_t>(-1);

// The sidecars of Entries among Files (every file of the folder: no folders; it may hold the
// entries' own names), grouped by main entry in the entries' order, each group's in byte order of
// their names. A sidecar that is an entry itself (Entry set) is no main entry of its own.
std::vector<TSidecar> FindSidecars(const std::vector<TSidecarEntry>& Entries,
                                   const std::vector<std::string_view>& Files);

// Name without its extension (the dot kept out); the whole name when it has none. A '/' in
// Name (a new name that moves the entry into a subfolder) ends the search: the extension is
// the last component's.
std::string_view BaseOfName(std::string_view Name);

// The new name of Sidecar: Of is the name it is built from (the main entry's, or for OfSidecar
// the other sidecar's) and OfNew that one's new name.
std::string SidecarNewName(const TSidecar& Sidecar, std::string_view Of, std::string_view OfNew);

}  // namespace tavrix
