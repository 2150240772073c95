// The real file system's open folder (FolderHandle), what it learns of itself once and keeps
// (whether it can take new names, its device, its names as listed), and its listing
// (DirectoryListing) over an EntryStream.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include "EntryStream.h"
#include "FileSystem.h"
#include "ListedNames.h"
#include "SysCalls.h"

namespace tavrix {

class LinuxFolder final : public FolderHandle {
  public:
    LinuxFolder(SysCalls& calls, int fd) : calls_(calls), fd_(fd) {}
    ~LinuxFolder() override { calls_.Close(fd_); }
    int Fd() const { return fd_; }
    SysCalls& Calls() const { return calls_; }

    // Whether the folder can take new names (write and search permission): asked once per
    // folder, as a dry run asks it for every entry of the folder alike.
    std::error_code Writable() {
        if (!writableAsked_) {
            writable_ = ErrnoCode(-calls_.AccessAt(fd_, ".", W_OK | X_OK));
            writableAsked_ = true;
        }
        return writable_;
    }

    // The device of the file system that holds the folder (0 when it cannot be told): asked
    // once per folder.
    dev_t Device() {
        if (!deviceAsked_) {
            struct stat st;
            device_ = calls_.StatAt(fd_, "", &st, AT_EMPTY_PATH) == 0 ? st.st_dev : 0;
            deviceAsked_ = true;
        }
        return device_;
    }

    // Where the folder's listings count the entries they read: shared, as a listing may
    // outlive its folder's handle.
    std::shared_ptr<uint64_t> ListedCount() const { return listed_; }

    // Whether Name is surely not in the folder, for a check that would look it up: the folder
    // tells names apart byte for byte and its listing, read once, did not show it. That listing
    // is read when looking every name up would cost more: after a few look-ups, and only while
    // they come at least one for every four entries listed (a pattern that picks out a few
    // names of a large folder is cheaper looked up).
    // NameHash: TListedNames::Hash of the name.
    bool SurelyAbsent(uint32_t NameHash) {
        if (names_ == TNames::NotRead) {
            if (++lookUps_ < kLookUpsFirst || lookUps_ * 4 < *listed_) return false;
            names_ = ReadNames() ? TNames::Read : TNames::Unusable;
        }
        return names_ == TNames::Read && !listedNames_.Contains(NameHash);
    }
    // Starts fetching the memory that SurelyAbsent(NameHash) will read.
    void PrefetchAbsent(uint32_t NameHash) const { listedNames_.Prefetch(NameHash); }

  private:
    static constexpr uint64_t kLookUpsFirst = 32;

    // Reads the folder's names (beside the walk's own listing); false when they cannot all be
    // read or need not be exact.
    bool ReadNames();

    enum class TNames { NotRead, Read, Unusable };

    SysCalls& calls_;
    int fd_;
    bool writableAsked_ = false;
    std::error_code writable_;
    bool deviceAsked_ = false;
    dev_t device_ = 0;
    std::shared_ptr<uint64_t> listed_ = std::make_shared<uint64_t>(0);
    uint64_t lookUps_ = 0;
    TNames names_ = TNames::NotRead;
    TListedNames listedNames_;
};

inline LinuxFolder& LinuxFolderOf(FolderHandle& Folder) {
    return static_cast<LinuxFolder&>(Folder);
}
inline int FdOf(FolderHandle& Folder) {
    return LinuxFolderOf(Folder).Fd();
}

// A listing of one folder: every entry whose name begins with a prefix and passes a mask.
class LinuxListing final : public DirectoryListing {
  public:
    // Stream: null for a folder that could not be listed (the listing is then at its end).
    LinuxListing(SysCalls& calls, const LinuxFolder& folder, std::unique_ptr<EntryStream> stream,
                 std::string prefix, int32_t mask, bool details)
        : calls_(calls),
          listed_(folder.ListedCount()),
          stream_(std::move(stream)),
          prefix_(std::move(prefix)),
          mask_(mask),
          details_(details) {}

    std::error_code FindNext(TSearchRec& F) override;

  private:
    // Builds the record; false when the entry is to be left out (mask, or gone meanwhile).
    bool Fill(const dirent& e, std::string_view name, TSearchRec& F) const;

    SysCalls& calls_;
    std::shared_ptr<uint64_t> listed_;  // the folder's count of listed entries
    std::unique_ptr<EntryStream> stream_;
    std::string prefix_;
    int32_t mask_;
    bool details_;
};

}  // namespace tavrix
