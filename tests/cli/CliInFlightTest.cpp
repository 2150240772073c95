// Folders side by side on a local disk (the default with subfolders on a machine of three or more
// processors) against one folder at a time (TAVRIX_IN_FLIGHT=1), seen from outside: the same
// output line for line, the same exit code, the same journal folder by folder (every line of
// each folder in its order), and an undo that gives back the same tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::Cli;
using test::Lines;
using test::ProcessResult;
using test::TempTree;
using Strings = std::vector<std::string>;

struct InFlightRow {
    const char* name;
    Strings args;  // before FOLDER OLD NEW
    const char* oldPattern;
    const char* newPattern;
};

std::ostream& operator<<(std::ostream& Out, const InFlightRow& Row) {
    return Out << Row.name;
}

// A library of many folders, some nested, with names that need escapes in the journal, names
// whose new name is taken, and names left as they are.
void MakeLibrary(TempTree& Tree) {
    for (int d = 0; d < 24; ++d) {
        const std::string folder = "album" + std::to_string(d) + (d % 5 == 0 ? " é" : "") + "/";
        for (int f = 0; f < 30; ++f) Tree.Write(folder + "t" + std::to_string(f) + ".txt", "x");
        Tree.Write(folder + "t3.ini", "taken");  // t3.txt cannot take its new name
        Tree.Write(folder + "keep.ini", "");
        if (d % 3 == 0) Tree.Write(folder + "tab\there.txt", "");
        if (d % 4 == 0)
            for (int f = 0; f < 12; ++f)
                Tree.Write(folder + "inner/deeper/n" + std::to_string(f) + ".txt", "");
    }
    Tree.Write("top.txt", "");
}

// The journal of the one run in State, folder by folder: each folder's lines ("D" lines left
// out) in their order, and the lines of no folder (the header but for what differs between
// runs and trees: its id, start, process and the folder's path and identity).
std::map<std::string, Strings> ByFolder(const std::string& State) {
    std::map<std::string, Strings> folders;
    std::string journal;
    for (const auto& e : std::filesystem::directory_iterator(State + "/tavrix/runs"))
        if (e.path().extension() == ".journal") {
            EXPECT_TRUE(journal.empty()) << "one run, one journal";
            journal = e.path();
        }
    std::string text;
    {
        FILE* file = std::fopen(journal.c_str(), "r");
        EXPECT_NE(file, nullptr) << journal;
        if (file == nullptr) return folders;
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    bool header = true;
    std::string directory = "(header)";
    for (const std::string& line : Lines(text)) {
        if (header) {
            if (line.empty()) {
                header = false;
                directory = "(none)";
            } else if (!line.starts_with("id ") && !line.starts_with("started ") &&
                       !line.starts_with("process ") && !line.starts_with("folder ") &&
                       !line.starts_with("device ") && !line.starts_with("inode ")) {
                folders[directory].push_back(line);
            }
        } else if (line.starts_with("D ")) {
            directory = line.substr(2);
        } else {
            folders[directory].push_back(line);
        }
    }
    return folders;
}

class CliInFlight : public ::testing::TestWithParam<InFlightRow> {};

TEST_P(CliInFlight, SideBySideSaysJournalsAndUndoesWhatOneAtATimeDoes) {
    const InFlightRow& row = GetParam();
    struct Result {
        ProcessResult run;
        std::map<std::string, Strings> journal;
    };
    const auto runWith = [&](const char* InFlight, TempTree& Tree, TempTree& State) {
        setenv("XDG_STATE_HOME", State.Folder().c_str(), 1);
        setenv("TAVRIX_IN_FLIGHT", InFlight, 1);
        Strings args = row.args;
        args.insert(args.end(), {Tree.Folder(), row.oldPattern, row.newPattern});
        Result r{Cli(args), {}};
        // Paths below the tree, whichever tree it was.
        for (std::string* text : {&r.run.out, &r.run.err})
            for (size_t at; (at = text->find(Tree.Root())) != std::string::npos;)
                text->replace(at, Tree.Root().size(), "TREE/");
        r.journal = ByFolder(State.Folder());
        return r;
    };
    TempTree oneTree, manyTree, oneState, manyState;
    MakeLibrary(oneTree);
    MakeLibrary(manyTree);
    const Strings before = oneTree.Contents();
    const Result one = runWith("1", oneTree, oneState);
    const Result many = runWith("8", manyTree, manyState);
    unsetenv("TAVRIX_IN_FLIGHT");

    EXPECT_GT(Lines(one.run.out).size(), 30u) << one.run.err;
    EXPECT_EQ(many.run.exitCode, one.run.exitCode);
    EXPECT_EQ(Lines(many.run.out), Lines(one.run.out));
    EXPECT_EQ(Lines(many.run.err), Lines(one.run.err));
    EXPECT_EQ(manyTree.Contents(), oneTree.Contents());
    EXPECT_GT(one.journal.size(), 24u);
    EXPECT_EQ(many.journal, one.journal);

    for (auto [tree, state] : {std::pair{&oneTree, &oneState}, std::pair{&manyTree, &manyState}}) {
        setenv("XDG_STATE_HOME", state->Folder().c_str(), 1);
        const ProcessResult undo = Cli({"-q", "--undo"});
        EXPECT_EQ(undo.exitCode, 0) << undo.err;
        EXPECT_EQ(tree->Contents(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CliInFlight,
                         ::testing::Values(InFlightRow{"Default", {"-r"}, "*.txt", "{$1}.ini"},
                                           InFlightRow{
                                               "FoldersAndFiles", {"-r"}, "*e*", "{$1}E{$2}"},
                                           InFlightRow{"ExtendedCounterPerFolder",
                                                       {"-r", "-x", "--counter-per-folder"},
                                                       "*.txt",
                                                       "{#:3}-{$1}.txt"}),
                         [](const auto& Info) { return std::string(Info.param.name); });

}  // namespace
}  // namespace tavrix
