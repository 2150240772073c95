// The real desktop layer, with a recording "xdg-open" put first on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Desktop.h"
#include "shell/ShellLauncher.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::TempTree;
using Strings = std::vector<std::string>;

// Waits (up to 10 s) until the condition holds; a started program runs on its own.
template <typename Condition>
bool Eventually(Condition condition) {
    // The steady clock does not jump when the system time is set, so the limit holds. The
    // condition is tested before the clock, hence at least once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class RealDesktopTest : public ::testing::Test {
  protected:
    // The script writes to "args.tmp" and renames it at the end, so "args" appears only when it is
    // complete. A test may read it as soon as it exists.
    void SetUp() override {
        // A program that writes each of its arguments on a line of its own into "args".
        tree_.Write("bin/record",
                    "#!/bin/sh\nout=\"$RECORD_DIR/args.tmp\"\n: > \"$out\"\n"
                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                    "mv \"$out\" \"$RECORD_DIR/args\"\n");
        chmod(tree_.Path("bin/record").c_str(), 0755);
        ASSERT_EQ(symlink(tree_.Path("bin/record").c_str(), tree_.Path("bin/xdg-open").c_str()), 0);
        // Copied into a string before setenv, which may make the pointer from getenv invalid.
        oldPath_ = std::getenv("PATH");
        // The old value stays behind the new folder because the script itself needs mv from it.
        setenv("PATH", (tree_.Path("bin") + ":" + oldPath_).c_str(), 1);
        // The started program inherits the environment; this is how the script learns where to
        // write.
        setenv("RECORD_DIR", tree_.Root().c_str(), 1);
    }
    // The environment belongs to the whole process, so later tests would otherwise look for
    // programs in this test's folder.
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("RECORD_DIR");
    }
    // Gives one string per argument, and an empty argument is kept as an empty line. The wait is
    // checked with EXPECT because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    Strings RecordedArgs() {
        EXPECT_TRUE(Eventually([&] { return tree_.Exists("args"); })) << "the program never ran";
        Strings lines;
        std::istringstream in(tree_.Read("args"));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    TempTree tree_;
    std::string oldPath_;
};

TEST_F(RealDesktopTest, FolderWithBlanksAndShellCharactersArrivesAsOneArgument) {
    const std::string folder = tree_.Root() + "my folder; $(touch pwned) `touch pwned2` -x";
    RealDesktop().ShellExecute("open", "\"" + folder + "\"", "");
    EXPECT_EQ(RecordedArgs(), Strings{folder});
    EXPECT_FALSE(tree_.Exists("pwned"));
    EXPECT_FALSE(tree_.Exists("pwned2"));
}

TEST_F(RealDesktopTest, BrowserCommandNamesXdgOpenOnPath) {
    EXPECT_EQ(RealDesktop().BrowserCommand(), "\"" + tree_.Path("bin/xdg-open") + "\" \"%1\"");
}

TEST_F(RealDesktopTest, OpenLinkOnWebAddressStartsTheBrowserWithTheAddress) {
    // The blank before the address is there on purpose: the browser must get the address without
    // it.
    OpenLink(" http://tavrix.example.org/software/tavrix/", "");
    EXPECT_EQ(RecordedArgs(), Strings{"http://tavrix.example.org/software/tavrix/"});
}

TEST_F(RealDesktopTest, NoXdgOpenNoBrowser) {
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(RealDesktop().BrowserCommand(), "");
}

TEST_F(RealDesktopTest, ProgramReceivesWindowsStyleArgumentsAndWaitWaits) {
    // The line is split by quotes and backslashes, not by a shell: c\"d becomes c"d, the empty
    // quotes become an empty argument, and ;$(x) arrives as it stands.
    RunProgram("\"" + tree_.Path("bin/record") + "\" \"a b\" c\\\"d \"\" ;$(x)", true);
    // With Wait the program has ended, so its output is already there.
    ASSERT_TRUE(tree_.Exists("args"));
    EXPECT_EQ(RecordedArgs(), (Strings{"a b", "c\"d", "", ";$(x)"}));
}

TEST_F(RealDesktopTest, ShellExecuteWithParamsStartsTheFileAsProgram) {
    // With parameters given, the file itself is started and gets them split up; without them, as
    // in the folder test, it is handed to xdg-open.
    RealDesktop().ShellExecute("open", "\"" + tree_.Path("bin/record") + "\"", "\"x y\" z");
    EXPECT_EQ(RecordedArgs(), (Strings{"x y", "z"}));
}

TEST_F(RealDesktopTest, MissingProgramRaisesUnableToRun) {
    const std::string line = "no-such-program-tavrix --flag";
    try {
        RunProgram(line, false);
        FAIL() << "no error";
    } catch (const TRunError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to run " + line);
    }
}

TEST_F(RealDesktopTest, StartedProgramGetsNoOtherDescriptorsAndIsReaped) {
    const int fd = open("/dev/null", O_RDONLY);  // inheritable on purpose
    // Descriptors 0 to 2 are the standard streams, so only a number from 3 on is one the child
    // should not have.
    ASSERT_GE(fd, 3);
    const std::string script = "if [ -e /proc/self/fd/" + std::to_string(fd) +
                               " ]; then echo leaked; else echo clean; fi > \"$RECORD_DIR/fd\"";
    const pid_t pid = RealDesktop().CreateProcess("/bin/sh -c \"" + script + "\"", false);
    close(fd);
    ASSERT_GT(pid, 0);
    // The shell creates "fd" before echo writes into it, so the wait is for a whole line and not
    // merely for the file.
    ASSERT_TRUE(Eventually(
        [&] { return tree_.Read("fd") == "clean\n" || tree_.Read("fd") == "leaked\n"; }));
    EXPECT_EQ(tree_.Read("fd"), "clean\n");
    // Nobody waits for a detached program, yet it must not stay behind as a zombie.
    const std::string proc = "/proc/" + std::to_string(pid);
    // A zombie keeps its entry under /proc until its parent has waited for it, so the entry going
    // away shows that the process was reaped.
    EXPECT_TRUE(Eventually([&] { return access(proc.c_str(), F_OK) != 0; }))
        << "process " << pid << " was not reaped";
}

}  // namespace
}  // namespace tavrix
