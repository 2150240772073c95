/*
 * Checks how link targets, programs and command lines become desktop calls. The OpenLink and
 * ShellOpen tests hand a RecordingDesktop to the function and then read the calls back from its
 * Calls list, so what is compared is the request itself. Show turns a recorded call into one line
 * of text, which lets a table row state its whole expectation as strings. SplitCommandLine needs
 * no desktop and is compared by its returned arguments.
 */
#include <gtest/gtest.h>

#include "platform/testing/RecordingDesktop.h"
#include "shell/ShellLauncher.h"
#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

// One recorded desktop call as text: "shell open|FILE|PARAMS" or "process|COMMAND LINE".
std::string Show(const RecordingDesktop::Call& c) {
    // A process call keeps its whole command line in File, so Params is left out here. A waiting
    // start gets "|wait" added; no row expects that, so an OpenLink that began to wait would fail
    // the table.
    if (c.Kind == "process") return "process|" + c.File + (c.Wait ? "|wait" : "");
    return "shell " + c.Verb + "|" + c.File + "|" + c.Params;
}

// The strings in expected have the form Show gives. An empty list means that the desktop must not
// be called at all.
struct LinkRow {
    const char* name;
    std::string target;
    std::string browser;  // the browser command the desktop reports
    std::vector<std::string> expected;
};

// The rows expect /usr/bin/xdg-open from this command: the program is what stands between the
// first pair of quotes, and the "%1" is not filled in, since the target travels separately as the
// parameters.
const std::string kXdg = "\"/usr/bin/xdg-open\" \"%1\"";

class OpenLinkTable : public ::testing::TestWithParam<LinkRow> {};

// Compares the complete list, so an extra call, a missing one or a different order fails as well
// as a wrong text.
TEST_P(OpenLinkTable, HandsTheTargetOn) {
    RecordingDesktop desktop;
    desktop.Browser = GetParam().browser;
    // With empty parameters the blank that joins target and parameters remains, which is why the
    // expected process lines end in one: "C:\Tools\Run.EXE" becomes "C:\Tools\Run.EXE ".
    OpenLink(desktop, GetParam().target, "");
    std::vector<std::string> got;
    for (const auto& c : desktop.Calls) got.push_back(Show(c));
    EXPECT_EQ(got, GetParam().expected);
}

// The rows fix the order of the checks. ".exe" anywhere in the target, in either case, starts a
// process, even for a web address or a folder such as D:\setup.exe.d\docs. Next, "http" or "www"
// anywhere goes to the browser, whose program is passed without quotes. Everything else is split
// and quoted: D:\My Photos\2019 is cut at its blank into file "D:\My" and parameters Photos\2019,
// while a quote at either end keeps the target whole.
INSTANTIATE_TEST_SUITE_P(
    Targets, OpenLinkTable,
    ::testing::Values(
        LinkRow{"ExeBeforeHttp",
                "http://dl.example.org/setup.exe",
                kXdg,
                {"process|http://dl.example.org/setup.exe "}},
        LinkRow{"ExeAnyCase", "C:\\Tools\\Run.EXE", kXdg, {"process|C:\\Tools\\Run.EXE "}},
        LinkRow{"HttpAnyCase",
                "HTTP://Example.ORG",
                kXdg,
                {"shell open|/usr/bin/xdg-open|HTTP://Example.ORG"}},
        LinkRow{"WwwAnyCase",
                "WWW.example.org",
                kXdg,
                {"shell open|/usr/bin/xdg-open|WWW.example.org"}},
        LinkRow{"HomePageKeepsLeadingBlank",
                " http://tavrix.example.org/software/tavrix/",
                kXdg,
                {"shell open|/usr/bin/xdg-open| http://tavrix.example.org/software/tavrix/"}},
        LinkRow{"QuotedMailLinkWhole",
                "\"mailto:support@tavrix.example.org?subject=About Tavrix\"",
                kXdg,
                {"shell open|\"mailto:support@tavrix.example.org?subject=About Tavrix\"|"}},
        LinkRow{"FolderWithoutBlanksQuoted", "D:\\Photos", kXdg, {"shell open|\"D:\\Photos\"|"}},
        LinkRow{"FolderWithBlankSplit",
                "D:\\My Photos\\2019",
                kXdg,
                {"shell open|\"D:\\My\"|Photos\\2019"}},
        LinkRow{"QuotedFolderWithBlankWhole",
                "\"D:\\My Photos\"",
                kXdg,
                {"shell open|\"D:\\My Photos\"|"}},
        LinkRow{"WwwInsideFolderGoesToBrowser",
                "D:\\www.site\\docs",
                kXdg,
                {"shell open|/usr/bin/xdg-open|D:\\www.site\\docs"}},
        LinkRow{"ExeInsideFolderIsRun",
                "D:\\setup.exe.d\\docs",
                kXdg,
                {"process|D:\\setup.exe.d\\docs "}},
        LinkRow{"EndsButDoesNotBeginWithQuote", "D:\\a b\"", kXdg, {"shell open|\"D:\\a b\"|"}},
        LinkRow{"BrowserCommandWithoutQuotes",
                "http://example.org",
                "/usr/bin/firefox %1",
                {"shell open||http://example.org"}},
        LinkRow{"BrowserCommandOnlyProgramUsed",
                "http://example.org",
                "\"/opt/browser\" --new-window \"%1\"",
                {"shell open|/opt/browser|http://example.org"}},
        LinkRow{"NoBrowserCommandNothingHappens", "http://example.org", "", {}}),
    test::RowName());

