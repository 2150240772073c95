// The move on a real folder, with system calls failed on purpose and another process acting
// between any two of them: whatever goes wrong, no entry is replaced, nothing is lost, and the
// answer says what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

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
using Strings = std::vector<std::string>;

std::string Joined(const Strings& Log) {
    std::string out = "\ncalls:";
    for (const auto& line : Log) out += " [" + line + "]";
    return out;
}

std::error_code Errno(int Value) {
    return {Value, std::generic_category()};
}

// A file system whose "renameat2" refuses RENAME_NOREPLACE (as FUSE file systems do), with or
// without hard links.
void FlagRefused(ScriptedCalls& Calls) {
    Calls.FailAlways("renameat2", EINVAL);
}
void FlagRefusedNoLinks(ScriptedCalls& Calls) {
    Calls.FailAlways("renameat2", EINVAL);
    Calls.FailAlways("link", EPERM);
}

struct FaultRow {
    const char* name;
    Strings tree;
    std::string from;
    std::string to;
    std::function<void(ScriptedCalls&)> script;
    std::error_code expected;
    Strings expectedList;
};

class MoveFaults : public ::testing::TestWithParam<FaultRow> {};

TEST_P(MoveFaults, NothingReplacedNothingLostAndTheAnswerTellsWhatHappened) {
    const FaultRow& r = GetParam();
    TempTree tree;
    for (const auto& p : r.tree) tree.Add(p);
    ScriptedCalls calls;
    r.script(calls);
    const auto fs = MakeLinuxFileSystem(calls);
    EXPECT_EQ(fs->MoveFile(tree.Path(r.from), tree.Path(r.to)), r.expected) << Joined(calls.Log);
    EXPECT_EQ(tree.List(), r.expectedList) << Joined(calls.Log);
    // Every file holds what it was created with: none was replaced by a reservation.
    for (const auto& entry : tree.Contents()) {
        const std::string content = entry.substr(entry.find('=') + 1);
        EXPECT_TRUE(std::find(r.tree.begin(), r.tree.end(), content) != r.tree.end()) << entry;
    }
}

const auto kNoScript = [](ScriptedCalls&) {};

