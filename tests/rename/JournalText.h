// Journals written by hand for the tests of the journal's parts.
#pragma once

#include <string>

namespace tavrix::test {

// A journal's text with a valid header for Id about Folder, then Body.
inline std::string JournalText(const std::string& Id, const std::string& Folder,
                               const std::string& Body, const std::string& Extra = "") {
    return "tavrix-journal 2\nid " + Id + "\nstarted 2026-12-15T12:55:31Z\nfolder " + Folder +
           "\ndevice 1\ninode 2\nold *\nnew *\nsubfolders no\n" + Extra + "\n" + Body;
}

}  // namespace tavrix::test
