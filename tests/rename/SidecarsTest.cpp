// --with-sidecars: which files go with which entry, and the names they take, from names alone.
// Each row gives the entries that passed the name test in the run's order ("old>new"; a folder
// "old/>new"), the folder's other files, and for each entry with sidecars a line
// "entry: sidecar>its new name ..." (a sidecar that passed the name test itself marked "*").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename/Sidecars.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;
using Strings = std::vector<std::string>;

struct SidecarRow {
    const char* name;
    Strings entries;
    Strings files;
    Strings groups;
};

class Sidecars : public ::testing::TestWithParam<SidecarRow> {};

TEST_P(Sidecars, GroupAndName) {
    const SidecarRow& r = GetParam();
    Strings names, newNames;
    std::vector<TSidecarEntry> entries;
    for (const std::string& row : r.entries) {
        const size_t arrow = row.find('>');
        std::string name = row.substr(0, arrow);
        const bool folder = name.ends_with("/");
        if (folder) name.pop_back();
        names.push_back(name);
        newNames.push_back(row.substr(arrow + 1));
        entries.push_back({{}, folder});
    }
    std::vector<std::string_view> files;
    for (size_t i = 0; i < names.size(); ++i) {
        entries[i].Name = names[i];
        if (!entries[i].Folder) files.push_back(names[i]);
    }
    for (const std::string& f : r.files) files.push_back(f);
    const std::vector<TSidecar> found = FindSidecars(entries, files);
    Strings groups, made(found.size());
    for (size_t k = 0; k < found.size(); ++k) {
        const TSidecar& s = found[k];
        made[k] = s.Form == TSidecar::TForm::OfSidecar
                      ? SidecarNewName(s, found.at(s.Of).Name, made.at(s.Of))
                      : SidecarNewName(s, names[s.Main], newNames[s.Main]);
        if (k == 0 || found[k - 1].Main != s.Main) groups.push_back(names[s.Main] + ":");
        groups.back() +=
            " " + std::string(s.Name) + (s.Entry != kNotAnEntry ? "*" : "") + ">" + made[k];
        if (s.Entry != kNotAnEntry) {
            EXPECT_EQ(names.at(s.Entry), s.Name);
        }
    }
    EXPECT_EQ(groups, r.groups);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sidecars,
    ::testing::Values(
        SidecarRow{"RawXmpAndEditorFiles",
                   {"IMG_1.JPG>2024-07-01_001.jpg"},
                   {"IMG_1.CR2", "IMG_1.xmp", "IMG_1.JPG.xmp", "IMG_1.CR2.xmp", "IMG_1.CR2.pp3"},
                   {"IMG_1.JPG: IMG_1.CR2>2024-07-01_001.CR2 IMG_1.JPG.xmp>2024-07-01_001.jpg.xmp "
                    "IMG_1.xmp>2024-07-01_001.xmp IMG_1.CR2.pp3>2024-07-01_001.CR2.pp3 "
                    "IMG_1.CR2.xmp>2024-07-01_001.CR2.xmp"}},
        // Longer names, other cases, a second dot, an empty extension: not the entry's.
        SidecarRow{"LookAlikesAreNot",
                   {"IMG_1.JPG>N.jpg"},
                   {"IMG_10.xmp", "IMG_1-2.xmp", "img_1.xmp", "IMG_1..xmp", "IMG_1.tar.gz",
                    "IMG_1.", "IMG_1.JPG.", "IMG_1.JPG.xmp.bak", "xIMG_1.xmp"},
                   {}},
        // With "IMG_*" the raw file passes the name test too: it goes with the first in the
        // run's order, once, and brings its own sidecar.
        SidecarRow{"ASidecarThatPassesTheNameTestIsHandledOnce",
                   {"IMG_1.CR2>001.CR2", "IMG_1.JPG>002.JPG", "IMG_2.JPG>003.JPG"},
                   {"IMG_1.JPG.xmp", "IMG_2.xmp"},
                   {"IMG_1.CR2: IMG_1.JPG*>001.JPG IMG_1.JPG.xmp>001.JPG.xmp",
                    "IMG_2.JPG: IMG_2.xmp>003.xmp"}},
        SidecarRow{"EachSidecarClaimedOnce",
                   {"a.jpg>x.jpg", "a.png>y.png"},
                   {"a.xmp"},
                   {"a.jpg: a.png*>x.png a.xmp>x.xmp"}},
        SidecarRow{"AFolderHasNone", {"trip/>holiday", "b.jpg>c.jpg"}, {"trip.xmp"}, {}},
        SidecarRow{"NoExtensionTakesTheNewBase",
                   {"IMG_1>001.jpg"},
                   {"IMG_1.xmp"},
                   {"IMG_1: IMG_1.xmp>001.xmp"}},
        SidecarRow{"NewNameWithoutExtension",
                   {"IMG_1.JPG>001"},
                   {"IMG_1.xmp", "IMG_1.JPG.xmp"},
                   {"IMG_1.JPG: IMG_1.JPG.xmp>001.xmp IMG_1.xmp>001.xmp"}},
        SidecarRow{
            "LeadingDot", {".bashrc>.zshrc"}, {".bashrc.bak"}, {".bashrc: .bashrc.bak>.zshrc.bak"}},
        // A new name with '/': the extension is the last component's.
        SidecarRow{
            "IntoASubfolder",
            {"IMG_1.JPG>2024/07/IMG_1.jpg", "IMG_2.JPG>2024.07/IMG_2"},
            {"IMG_1.xmp", "IMG_2.xmp"},
            {"IMG_1.JPG: IMG_1.xmp>2024/07/IMG_1.xmp", "IMG_2.JPG: IMG_2.xmp>2024.07/IMG_2.xmp"}}),
    test::RowName());

}  // namespace
}  // namespace tavrix
