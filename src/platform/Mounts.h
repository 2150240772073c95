// What the real file system needs to know of the mount that holds a folder: whether it tells
// names apart byte for byte, whether it holds only the names that Windows allows, whether every
// call is a round trip to somewhere else, and what it has shown of itself so far (a refused
// rename flag), kept per mount.
//
// The facts come from the super block's magic number (statfs's f_type), one table of them
// (Mounts.cpp); for a FUSE mount, whose magic is that of every FUSE driver, from the mount
// table's type too.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "SysCalls.h"

namespace tavrix {

// The type of the file system that holds the open folder Fd as the mount table names it
// ("ext4", "fuse.fusefat", ...), and its source (a device, an image, "host:/path"); empty when
// it cannot be told.
struct TMount {
    std::string Type;
    std::string Source;
};
TMount MountOf(SysCalls& Calls, int Fd);

// Whether the file system of the folder Fd compares names byte for byte: tmpfs, ext2 to ext4
// and btrfs, unless the folder folds case (chattr +F). XFS (ASCII case folding, chosen when it
// was made), f2fs, FUSE and network mounts may fold or normalise names.
bool NamesAreExact(SysCalls& Calls, int Fd);

// Windows's rules for names on the file systems that follow them: FAT, exFAT, NTFS and SMB, in
// the kernel (by the super block's magic) or through FUSE (by the mount table's type).
TNameRules NameRulesOf(SysCalls& Calls, int Fd);

// Whether every look-up and move in the folder Fd is a round trip (FUSE and network mounts).
bool RoundTripsOn(SysCalls& Calls, int Fd);

// File systems that refuse every safe way to rename a folder: no renameat2 flag, and no rename
// onto an empty folder of our own (fusefat answers EPERM). The mount table is read only for a
// FUSE mount.
bool RefusesFolderMoves(SysCalls& Calls, int Fd);

// What the mounts met so far have shown, by device (few: a walk rarely crosses a mount). Any
// thread may ask.
class TKnownMounts {
  public:
    // What a mount has shown so far.
    struct TFacts {
        dev_t Device = 0;
        std::optional<TNameRules> Rules;  // its names' rules, once asked
        bool FlagRefused = false;         // it refused RENAME_NOREPLACE
        std::optional<bool> RoundTrips;   // its look-ups and moves are round trips, once asked
    };

    // Whether the mount of Device refused RENAME_NOREPLACE; without a lock while none has.
    bool FlagRefusedOn(dev_t Device) {
        if (Device == 0 || !anyRefused_.load(std::memory_order_acquire)) return false;
        const std::lock_guard<std::mutex> lock(lock_);
        return FactsOf(Device).FlagRefused;
    }
    void NoteFlagRefused(dev_t Device);

    // What Find tells of the mount of Device, asked once per mount and kept in Fact of its
    // facts; every time when the device cannot be told (0).
    template <typename T, typename FindFn>
    T Once(dev_t Device, std::optional<T> TFacts::*Fact, FindFn Find) {
        if (Device == 0) return Find();
        const std::lock_guard<std::mutex> lock(lock_);
        std::optional<T>& known = FactsOf(Device).*Fact;
        if (!known) known = Find();
        return *known;
    }

  private:
    // With lock_ held; inline, as a dry run asks once an entry (RoundTrips, in CheckListedMove).
    TFacts& FactsOf(dev_t Device) {
        for (TFacts& facts : mounts_)
            if (facts.Device == Device) return facts;
        return mounts_.emplace_back(TFacts{Device, std::nullopt, false, std::nullopt});
    }

    std::mutex lock_;
    std::vector<TFacts> mounts_;
    std::atomic<bool> anyRefused_{false};  // one of them refused RENAME_NOREPLACE
};

}  // namespace tavrix
