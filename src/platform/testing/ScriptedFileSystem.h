// A file system for tests (linked into tests only): folders and their entries are scripted in
// memory, failures can be planted, and every listing and move is recorded. Moves rename the
// scripted entry, never replacing one that exists, like the real layer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tavrix {

class ScriptedListing;

class ScriptedFileSystem final : public FileSystem {
  public:
    struct Folder {
        std::vector<TSearchRec> Entries;  // in listing order
        int OpenError = 0;                // non-zero: opening the folder fails with it
        int FailAfter = -1;               // >= 0: FindNext fails with EIO after this many entries
    };

    // Folder paths end in "/".
    Folder& AddFolder(const std::string& Path);
    void AddEntry(const std::string& FolderPath, const std::string& Name, int32_t Attr);

    std::unique_ptr<FolderHandle> OpenFolder(const std::string& Path,
                                             std::error_code& Error) override;
    std::unique_ptr<FolderHandle> OpenSubFolder(FolderHandle& Parent, const std::string& Name,
                                                std::error_code& Error) override;
    std::unique_ptr<DirectoryListing> List(FolderHandle& Folder, const std::string& Prefix,
                                           int32_t Attr, bool Details, TSearchRec& F,
                                           std::error_code& Error) override;
    using FileSystem::MoveEntry;
    std::error_code MoveEntry(FolderHandle& Folder, const std::string& From, const std::string& To,
                              TMoveNotes* Notes) override;
    std::error_code CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                   const std::string& To) override;
    std::error_code StatEntry(const std::string& Path, TSearchRec& F) override;
    // A folder's identity is its path's (device 1); its path is the scripted one without "/".
    std::unique_ptr<FolderHandle> OpenFolderExactly(const std::string& Path,
                                                    std::error_code& Error) override;
    std::error_code Identify(FolderHandle& Folder, TFolderId& Id, std::string* Path) override;
    std::error_code LookUp(FolderHandle& Folder, const std::string& Name, bool Exact,
                           TEntryInfo& Info) override;
    // Scripted entries are never placeholders.
    std::error_code RemovePlaceholder(FolderHandle& Folder, const std::string& Name) override;
    // Scripted entries have one name each.
    std::error_code RemoveSecondName(FolderHandle& Folder, const std::string& Name,
                                     const std::string& Other) override;
    TNameRules NameRules(FolderHandle&) override { return Rules; }
    // From CaptureTimes (by path); ENODATA for an entry that is not there.
    std::error_code CaptureTime(FolderHandle& Folder, const std::string& Name,
                                std::tm& Out) override;
    // From ContentValues (by path, then key); ENODATA for what is not there.
    std::error_code ContentValue(FolderHandle& Folder, const std::string& Name,
                                 const std::string& Key, std::string& Out,
                                 std::stop_token Stop) override;

    // What happened, in order.
    std::vector<std::string> Opened;                         // folder paths opened
    std::vector<std::pair<std::string, std::string>> Moves;  // successful moves
    int OpenListings = 0;                                    // listings not yet closed
    int MostOpenListings = 0;
    int MoveError = 0;  // non-zero: every move fails with it
    // True: an entry moved inside a folder that is being listed shows up again, under its new
    // name, at the end of that listing, as some real file systems' listings do.
    bool ListsMovedEntriesAgain = false;

    std::map<std::string, Folder> Folders;
    std::map<std::string, std::tm> CaptureTimes;                              // by the entry's path
    std::map<std::string, std::map<std::string, std::string>> ContentValues;  // path, key
    std::vector<std::string> ContentReads;  // "path key", each ContentValue asked for
    TNameRules Rules = TNameRules::Posix;   // of every folder

  private:
    friend class ScriptedListing;
    const TSearchRec* Find(const std::string& Path) const;
    std::unique_ptr<FolderHandle> Open(const std::string& Path, std::error_code& Error);
    int MovePath(const std::string& From, const std::string& To);
    int CheckPath(const std::string& From, const std::string& To);
    std::vector<ScriptedListing*> open_;  // listings not yet closed
};

}  // namespace tavrix
