// TFileFinder walks one folder, and on request the whole tree below it, and reports every entry
// whose name passes the name test against Filename.
//
// The walk is synchronous: Start returns when it is complete or stopped, and every report is made
// from inside that call. After every entry the finder can pump the caller's events (the
// MessagePump of this walk, when ProcessMessages is on), so a window stays responsive and a stop
// request can reach the walk; a stop ends the walk after the entry in hand.
//
// A finder keeps all its state in itself and reaches the disk only through its FileSystem, so
// walks of different finders can run on different threads. Stop may be called from any thread.
//
// Properties are read where they are used, every time: Filename, FuzzySearch, IgnoreCase,
// OnFileFound, StatusLabel, ProcessMessages and MessagePump for every entry, FileAttr at every
// folder's listing, SubFolders after every folder's listing. Root is read once, when Start
// begins the walk.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

#include "patterns/Text.h"
#include "platform/FileSystem.h"

namespace tavrix {

class TFileFinder {
  public:
    // Directory: the folder walked, ending in "/"; Root itself for the top folder, below it Root
    // followed by the folder names, each closed by "/". SearchRec: the entry as listed. Stop:
    // false when called; set it to end the walk.
    using TFileFoundEvent = std::function<void(TFileFinder& Sender, const std::string& Directory,
                                               const TSearchRec& SearchRec, bool& Stop)>;
    using TNotifyEvent = std::function<void(TFileFinder& Sender)>;
    // Receives the folder being walked after every entry (a caption on the screen, a status line).
    using TStatusSink = std::function<void(const std::string& Folder)>;
    // Handles the caller's pending events, then returns.
    using TMessagePump = std::function<void()>;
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
    bool ProcessMessages() const { return processMessages_; }
    void SetProcessMessages(bool Value) { processMessages_ = Value; }
    const std::string& Filename() const { return filename_; }
    void SetFilename(std::string Value) { filename_ = std::move(Value); }
    const TStatusSink& StatusLabel() const { return statusLabel_; }
    void SetStatusLabel(TStatusSink Value) { statusLabel_ = std::move(Value); }
    bool FuzzySearch() const { return fuzzySearch_; }
    void SetFuzzySearch(bool Value) { fuzzySearch_ = Value; }
    bool IgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool Value) { ignoreCase_ = Value; }
    // Pumped after every entry while ProcessMessages is on; none: nothing is pumped.
    const TMessagePump& MessagePump() const { return messagePump_; }
    void SetMessagePump(TMessagePump Value) { messagePump_ = std::move(Value); }
    // Where the walk lists folders; the real file system unless set.
    FileSystem& Files() const { return *files_; }
    void SetFiles(FileSystem& Value) { files_ = &Value; }
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }
    // Whether records carry size, time and the read-only bit (one lstat an entry). A caller
    // that uses only Name and the folder and hidden bits turns this off.
    bool ReadDetails() const { return readDetails_; }
    void SetReadDetails(bool Value) { readDetails_ = Value; }

    TFileFoundEvent OnFileFound;
    TNotifyEvent OnStop;
    // A folder could not be listed (it is skipped) or its listing broke off (the rest of it is
    // skipped); the walk goes on with the next folder.
    TListingErrorEvent OnListingError;
    // Asked for every subfolder just before the walk enters it.
    TSubFolderEvent OnSubFolder;

    // Clears the stop flag and walks Root. An exception thrown by a callback leaves Start and
    // ends the walk; listings are closed on the way out.
    void Start();
    // The same, walking Root, already open, as the folder Root() names (which is not opened
    // again): a caller that must know what it walks opens it first.
    void StartIn(FolderHandle& Root);
    // Sets the stop flag; the walk ends after the entry in hand. A Stop before Start has no effect
    // on that walk. Safe to call from another thread than the walk's.
    void Stop() { stopped_.store(true, std::memory_order_relaxed); }

    // The folder whose listing is being reported: set during OnFileFound, null otherwise. A
    // callback moves the reported entry through it (FileSystem::MoveEntry), never by path.
    FolderHandle* CurrentFolder() const { return current_; }

    // The name test against the current Filename.
    bool NamePasses(const std::string& Name);

  private:
    void SearchFolder(const std::string& Path, FolderHandle& Folder);
    void ListingFailed(const std::string& Path, int Error);

    int32_t fileAttr_ = faAnyFile;
    std::string root_ = "/";
    std::string walkRoot_;  // Root as the walk in progress began
    std::atomic<bool> stopped_ = false;
    bool fuzzySearch_ = false;
    bool subFolders_ = true;
    bool processMessages_ = true;
    std::string filename_;
    bool ignoreCase_ = true;
    TStatusSink statusLabel_;
    TMessagePump messagePump_;
    FileSystem* files_ = &RealFileSystem();
    bool readDetails_ = true;
    FolderHandle* current_ = nullptr;

    // Filename decoded for the wildcard test, redone whenever Filename changes.
    std::string decodedFrom_;
    Text decodedPattern_;
};

}  // namespace tavrix