// A failed start must surface as TRunError, also when the target is a web address, because the
// ".exe" check comes first.
TEST(OpenLink, ExeWebAddressFailsWithUnableToRun) {
    RecordingDesktop desktop;
    desktop.ProcessFails = true;
    try {
        OpenLink(desktop, "http://dl.example.org/setup.exe", "");
        // FAIL returns from the test after recording the failure, so it does not end up in the
        // handler below.
        FAIL() << "no error";
    } catch (const TRunError& e) {
        // The message quotes the command line as it was built, including the blank before the
        // empty parameters.
        EXPECT_STREQ(e.what(), "Unable to run http://dl.example.org/setup.exe ");
    }
}

// Covers both routes with parameters given: the process gets them in its command line, the shell
// call gets them apart. D:\doc leaves no rest after the split, so "p" arrives without a leading
// blank.
TEST(OpenLink, ParamsFollowAfterOneBlank) {
    RecordingDesktop desktop;
    OpenLink(desktop, "tool.exe", "-v x");
    OpenLink(desktop, "D:\\doc", "p");
    // Must stop the test on a mismatch, as the next lines index into Calls.
    ASSERT_EQ(desktop.Calls.size(), 2u);
    EXPECT_EQ(Show(desktop.Calls[0]), "process|tool.exe -v x");
    EXPECT_EQ(Show(desktop.Calls[1]), "shell open|\"D:\\doc\"|p");
}

// Here file is written with the quotes that ShellOpen puts around it.
struct ShellOpenRow {
    const char* name;
    std::string target;
    std::string params;
    std::string file;
    std::string expectedParams;
};

class ShellOpenSplit : public ::testing::TestWithParam<ShellOpenRow> {};

TEST_P(ShellOpenSplit, SplitsAndQuotes) {
    RecordingDesktop desktop;
    ShellOpen(desktop, GetParam().target, GetParam().params);
    ASSERT_EQ(desktop.Calls.size(), 1u);
    EXPECT_EQ(desktop.Calls[0].Verb, "open");
    EXPECT_EQ(desktop.Calls[0].File, GetParam().file);
    EXPECT_EQ(desktop.Calls[0].Params, GetParam().expectedParams);
}

// The file part ends after a lower-case ".exe" if there is one, otherwise at the first blank, so
// "my prog.EXE x" is cut after "my". The rest comes before the given parameters, with one blank
// between. The 255 limit applies to the rest alone: 300 x's shrink to 255 and " p" is added
// afterwards, 257 characters in all. A quote already in front is not doubled; the closing one is
// still added.
INSTANTIATE_TEST_SUITE_P(
    Targets, ShellOpenSplit,
    ::testing::Values(ShellOpenRow{"BlankBeforeExe", "C:\\My Tools\\run.exe -x", "",
                                   "\"C:\\My Tools\\run.exe\"", "-x"},
                      ShellOpenRow{"ExeBeforeBlank", "run.exe a b", "", "\"run.exe\"", "a b"},
                      ShellOpenRow{"ExeIsCaseSensitiveHere", "my prog.EXE x", "", "\"my\"",
                                   "prog.EXE x"},
                      ShellOpenRow{"ParamsAfterRest", "a b", "c", "\"a\"", "b c"},
                      ShellOpenRow{"TabIsNotABlank", "a\tb", "", "\"a\tb\"", ""},
                      ShellOpenRow{"RestCutAt255", "a " + std::string(300, 'x'), "p", "\"a\"",
                                   std::string(255, 'x') + " p"},
                      ShellOpenRow{"AlreadyQuotedAtFront", "\"a", "", "\"a\"", ""}),
    test::RowName());

// The program name is the first of args; an empty line yields no arguments.
struct SplitRow {
    const char* name;
    std::string line;
    std::vector<std::string> args;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitRow> {};

TEST_P(CommandLineSplit, FollowsWindowsRules) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args);
}

// In the program name backslashes are plain characters, even before a quote. In later arguments
// they count only before a quote: each pair gives one backslash, and an odd one left over makes
// the quote literal. Three backslashes and a quote thus give one backslash and a quote, whereas
// two give one backslash and the quote opens or closes a quoted part.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineSplit,
    ::testing::Values(
        SplitRow{"Plain", "prog a b", {"prog", "a", "b"}},
        SplitRow{
            "QuotedProgramWithBlank", "\"C:\\My Tools\\p.exe\" x", {"C:\\My Tools\\p.exe", "x"}},
        SplitRow{"ProgramBackslashesLiteral", "C:\\dir\\\"p\" x", {"C:\\dir\\p", "x"}},
        SplitRow{"QuotedArgument", "p \"a b\" c", {"p", "a b", "c"}},
        SplitRow{"EscapedQuote", "p a\\\"b", {"p", "a\"b"}},
        SplitRow{"EvenBackslashesThenQuote", "p \"a\\\\\" b", {"p", "a\\", "b"}},
        SplitRow{"OddBackslashesThenQuote", "p a\\\\\\\"b", {"p", "a\\\"b"}},
        SplitRow{"BackslashesWithoutQuote", "p a\\\\b", {"p", "a\\\\b"}},
        SplitRow{"EmptyArgument", "p \"\" x", {"p", "", "x"}},
        SplitRow{"DoubledQuoteInsideQuotes", "p \"a\"\"b\"", {"p", "a\"b"}},
        SplitRow{"QuotesJoinParts", "p a\"b c\"d", {"p", "ab cd"}},
        SplitRow{"TabsSeparate", "p\ta\t\tb", {"p", "a", "b"}},
        SplitRow{"LeadingAndTrailingBlanks", "  p  a  ", {"p", "a"}},
        SplitRow{"ShellCharactersAreData", "p ;$(x) -rf", {"p", ";$(x)", "-rf"}},
        SplitRow{"Empty", "", {}}),
    test::RowName());

}  // namespace
}  // namespace tavrix
