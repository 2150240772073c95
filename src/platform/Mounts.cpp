#include "Mounts.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <sstream>

namespace tavrix {

namespace {

// Magic numbers that <linux/magic.h> does not hold: the NTFS drivers' own.
constexpr uint64_t kNtfsMagic = 0x5346544E;   // "NTFS", the old driver
constexpr uint64_t kNtfs3Magic = 0x7366746E;  // "ntfs", ntfs3

// What the program relies on of a kind of file system.
enum TTrait : unsigned {
    kExactNames = 1,    // names told apart byte for byte (unless a folder folds case)
    kWindowsNames = 2,  // only the names that Windows allows
    kRoundTrips = 4,    // every call a round trip to somewhere else
    kFuse = 8,          // a FUSE driver: the mount table tells which
};

struct TKind {
    uint64_t Magic;
    const char* Names;  // what the mount table calls it
    unsigned Traits;
};

// The file systems whose kind changes what a run does; any other has none of the traits.
constexpr TKind kKinds[] = {
    {TMPFS_MAGIC, "tmpfs", kExactNames},
    {EXT4_SUPER_MAGIC, "ext2, ext3, ext4", kExactNames},
    {BTRFS_SUPER_MAGIC, "btrfs", kExactNames},
    {MSDOS_SUPER_MAGIC, "msdos, vfat", kWindowsNames},
    {EXFAT_SUPER_MAGIC, "exfat", kWindowsNames},
    {kNtfs3Magic, "ntfs3", kWindowsNames},
    {kNtfsMagic, "ntfs", kWindowsNames},
    {CIFS_SUPER_MAGIC, "cifs", kWindowsNames | kRoundTrips},
    {SMB2_SUPER_MAGIC, "smb2, smb3", kWindowsNames | kRoundTrips},
    {SMB_SUPER_MAGIC, "smbfs", kWindowsNames | kRoundTrips},
    {FUSE_SUPER_MAGIC, "fuse, fuseblk (sshfs, rclone, gvfs, ...)", kFuse | kRoundTrips},
    {NFS_SUPER_MAGIC, "nfs", kRoundTrips},
    {V9FS_MAGIC, "9p", kRoundTrips},
    {CEPH_SUPER_MAGIC, "ceph", kRoundTrips},
    {AFS_FS_MAGIC, "afs", kRoundTrips},
    {CODA_SUPER_MAGIC, "coda", kRoundTrips},
};

// The traits of the file system of the folder Fd; none when it cannot be told.
unsigned TraitsOf(SysCalls& Calls, int Fd) {
    long type = 0;
    if (Calls.FileSystemType(Fd, &type) != 0) return 0;
    // statfs's f_type is a signed long: a magic with its top bit set comes back negative on
    // 32-bit systems.
    const uint64_t magic = static_cast<uint32_t>(type);
    for (const TKind& kind : kKinds)
        if (kind.Magic == magic) return kind.Traits;
    return 0;
}

// FUSE drivers of disks that follow Windows's rules: ntfs-3g and exfat-fuse mount as fuseblk,
// or as plain "fuse" when they mount an image file.
constexpr const char* kWindowsFuseTypes[] = {"fuseblk",         "fuse.fusefat", "fuse.exfat",
                                             "fuse.exfat-fuse", "fuse.ntfs-3g", "fuse.lowntfs-3g",
                                             "fuse.smbnetfs"};

}  // namespace

TMount MountOf(SysCalls& Calls, int Fd) {
    struct stat st;
    if (Calls.StatAt(Fd, "", &st, AT_EMPTY_PATH) != 0) return {};
    const std::string device =
        std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::string table;
    if (Calls.MountTable(table) != 0) return {};
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [FIELDS...] - TYPE SOURCE SUPER
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != device) continue;
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream tail(line.substr(dash + 3));
        TMount mount;
        tail >> mount.Type >> mount.Source;
        return mount;
    }
    return {};
}

bool NamesAreExact(SysCalls& Calls, int Fd) {
    if ((TraitsOf(Calls, Fd) & kExactNames) == 0) return false;
    unsigned flags = 0;
    if (Calls.FolderFlags(Fd, &flags) != 0) return false;
    return (flags & FS_CASEFOLD_FL) == 0;
}

TNameRules NameRulesOf(SysCalls& Calls, int Fd) {
    const unsigned traits = TraitsOf(Calls, Fd);
    if (traits & kWindowsNames) return TNameRules::Windows;
    if ((traits & kFuse) == 0) return TNameRules::Posix;
    const TMount mount = MountOf(Calls, Fd);
    for (const char* windows : kWindowsFuseTypes)
        if (mount.Type == windows) return TNameRules::Windows;
    struct stat source;
    if (mount.Type == "fuse" && !mount.Source.empty() && mount.Source[0] == '/' &&
        Calls.StatAt(AT_FDCWD, mount.Source.c_str(), &source, 0) == 0 &&
        (S_ISREG(source.st_mode) || S_ISBLK(source.st_mode)))
        return TNameRules::Windows;  // a disk image or a device: a FUSE driver of a disk
    return TNameRules::Posix;
}

bool RoundTripsOn(SysCalls& Calls, int Fd) {
    return (TraitsOf(Calls, Fd) & kRoundTrips) != 0;
}

bool RefusesFolderMoves(SysCalls& Calls, int Fd) {
    return (TraitsOf(Calls, Fd) & kFuse) != 0 && MountOf(Calls, Fd).Type == "fuse.fusefat";
}

void TKnownMounts::NoteFlagRefused(dev_t Device) {
    if (Device == 0) return;
    const std::lock_guard<std::mutex> lock(lock_);
    FactsOf(Device).FlagRefused = true;
    anyRefused_.store(true, std::memory_order_release);
}

}  // namespace tavrix
