// What a walk of TFileFinder (FileFinder.h) hands to whoever walks with it, and what it is told
// back: one visitor, called for every listed entry and at the walk's few other points, each call
// answering what the walk does next where there is a choice.
//
// The walk, for each folder:
//   Visit(entry)    every listed entry, in listing order, with what the name test made of it;
//   Walked(folder)  after every entry, once the next one is fetched (a caption, a counter);
//   ListingError    the folder could not be listed, or its listing broke off;
//   Listed          the listing has ended (the folder still open); the visitor may reorder or
//                   drop the subfolders about to be entered;
// then each subfolder left, in turn, the same way.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "patterns/Text.h"
#include "platform/FileSystem.h"

namespace tavrix {

// What the walk does after a visitor's call.
enum class TWalkState : uint8_t {
    // Go on as usual: the next entry, then the folder's subfolders.
    Continue,
    // Leave the folder in question alone: a folder entry (Visit) is not entered; after a listing
    // (Listed), none of that folder's subfolders is. Elsewhere the same as Continue.
    Skip,
    // End the walk after the entry in hand, as a stop request does (Stopped() tells so).
    Quit,
};

// What the finder's name test learnt of a name on the way, so that nobody reads it twice.
struct TNameFacts {
    // The name decoded, when the wildcard test decoded it (a name or pattern that is not plain
    // ASCII); else null. Valid until the finder tests another name.
    const Text* Decoded = nullptr;
    // The wildcard test read the name as plain ASCII bytes.
    bool Ascii = false;
};

// A subfolder the walk is about to enter: opened by Name through its parent's handle, and walked
// as Directory + Called + "/" (Called empty: Name). A visitor calls it otherwise where the folder
// is to be known by another name (a dry run walks a folder under the name it would be given).
struct TSubFolder {
    std::string Name;
    std::string Called;
    const std::string& PathName() const { return Called.empty() ? Name : Called; }
};

// One listed entry, as a visitor gets it. Valid during the call only.
struct TWalkEntry {
    const std::string& Directory;  // the folder listed, ending in "/" (Root and names below it)
    const TSearchRec& Record;      // the entry as listed
    FolderHandle& Folder;          // the open folder: the entry is moved through it, never by path
    uint64_t Listing;              // the finder's number of this listing, the same for a folder
    bool Passed;                   // the name passed the name test
    TNameFacts Name;               // what the test learnt of the name (nothing with TestsNames)
};

class TWalkVisitor {
  public:
    virtual ~TWalkVisitor() = default;

    // Whether the visitor tests names itself (NamePasses) instead of the finder's test of its
    // Filename; asked once a listing.
    virtual bool TestsNames() const { return false; }
    virtual bool NamePasses(const std::string& Name) {
        (void)Name;
        return false;
    }

    // Every listed entry ("." and ".." too), passing the name test or not.
    virtual TWalkState Visit(const TWalkEntry& Entry) = 0;
    // After every listed entry, with the folder being walked.
    virtual void Walked(const std::string& Directory) { (void)Directory; }
    // Directory could not be listed (it is skipped) or its listing broke off (the rest of it is
    // skipped); Error is the file system's answer. The walk goes on with the next folder.
    virtual void ListingError(const std::string& Directory, std::error_code Error) {
        (void)Directory;
        (void)Error;
    }
    // Directory's listing has ended (broken off or not); Folder is still open. SubFolders: the
    // subfolders to enter next, as listed, in listing order, which the visitor may reorder, thin
    // out or rename (a folder it renamed is opened by its new name). Called for every folder
    // that could be opened.
    virtual TWalkState Listed(const std::string& Directory, FolderHandle& Folder,
                              std::vector<TSubFolder>& SubFolders) {
        (void)Directory;
        (void)Folder;
        (void)SubFolders;
        return TWalkState::Continue;
    }
};

}  // namespace tavrix
