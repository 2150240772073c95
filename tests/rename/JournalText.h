// Journals written by hand, or by the writer, for the tests of the journal's parts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "rename/Journal.h"
#include "support/Problems.h"

namespace tavrix::test {

// A journal's text with a valid header for Id about Folder, then Body.
inline std::string JournalText(const std::string& Id, const std::string& Folder,
                               const std::string& Body, const std::string& Extra = "") {
    return "tavrix-journal 2\nid " + Id + "\nstarted 2026-12-15T12:55:31Z\nfolder " + Folder +
           "\ndevice 1\ninode 2\nold *\nnew *\nsubfolders no\n" + Extra + "\n" + Body;
}

// Writes Count journals of one move each into Folder, as that many runs would.
inline void WriteJournals(const std::string& Folder, int Count) {
    for (int i = 0; i < Count; ++i) {
        TJournalWriter writer;
        ASSERT_EQ(Said(writer.Start(Folder, TJournalHeader{{}, {}, {"/f", "a", "b"}, {}, {}, {}})),
                  "");
        writer.Intend("", "a", "b");
        writer.Close();
    }
}

}  // namespace tavrix::test
