// TFileFinder walks one folder, and on request the whole tree below it, and reports every entry
// whose name passes the name test against Filename.
//
// The walk is synchronous: Start returns when it is complete or stopped, and every report is made
// from inside that call. It is the rename job's own business (rename/RenameJob.h): no front end
// walks with it. The walk is stopped by a stop request on the token it was started with, which
// any thread may make; the token is read after every listed entry, so a stop ends the walk after
// the entry in hand.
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
    // Directory: the folder that could not be listed, or whose listing broke off, ending in "/".
    // Error: the file system's answer (an errno value in the generic category).
    using TListingErrorEvent = std::function<void(TFileFinder& Sender, const std::string& Directory,
                                                  std::error_code Error)>;
    // The subfolder Name of Directory is about to be entered (with SubFolders, after every entry
    // of Directory has been reported): set Enter to false to leave it alone.
    using TSubFolderEvent = std::function<void(TFileFinder& Sender, const std::string& Directory,
                                               const std::string& Name, bool& Enter)>;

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
    // Told every listed name that fails the name test, when set.
    std::function<void(const std::string& Name)> OnOtherName;

    TFileFoundEvent OnFileFound;
    TNotifyEvent OnStop;
    // A folder's listing has ended (broken off or not) and its subfolders are still to come;
    // Folder is still open. Called for every folder that could be opened.
    std::function<void(TFileFinder& Sender, const std::string& Directory, FolderHandle& Folder)>
        OnListed;
    // Puts a folder's subfolders in the order they are entered (listing order without it).
    std::function<void(std::vector<std::string>& Names)> SortSubFolders;
    // Replaces the wildcard test of Filename as the name test (NamePasses) when set.
    std::function<bool(const std::string& Name)> NameTest;
    // A folder could not be listed (it is skipped) or its listing broke off (the rest of it is
    // skipped); the walk goes on with the next folder.
    TListingErrorEvent OnListingError;
    // Asked for every subfolder just before the walk enters it.
    TSubFolderEvent OnSubFolder;

    // Walks Root until the end or until Stop is requested; a stop requested before the walk
    // lets it report nothing. An exception thrown by a callback leaves Start and ends the walk;
    // listings are closed on the way out.
    void Start(std::stop_token Stop = {});
    // The same, walking Root, already open, as the folder Root() names (which is not opened
    // again): a caller that must know what it walks opens it first.
    void StartIn(FolderHandle& Root, std::stop_token Stop = {});

    // Lists only the open Folder, as the walk lists each of its folders (Path: as Directory
    // names it): reports its entries, calls OnListed, and gives back the names of its subfolders
    // that a walk would go on with (hidden ones left out, sorted by SortSubFolders), without
    // entering any or asking OnSubFolder; Stopped() tells whether Stop cut the listing short.
    // A caller that walks folders side by side lists each with a finder of its own.
    std::vector<std::string> ListFolder(const std::string& Path, FolderHandle& Folder,
                                        std::stop_token Stop = {});

    // The folder whose listing is being reported: set during OnFileFound, null otherwise. A
    // callback moves the reported entry through it (FileSystem::MoveEntry), never by path.
    FolderHandle* CurrentFolder() const { return current_; }
    // How many folder listings this finder has begun: during OnFileFound, the number of the
    // listing that reports, the same for every entry of one folder's listing.
    uint64_t Listings() const { return listings_; }

    // The name test against the current Filename.
    bool NamePasses(const std::string& Name);
    // The name NamePasses tested last, decoded, when the wildcard test decoded it (FuzzySearch,
    // no NameTest, a name or pattern that is not plain ASCII); else null. During OnFileFound: the
    // reported entry's name.
    const Text* DecodedName() const {
        return nameTold_ == TNameTold::Decoded ? &decodedName_ : nullptr;
    }
    // Whether the wildcard test found the name it tested last plain ASCII (and read it as bytes);
    // false when it did not tell.
    bool NameAscii() const { return nameTold_ == TNameTold::Ascii; }

  private:
    void SearchFolder(const std::string& Path, FolderHandle& Folder);
    void ListOnly(const std::string& Path, FolderHandle& Folder,
                  std::vector<std::string>& SubFolders);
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

    // Filename made ready for the wildcard test, redone after Filename or IgnoreCase changed,
    // and the room for each name decoded.
    bool matcherStale_ = true;
    TWildcardMatcher matcher_;
    Text decodedName_;
    enum class TNameTold : uint8_t { Nothing, Ascii, Decoded } nameTold_ = TNameTold::Nothing;
};

}  // namespace tavrix
