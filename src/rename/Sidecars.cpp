/*
 * Pairs companion files with their main entries by name alone, and builds the names they take when
 * the main entry is renamed. FindSidecars indexes the files by what precedes their last dot, then
 * walks the entries in order, each claiming files through one shared set, so no file lands in two
 * groups. SidecarNewName later swaps the front of a sidecar's name according to the form recorded
 * for it. Results hold views, so the caller's name strings must outlive them.
 */
#include "Sidecars.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavrix {

std::string_view BaseOfName(std::string_view Name) {
    const size_t slash = Name.rfind('/');
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = Name.rfind('.');
    // A dot at or before the start of the last component is no extension: "a.b/c" and "a/.c" both
    // come back whole.
    if (dot == std::string_view::npos || dot <= start) return Name;
    return Name.substr(0, dot);
}

std::vector<TSidecar> FindSidecars(const std::vector<TSidecarEntry>& Entries,
                                   const std::vector<std::string_view>& Files) {
    std::vector<TSidecar> found;
    if (Entries.empty() || Files.empty()) return found;
    // Each file under the name it extends by one extension: IMG_1.xmp under IMG_1.
    std::unordered_map<std::string_view, std::vector<std::string_view>> extending;
    for (const std::string_view f : Files) {
        const size_t dot = f.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == f.size()) continue;
        extending[f.substr(0, dot)].push_back(f);
    }
    if (extending.empty()) return found;
    std::unordered_map<std::string_view, size_t> entryAt;
    for (size_t i = 0; i < Entries.size(); ++i)
        if (!Entries[i].Folder) entryAt.emplace(Entries[i].Name, i);
    std::unordered_set<std::string_view> taken;  // main entries and sidecars claimed so far
    const auto claim = [&](size_t Main, std::string_view Of, TSidecar::TForm Form, size_t OfAt,
                           std::vector<TSidecar>& Into) {
        const auto files = extending.find(Of);
        if (files == extending.end()) return;
        for (const std::string_view f : files->second) {
            // An entry puts its own name in the set before it claims, so it never becomes its own
            // sidecar when Files lists it too.
            if (!taken.insert(f).second) continue;
            TSidecar s;
            s.Main = Main;
            s.Name = f;
            s.Form = Form;
            s.Of = OfAt;
            if (const auto at = entryAt.find(f); at != entryAt.end()) s.Entry = at->second;
            Into.push_back(s);
        }
    };
    const auto byName = [](const TSidecar& A, const TSidecar& B) { return A.Name < B.Name; };
    for (size_t i = 0; i < Entries.size(); ++i) {
        const TSidecarEntry& e = Entries[i];
        if (e.Folder || !taken.insert(e.Name).second) continue;  // a folder, or claimed already
        const std::string_view base = BaseOfName(e.Name);
        std::vector<TSidecar> group;
        claim(i, base, TSidecar::TForm::Base, 0, group);
        // Without an extension, base and whole name are the same key, already claimed above as
        // Base.
        if (base.size() != e.Name.size()) claim(i, e.Name, TSidecar::TForm::Whole, 0, group);
        std::sort(group.begin(), group.end(), byName);
        // The sidecars of the sidecars that share the entry's base: IMG_1.CR2.xmp.
        const size_t first = found.size();
        const size_t direct = group.size();
        std::vector<TSidecar> behind;
        for (size_t k = 0; k < direct; ++k)
            if (group[k].Form == TSidecar::TForm::Base)
                claim(i, group[k].Name, TSidecar::TForm::OfSidecar, first + k, behind);
        std::sort(behind.begin(), behind.end(), byName);
        // The direct sidecars go in first and in sorted order, since first + k in each Of counts
        // on exactly these positions.
        found.insert(found.end(), group.begin(), group.end());
        found.insert(found.end(), behind.begin(), behind.end());
    }
    return found;
}

std::string SidecarNewName(const TSidecar& Sidecar, std::string_view Of, std::string_view OfNew) {
    switch (Sidecar.Form) {
        case TSidecar::TForm::Base:
            // IMG_1.xmp beside IMG_1.JPG: the new base, then its own extension.
            return std::string(BaseOfName(OfNew)) +
                   std::string(Sidecar.Name.substr(BaseOfName(Of).size()));
        case TSidecar::TForm::Whole:
        case TSidecar::TForm::OfSidecar:
            // Sidecar.Name must begin with Of: for IMG_1.JPG.xmp and Of IMG_1.JPG, the 9
            // characters of Of are cut and .xmp follows OfNew.
            return std::string(OfNew) + std::string(Sidecar.Name.substr(Of.size()));
    }
    return std::string(Sidecar.Name);
}

}  // namespace tavrix