INSTANTIATE_TEST_SUITE_P(
    Branches, MoveFaults,
    ::testing::Values(
        FaultRow{"HardLinkThenUnlink", {"a"}, "a", "b", FlagRefused, {}, {"b"}},
        FaultRow{"FileOntoItsReservation", {"a"}, "a", "b", FlagRefusedNoLinks, {}, {"b"}},
        FaultRow{"FolderOntoItsReservation", {"d/x"}, "d", "e", FlagRefused, {}, {"e/", "e/x"}},
        FaultRow{"LinkNeverReplaces", {"a", "b"}, "a", "b", FlagRefused, Errno(EEXIST), {"a", "b"}},
        FaultRow{"ReservationNeverReplacesFile",
                 {"a", "b"},
                 "a",
                 "b",
                 FlagRefusedNoLinks,
                 Errno(EEXIST),
                 {"a", "b"}},
        FaultRow{"ReservationNeverReplacesEmptyFolder",
                 {"d1/", "d2/"},
                 "d1",
                 "d2",
                 FlagRefused,
                 Errno(EEXIST),
                 {"d1/", "d2/"}},
        FaultRow{"FailedUnlinkTakesTheNewNameBack",
                 {"a"},
                 "a",
                 "b",
                 [](ScriptedCalls& c) {
                     FlagRefused(c);
                     c.Fail("unlink", {EIO});
                 },
                 Errno(EIO),
                 {"a"}},
        FaultRow{"NeitherNameRemovableIsSaid",
                 {"a"},
                 "a",
                 "b",
                 [](ScriptedCalls& c) {
                     FlagRefused(c);
                     c.Fail("unlink", {EIO, EIO});
                 },
                 TMoveFault::BothNames,
                 {"a", "b"}},
        FaultRow{"LinkFailsWithNoSpace",
                 {"a"},
                 "a",
                 "b",
                 [](ScriptedCalls& c) {
                     FlagRefused(c);
                     c.Fail("link", {ENOSPC});
                 },
                 Errno(ENOSPC),
                 {"a"}},
        FaultRow{"FileReservationFails",
                 {"a"},
                 "a",
                 "b",
                 [](ScriptedCalls& c) {
                     FlagRefusedNoLinks(c);
                     c.Fail("open", {ENOSPC});
                 },
                 Errno(ENOSPC),
                 {"a"}},
        FaultRow{"FolderReservationFails",
                 {"d/"},
                 "d",
                 "e",
                 [](ScriptedCalls& c) {
                     FlagRefused(c);
                     c.Fail("mkdir", {EIO});
                 },
                 Errno(EIO),
                 {"d/"}},
        FaultRow{"RenameOntoReservationFailsAndItIsRemoved",
                 {"a"},
                 "a",
                 "b",
                 [](ScriptedCalls& c) {
                     FlagRefusedNoLinks(c);
                     c.Fail("rename", {EIO});
                 },
                 Errno(EIO),
                 {"a"}},
        FaultRow{"FileSystemThatWillNotReplaceItsReservation",
                 {"d/"},
                 "d",
                 "e",
                 [](ScriptedCalls& c) {
                     FlagRefused(c);
                     c.Fail("rename", {ENOTEMPTY});
                 },
                 TMoveFault::NoSafeRename,
                 {"d/"}},
        FaultRow{"CrossDeviceIsAnErrorNotAFallback",
                 {"a"},
                 "a",
                 "b",
                 [](ScriptedCalls& c) { c.Fail("renameat2", {EXDEV}); },
                 Errno(EXDEV),
                 {"a"}},
        FaultRow{"PermissionIsAnErrorNotAFallback",
                 {"a"},
                 "a",
                 "b",
                 [](ScriptedCalls& c) { c.Fail("renameat2", {EPERM}); },
                 Errno(EPERM),
                 {"a"}},
        FaultRow{"IoErrorIsAnError",
                 {"a"},
                 "a",
                 "b",
                 [](ScriptedCalls& c) { c.Fail("renameat2", {EIO}); },
                 Errno(EIO),
                 {"a"}},
        // Two entries whose names differ only in case, on a file system that tells them apart:
        // the two-step way is tried, finds the name taken, and puts the entry back.
        FaultRow{"OtherSpellingThatIsAnotherEntry",
                 {"photo.jpeg", "photo.JPEG"},
                 "photo.jpeg",
                 "photo.JPEG",
                 kNoScript,
                 Errno(EEXIST),
                 {"photo.JPEG", "photo.jpeg"}},
        // A case-insensitive file system: the other spelling is the entry itself.
        FaultRow{"TwoStepRenameFailsAndGoesBack",
                 {"photo.jpeg"},
                 "photo.jpeg",
                 "photo.JPEG",
                 [](ScriptedCalls& c) {
                     c.StatAs["photo.JPEG"] = "photo.jpeg";
                     c.Fail("renameat2", {EEXIST, 0, EIO});
                 },
                 Errno(EIO),
                 {"photo.jpeg"}}),
    test::RowName());

TEST(MoveFault, TwoStepRenameThatCannotGoBackSaysWhereTheEntryIs) {
    TempTree tree{"photo.jpeg"};
    ScriptedCalls calls;
    // A case-insensitive file system: the direct rename finds the name taken by the entry
    // itself, the first step succeeds, the second fails, and the way back fails too.
    calls.StatAs["photo.JPEG"] = "photo.jpeg";
    calls.Fail("renameat2", {EEXIST, 0, EIO, EIO});
    const auto fs = MakeLinuxFileSystem(calls);
    EXPECT_EQ(fs->MoveFile(tree.Path("photo.jpeg"), tree.Path("photo.JPEG")),
              std::error_code(TMoveFault::TemporaryName));
    const Strings list = tree.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].rfind(kTemporaryPrefix, 0), 0u) << list[0];
    EXPECT_EQ(tree.Read(list[0]), "photo.jpeg");
    EXPECT_NE(std::error_code(TMoveFault::TemporaryName).message().find(kTemporaryPrefix),
              std::string::npos);
}

// Another process creates the target just before the n-th system call of a move. Whenever it
// got the name, its file is intact and the move failed leaving the entry where it was; when it
// did not, the move went through. Never both names, never a leftover.
struct RacerRow {
    const char* name;
    bool folder;
    void (*script)(ScriptedCalls&);
};

class MoveRacer : public ::testing::TestWithParam<RacerRow> {};

