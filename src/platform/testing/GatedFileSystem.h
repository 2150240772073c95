// A file system that passes every call on to another one, but lets moves through only when a
// test says so: a run on a worker thread can be held at an exact entry while the test acts on the
// window (ticks "Stop", closes it) and then let go.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/FileSystem.h"

namespace tavrix {

class GatedFileSystem final : public FileSystem {
  public:
    explicit GatedFileSystem(FileSystem& Inner = RealFileSystem()) : inner_(Inner) {}

    // N more moves (MoveEntry) may go; the gate starts shut.
    void Let(int N);
    // Every move goes from now on, until Shut.
    void Open();
    void Shut();
    // Waits until a move is held at the gate, Made moves having gone through. False after
    // TimeoutMs without that.
    bool WaitHeld(int Made, int TimeoutMs = 10000);
    int Made();
    // Each CheckMoveEntry (a dry run's, a preview's) takes this long: a preview surely in flight.
    int CheckDelayMs = 0;

    std::unique_ptr<FolderHandle> OpenFolder(const std::string& Path,
                                             std::error_code& Error) override;
    std::unique_ptr<FolderHandle> OpenSubFolder(FolderHandle& Parent, const std::string& Name,
                                                std::error_code& Error) override;
    std::unique_ptr<DirectoryListing> List(FolderHandle& Folder, const std::string& Prefix,
                                           int32_t Attr, bool Details, TSearchRec& F,
                                           std::error_code& Error) override;
    std::error_code MoveEntry(FolderHandle& Folder, const std::string& From, const std::string& To,
                              TMoveNotes* Notes) override;
    std::error_code CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                   const std::string& To) override;
    std::error_code MoveEntryInto(FolderHandle& Folder, const std::string& From, FolderHandle& Into,
                                  const std::string& To, TMoveNotes* Notes) override {
        Pass();
        return inner_.MoveEntryInto(Folder, From, Into, To, Notes);
    }
    std::error_code MakeFolder(FolderHandle& Parent, const std::string& Name) override {
        return inner_.MakeFolder(Parent, Name);
    }
    std::error_code RemoveEmptyFolder(FolderHandle& Parent, const std::string& Name) override {
        return inner_.RemoveEmptyFolder(Parent, Name);
    }
    std::error_code RemoveSecondNameIn(FolderHandle& Folder, const std::string& Name,
                                       FolderHandle& OtherFolder,
                                       const std::string& Other) override {
        return inner_.RemoveSecondNameIn(Folder, Name, OtherFolder, Other);
    }
    std::unique_ptr<FolderHandle> OpenFolderExactly(const std::string& Path,
                                                    std::error_code& Error) override;
    std::error_code Identify(FolderHandle& Folder, TFolderId& Id, std::string* Path) override;
    std::error_code LookUp(FolderHandle& Folder, const std::string& Name, bool Exact,
                           TEntryInfo& Info) override;
    std::error_code RemovePlaceholder(FolderHandle& Folder, const std::string& Name) override;
    std::error_code RemoveSecondName(FolderHandle& Folder, const std::string& Name,
                                     const std::string& Other) override;
    std::error_code StatEntry(const std::string& Path, TSearchRec& F) override;
    std::error_code CaptureTime(FolderHandle& Folder, const std::string& Name,
                                std::tm& Out) override;
    std::error_code ContentValue(FolderHandle& Folder, const std::string& Name,
                                 const std::string& Key, std::string& Out,
                                 std::stop_token Stop) override {
        return inner_.ContentValue(Folder, Name, Key, Out, Stop);
    }
    TNameRules NameRules(FolderHandle& Folder) override { return inner_.NameRules(Folder); }
    bool RoundTrips(FolderHandle& Folder) override { return inner_.RoundTrips(Folder); }

  private:
    void Pass();

    FileSystem& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int allowed_ = 0;
    bool open_ = false;
    bool held_ = false;
    int made_ = 0;
};

}  // namespace tavrix
