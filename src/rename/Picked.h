// Entries a user picked (the window's command line, a file manager's selection), placed as a run
// of that list places them (TRunOptions::Listed): each path's folder opened as named, links
// followed, and identified; the entry itself looked at without following a final link.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tavrix {

struct TPickedEntries {
    // Each path once, in the order given: its folder absolute and without links where it could
    // be opened, else as given. Paths that name no entry ("", ".", "..") are kept too: a run
    // reports each of them, and every path whose entry is missing, as skipped.
    std::vector<std::string> Entries;
    // The deepest folder that holds every entry that exists, "/" at the end (the run works below
    // it); "" when none exists.
    std::string Folder;
    size_t Found = 0;    // the entries that exist
    size_t Folders = 0;  // the folders that hold them
};

TPickedEntries PickEntries(FileSystem& Files, const std::vector<std::string>& Paths);

// The deepest folder that holds both A and B, folders ending in "/" ("/a/b/", "/a/c/": "/a/").
std::string CommonFolder(const std::string& A, const std::string& B);

}  // namespace tavrix