TEST_P(MoveRacer, TargetCreatedBetweenAnyTwoStepsIsNeverReplaced) {
    const RacerRow& r = GetParam();
    for (int step = 0;; ++step) {
        SCOPED_TRACE("racer before call " + std::to_string(step));
        TempTree tree;
        tree.Add(r.folder ? "src/inside" : "src");
        ScriptedCalls calls;
        r.script(calls);
        int calls_seen = 0;
        bool raced = false;
        const std::string target = tree.Path("dst");
        calls.Before = [&](const std::string&, const std::string&) {
            if (calls_seen++ != step) return;
            const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0) return;  // the name was taken already: the racer lost
            raced = true;
            EXPECT_EQ(write(fd, "racer", 5), 5);
            close(fd);
        };
        const auto fs = MakeLinuxFileSystem(calls);
        const std::error_code err = fs->MoveFile(tree.Path("src"), target);
        if (calls_seen <= step) break;  // the move made fewer calls: every gap was tried
        if (raced) {
            EXPECT_EQ(err, std::errc::file_exists) << Joined(calls.Log);
            EXPECT_EQ(tree.Read("dst"), "racer");
            EXPECT_EQ(tree.List(),
                      r.folder ? (Strings{"dst", "src/", "src/inside"}) : (Strings{"dst", "src"}))
                << Joined(calls.Log);
        } else {
            EXPECT_FALSE(err) << err.message() << Joined(calls.Log);
            EXPECT_EQ(tree.List(), r.folder ? (Strings{"dst/", "dst/inside"}) : (Strings{"dst"}))
                << Joined(calls.Log);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, MoveRacer,
                         ::testing::Values(RacerRow{"NoReplaceFlag", false, [](ScriptedCalls&) {}},
                                           RacerRow{"HardLink", false, FlagRefused},
                                           RacerRow{"FileReservation", false, FlagRefusedNoLinks},
                                           RacerRow{"FolderReservation", true, FlagRefused}),
                         test::RowName());

// A file system that refused RENAME_NOREPLACE once is not asked again: its later moves, in any
// folder of the same mount, go straight to the fallback (a round trip less on a network); another
// mount is still asked.
TEST(MoveFault, AFlagRefusedOnceIsNotAskedAgainOnThatMount) {
    TempTree tree{"one/a", "one/b", "two/c"};
    ScriptedCalls calls;
    FlagRefused(calls);
    const auto fs = MakeLinuxFileSystem(calls);
    const auto asked = [&] {
        return std::count_if(calls.Log.begin(), calls.Log.end(),
                             [](const std::string& l) { return l.rfind("renameat2 ", 0) == 0; });
    };
    EXPECT_EQ(fs->MoveFile(tree.Path("one/a"), tree.Path("one/x")), std::error_code());
    EXPECT_EQ(asked(), 1);
    calls.Log.clear();
    EXPECT_EQ(fs->MoveFile(tree.Path("one/b"), tree.Path("one/y")), std::error_code());
    // A file's move is then a link and an unlink: two round trips on a network, nothing asked
    // about the entry first ("stat " alone is the folder's own, once per folder).
    const auto moveCalls = [&] {
        Strings out;
        for (const std::string& l : calls.Log)
            if ((l.rfind("stat ", 0) == 0 && l != "stat ") || l.rfind("link ", 0) == 0 ||
                l.rfind("unlink ", 0) == 0 || l.rfind("rename", 0) == 0)
                out.push_back(l);
        return out;
    };
    EXPECT_EQ(moveCalls(), (Strings{"link b", "unlink b"})) << Joined(calls.Log);
    calls.Log.clear();
    EXPECT_EQ(fs->MoveFile(tree.Path("two/c"), tree.Path("two/z")), std::error_code());
    EXPECT_EQ(asked(), 0) << Joined(calls.Log);
    EXPECT_EQ(tree.List(), (Strings{"one/", "one/x", "one/y", "two/", "two/z"}));
    // Another mount (the shared-memory tmpfs, when it is one) is asked on its own.
    struct stat here, shm;
    if (stat(tree.Root().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second mount at /dev/shm to compare with";
    char folder[] = "/dev/shm/tavrix-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string from = std::string(folder) + "/f", to = std::string(folder) + "/g";
    std::fclose(std::fopen(from.c_str(), "w"));
    EXPECT_EQ(fs->MoveFile(from, to), std::error_code());
    EXPECT_EQ(asked(), 1) << Joined(calls.Log);
    std::remove(to.c_str());
    rmdir(folder);
}

}  // namespace
}  // namespace tavrix
