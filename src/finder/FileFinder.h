// TFileFinder walks one folder, and on request the whole tree below it, and reports every entry
// whose name passes the name test against Filename.
//
// The walk is synchronous: Start returns when it is complete or stopped, and every report is made
// from inside that call. It is the rename job's own business (rename/RenameJob.h): no front end
// walks with it. The walk is stopped by a stop request on the token it was started with, which
// any thread may make, or by its visitor; the token is read after every listed entry, so a stop
// ends the walk after the entry in hand.
//
// Whoever walks hands the finder a visitor (WalkVisitor.h): told every listed entry with what
// the name test made of it, the folder's end and its listing errors, and answering each time
// whether the walk goes on, leaves a folder alone or ends. A walk without one reports through
// the events OnFileFound, StatusLabel and OnStop.
//
// A finder keeps all its state in itself and reaches the disk only through its FileSystem, so
// walks of different finders can run on different threads.
//
// Properties are read where they are used, every time: Filename, FuzzySearch, IgnoreCase,
// OnFileFound and StatusLabel for every entry, FileAttr at every folder's listing, SubFolders
// after every folder's listing. Root is read once, when Start begins the walk.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "WalkVisitor.h"
#include "patterns/Text.h"
#include "patterns/WildcardMatch.h"
#include "platform/FileSystem.h"

namespace tavrix {

class TFileFinder {
  public:
    // Directory: the folder walked, ending in "/"; Root itself for the top folder, below it Root
    // followed by the folder names, each closed by "/". SearchRec: the entry as listed.
    using TFileFoundEvent = std::function<void(TFileFinder& Sender, const std::string& Directory,
                                               const TSearchRec& SearchRec)>;
    using TNotifyEvent = std::function<void(TFileFinder& Sender)>;
    // Receives the folder being walked after every entry (a caption on the screen, a status line).
    using TStatusSink = std::function<void(const std::string& Folder)>;
    TFileFinder() = default;

    int32_t FileAttr() const { return fileAttr_; }
    void SetFileAttr(int32_t Value) { fileAttr_ = Value; }
    const std::string& Root() const { return root_; }
    void SetRoot(std::string Value) { root_ = std::move(Value); }
    bool SubFolders() const { return subFolders_; }
    void SetSubFolders(bool Value) { subFolders_ = Value; }
    const std::string& Filename() const { return filename_; }
    void SetFilename(std::string Value) {
        filename_ = std::move(Value);
        matcherStale_ = true;
    }
    const TStatusSink& StatusLabel() const { return statusLabel_; }
    void SetStatusLabel(TStatusSink Value) { statusLabel_ = std::move(Value); }
    bool FuzzySearch() const { return fuzzySearch_; }
    void SetFuzzySearch(bool Value) { fuzzySearch_ = Value; }
    bool IgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool Value) {
        ignoreCase_ = Value;
        matcherStale_ = true;
    }
    // Where the walk lists folders; the real file system unless set.
    FileSystem& Files() const { return *files_; }
    void SetFiles(FileSystem& Value) { files_ = &Value; }
    // Whether the last walk ended on a stop request before its end.
    bool Stopped() const { return stopped_; }
    // Whether records carry size, time and the read-only bit (one lstat an entry). A caller
    // that uses only Name and the folder and hidden bits turns this off.
    bool ReadDetails() const { return readDetails_; }
    void SetReadDetails(bool Value) { readDetails_ = Value; }
    // Whether folders whose names begin with "." are entered too (never unless set).
    void SetHiddenFolders(bool Value) { hiddenFolders_ = Value; }
    TFileFoundEvent OnFileFound;
    TNotifyEvent OnStop;
    // Walks Root until the end or until Stop is requested, reporting through the events; a
    // stop requested before the walk lets it report nothing. An exception thrown by a callback
    // leaves Start and ends the walk; listings are closed on the way out.
    void Start(std::stop_token Stop = {});
    // The same, told to Visitor instead of the events (OnStop still fires at the end).
    void Start(TWalkVisitor& Visitor, std::stop_token Stop = {});
    // The same, walking Root, already open, as the folder Root() names (which is not opened
    // again): a caller that must know what it walks opens it first.
    void StartIn(FolderHandle& Root, TWalkVisitor& Visitor, std::stop_token Stop = {});

    // Lists only the open Folder, as the walk lists each of its folders (Path: as Directory
    // names it): tells Visitor its entries and its end, and gives back the names of its
    // subfolders that a walk would go on with (hidden ones left out, as Visitor left them),
    // without entering any; Stopped() tells whether a stop cut the listing short. A caller that
    // walks folders side by side lists each with a finder of its own.
    std::vector<TSubFolder> ListFolder(const std::string& Path, FolderHandle& Folder,
                                       TWalkVisitor& Visitor, std::stop_token Stop = {});

    // The folder whose listing is being reported: set during OnFileFound, null otherwise. A
    // callback moves the reported entry through it (FileSystem::MoveEntry), never by path.
    FolderHandle* CurrentFolder() const { return current_; }

    // The name test against the current Filename.
    bool NamePasses(const std::string& Name) {
        TNameFacts unused;
        return NamePasses(Name, unused);
    }
    // The same, telling what the test learnt of Name (valid until the next test).
    bool NamePasses(const std::string& Name, TNameFacts& Facts);

  private:
    // Hands the events' walk (Start without a visitor) to OnFileFound and StatusLabel.
    class TEventVisitor;

    void SearchFolder(const std::string& Path, FolderHandle& Folder);
    void ListOnly(const std::string& Path, FolderHandle& Folder,
                  std::vector<TSubFolder>& SubFolders);
    void ListingFailed(const std::string& Path, std::error_code Error);

    int32_t fileAttr_ = faAnyFile;
    std::string root_ = "/";
    std::string walkRoot_;  // Root as the walk in progress began
    std::stop_token stop_;  // the walk's
    bool stopped_ = false;
    bool fuzzySearch_ = false;
    bool subFolders_ = true;
    std::string filename_;
    bool ignoreCase_ = true;
    TStatusSink statusLabel_;
    FileSystem* files_ = &RealFileSystem();
    bool readDetails_ = true;
    bool hiddenFolders_ = false;
    FolderHandle* current_ = nullptr;
    uint64_t listings_ = 0;
    TWalkVisitor* visitor_ = nullptr;  // the walk's

    // Filename made ready for the wildcard test, redone after Filename or IgnoreCase changed,
    // and the room for each name decoded.
    bool matcherStale_ = true;
    TWildcardMatcher matcher_;
    Text decodedName_;
};

}  // namespace tavrix
