// What the real file system makes of the mount that holds a folder, told by the super block's
// magic number (and for FUSE the mount table's type): the names it can hold, whether its calls
// are round trips, whether it can rename a folder safely. The folder is a real one; only the
// answers of statfs and of the mount table are scripted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/SysCalls.h"
#include "support/Rows.h"
#include "support/ScriptedCalls.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;
using test::ScriptedCalls;
using test::TempTree;

struct MountRow {
    const char* name;
    long magic;
    const char* mountType;  // the mount table's type for the folder's device; null: the real table
    TNameRules rules;
    bool roundTrips;
    bool foldersMove;  // a folder's rename can be made safely
    // The mount's source: "@image" a regular file, "@device" a block device, "@folder" a
    // folder, all of the test's own; anything else as it stands.
    const char* source = "host:/share";
};

class Mounts : public ::testing::TestWithParam<MountRow> {};

TEST_P(Mounts, TellTheNamesTheRoundTripsAndTheFolderMoves) {
    const MountRow& r = GetParam();
    TempTree tree{"dir/"};
    ScriptedCalls calls;
    calls.FileSystemTypeIs = r.magic;
    std::string source = r.source;
    if (source == "@image") {
        tree.Write("disk.img", "an image");
        source = tree.Path("disk.img");
    } else if (source == "@device") {
        source = tree.Path("loop");
        if (mknod(source.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0)
            GTEST_SKIP() << "SKIPPED: cannot make a block device here (needs root)";
    } else if (source == "@folder") {
        source = tree.Path("dir");
    }
    if (r.mountType != nullptr) {
        struct stat st;
        ASSERT_EQ(stat(tree.Folder().c_str(), &st), 0);
        calls.MountTableIs = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n36 20 " +
                             std::to_string(major(st.st_dev)) + ":" +
                             std::to_string(minor(st.st_dev)) + " / /media/x rw,nosuid - " +
                             r.mountType + " " + source + " rw\n";
    }
    const auto fs = MakeLinuxFileSystem(calls);
    std::error_code error;
    const auto folder = fs->OpenFolder(tree.Folder(), error);
    ASSERT_TRUE(folder) << error.message();
    EXPECT_EQ(fs->NameRules(*folder), r.rules);
    EXPECT_EQ(fs->RoundTrips(*folder), r.roundTrips);
    EXPECT_EQ(fs->CheckMoveEntry(*folder, "dir", "renamed"),
              r.foldersMove ? std::error_code() : make_error_code(TMoveFault::NoSafeRename));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Mounts,
    ::testing::Values(
        MountRow{"Tmpfs", 0x01021994, nullptr, TNameRules::Posix, false, true},
        MountRow{"Ext4", 0xEF53, nullptr, TNameRules::Posix, false, true},
        MountRow{"Xfs", 0x58465342, nullptr, TNameRules::Posix, false, true},
        MountRow{"Vfat", 0x4d44, nullptr, TNameRules::Windows, false, true},
        MountRow{"Exfat", 0x2011BAB0, nullptr, TNameRules::Windows, false, true},
        MountRow{"Ntfs3", 0x7366746e, nullptr, TNameRules::Windows, false, true},
        MountRow{"Ntfs", 0x5346544e, nullptr, TNameRules::Windows, false, true},
        MountRow{"Cifs", static_cast<long>(0xFF534D42), nullptr, TNameRules::Windows, true, true},
        MountRow{"Smb2", static_cast<long>(0xFE534D42), nullptr, TNameRules::Windows, true, true},
        MountRow{"Smbfs", 0x517B, nullptr, TNameRules::Windows, true, true},
        MountRow{"Nfs", 0x6969, nullptr, TNameRules::Posix, true, true},
        MountRow{"NinePee", 0x01021997, nullptr, TNameRules::Posix, true, true},
        MountRow{"Ceph", 0x00C36400, nullptr, TNameRules::Posix, true, true},
        MountRow{"Afs", 0x6B414653, nullptr, TNameRules::Posix, true, true},
        MountRow{"Coda", 0x73757245, nullptr, TNameRules::Posix, true, true},
        MountRow{"FuseSshfs", 0x65735546, "fuse.sshfs", TNameRules::Posix, true, true},
        MountRow{"FuseNtfs3g", 0x65735546, "fuseblk", TNameRules::Windows, true, true},
        MountRow{"FuseExfat", 0x65735546, "fuse.exfat-fuse", TNameRules::Windows, true, true},
        MountRow{"FuseFat", 0x65735546, "fuse.fusefat", TNameRules::Windows, true, false},
        // A driver that mounts as plain "fuse": a disk's when its source is an image or a
        // device, else (a folder, a remote) not.
        MountRow{"FuseOfAnImage", 0x65735546, "fuse", TNameRules::Windows, true, true, "@image"},
        MountRow{"FuseOfADevice", 0x65735546, "fuse", TNameRules::Windows, true, true, "@device"},
        MountRow{"FuseOfAFolder", 0x65735546, "fuse", TNameRules::Posix, true, true, "@folder"},
        MountRow{"FuseOfARemote", 0x65735546, "fuse", TNameRules::Posix, true, true},
        // A driver of its own name with a file for its source (a tar file) is no disk's.
        MountRow{"FuseArchivemount", 0x65735546, "fuse.archivemount", TNameRules::Posix, true, true,
                 "@image"},
        // Not FUSE: the mount table's word is not asked.
        MountRow{"Ext4TableSaysFusefat", 0xEF53, "fuse.fusefat", TNameRules::Posix, false, true}),
    test::RowName());

// The mount's facts are asked once per mount, not once per folder: the mount table is read once
// for two folders of one FUSE mount.
TEST(Mounts, TheRulesOfAMountAreAskedOnce) {
    TempTree tree{"one/", "two/"};
    ScriptedCalls calls;
    calls.FileSystemTypeIs = 0x65735546;
    const auto fs = MakeLinuxFileSystem(calls);
    std::error_code error;
    const auto one = fs->OpenFolder(tree.Path("one"), error);
    const auto two = fs->OpenFolder(tree.Path("two"), error);
    ASSERT_TRUE(one && two);
    fs->NameRules(*one);
    fs->NameRules(*two);
    EXPECT_EQ(std::count(calls.Log.begin(), calls.Log.end(), "mounts "), 1);
}

}  // namespace
}  // namespace tavrix
