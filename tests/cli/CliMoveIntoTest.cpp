// tavrix-cli -x with new names that hold "/": each entry moves into that folder below its own,
// the missing folders made, on real trees. Each row runs the dry run and the run (both -0, so
// that the dry run's outcomes, the folders it would make included, are compared with the run's),
// checks the tree, the exit status and the reason, and undoes the run back to the original tree:
// the folders the run made are gone again, the ones that were there stay.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <set>
#include <tuple>

#include "CliRunner.h"
#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

using test::Cli;
using test::ProcessResult;
using test::TempTree;
using Strings = std::vector<std::string>;

// A JPEG whose camera took it at When ("2024:07:09 14:03:59").
void MakePhoto(const std::string& Path, const std::string& When) {
    auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, Path);
    ASSERT_TRUE(image.get() != nullptr);
    Exiv2::ExifData exif;
    exif["Exif.Photo.DateTimeOriginal"] = When;
    image->setExifData(exif);
    image->writeMetadata();
}

struct MoveRow {
    const char* name;
    Strings tree;                                             // the tree before the run
    std::vector<std::pair<std::string, std::string>> photos;  // path, capture time
    std::vector<std::pair<std::string, std::string>> links;   // path, target
    Strings args;                                             // options and patterns
    Strings after;                                            // the tree after the run
    int exitCode;
    std::string errHas;  // a text the run's stderr holds ("" none)
};

// The outcomes of a -0 report, as (status, path below Root, new name), in their order.
std::vector<test::TNullRecord> Outcomes(const std::string& Out, const std::string& Root) {
    return test::NullRecords(Out, Root);
}

class CliMoveInto : public ::testing::TestWithParam<MoveRow> {};

TEST_P(CliMoveInto, DryRunRunAndUndo) {
    const MoveRow& row = GetParam();
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree;
    for (const std::string& p : row.tree) tree.Add(p);
    for (const auto& [path, when] : row.photos) MakePhoto(tree.Path(path), when);
    for (const auto& [path, target] : row.links) tree.Link(path, target);
    const Strings before = tree.List();
    const std::vector<std::string> contents = tree.Contents();
    const auto run = [&](Strings Extra) {
        Extra.push_back("-0");
        Extra.push_back("-x");
        Extra.push_back(tree.Folder());
        Extra.insert(Extra.end(), row.args.begin(), row.args.end());
        return Cli(Extra);
    };
    const ProcessResult dry = run({"-n"});
    EXPECT_EQ(tree.List(), before) << "the dry run changed the tree";
    const ProcessResult real = run({});
    EXPECT_EQ(real.exitCode, row.exitCode) << real.err;
    EXPECT_EQ(dry.exitCode, row.exitCode) << dry.err;
    EXPECT_EQ(tree.List(), row.after);
    if (!row.errHas.empty()) {
        EXPECT_NE(real.err.find(row.errHas), std::string::npos) << real.err;
        EXPECT_NE(dry.err.find(row.errHas), std::string::npos) << dry.err;
    }
    // The dry run predicts the run, outcome for outcome, the folders it makes included.
    const std::string root = tree.Root();
    EXPECT_EQ(Outcomes(dry.out, root), Outcomes(real.out, root));
    if (row.after != before) {
        const ProcessResult undo = Cli({"--undo"});
        EXPECT_EQ(undo.exitCode, 0) << undo.err;
        EXPECT_EQ(undo.err, "");
    }
    EXPECT_EQ(tree.List(), before) << "the undo left the tree changed";
    EXPECT_EQ(tree.Contents(), contents);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliMoveInto,
    ::testing::Values(
        // A card of photos into year and month folders; 2024/ was there and keeps its file.
        MoveRow{"YearAndMonthFolders",
                {"2024/", "2024/keep.txt", "notes.txt"},
                {{"DSC_3.jpg", "2023:01:05 10:00:00"},
                 {"DSC_1.jpg", "2024:07:09 14:03:59"},
                 {"DSC_2.jpg", "2024:08:01 09:00:00"}},
                {},
                {"*.jpg", "{date:%Y}/{date:%m}/{$0}"},
                {"2023/", "2023/01/", "2023/01/DSC_3.jpg", "2024/", "2024/07/", "2024/07/DSC_1.jpg",
                 "2024/08/", "2024/08/DSC_2.jpg", "2024/keep.txt", "notes.txt"},
                0,
                ""},
        MoveRow{"RenamedOnTheWay",
                {"a.txt", "b.txt"},
                {},
                {},
                {"*.txt", "done/{$1}_{#}.md"},
                {"done/", "done/a_1.md", "done/b_2.md"},
                0,
                ""},
        MoveRow{
            "AFolderMovesWithItsEntries",
            {"trip/", "trip/x.txt", "other/"},
            {},
            {},
            {"trip", "albums/2024/{$0}"},
            {"albums/", "albums/2024/", "albums/2024/trip/", "albums/2024/trip/x.txt", "other/"},
            0,
            ""},
        MoveRow{"DotDotIsRefused",
                {"d/", "d/a.txt"},
                {},
                {},
                {"-r", "a.txt", "../{$0}"},
                {"d/", "d/a.txt"},
                3,
                "the new name leads out of the folder"},
        MoveRow{"DotDotInsideIsRefused",
                {"a.txt"},
                {},
                {},
                {"a.txt", "x/../../{$0}"},
                {"a.txt"},
                3,
                "the new name leads out of the folder"},
        MoveRow{"AnAbsoluteNameIsRefused",
                {"a.txt"},
                {},
                {},
                {"a.txt", "/tmp/{$0}"},
                {"a.txt"},
                3,
                "the new name leads out of the folder"},
        MoveRow{"AnEmptyFolderNameIsRefused",
                {"a.txt", "b.txt"},
                {},
                {},
                {"*.txt", "x//{$0}"},
                {"a.txt", "b.txt"},
                3,
                "the new name has an empty folder name"},
        MoveRow{"ASlashAtTheEndIsRefused",
                {"a.txt"},
                {},
                {},
                {"a.txt", "x/{$0}/"},
                {"a.txt"},
                3,
                "the new name has an empty folder name"},
        // A link planted where a folder of the new name would be: never followed, even to a
        // folder inside the tree; nothing is made through it.
        MoveRow{"ALinkInThePathIsRefused",
                {"a.txt", "real/"},
                {},
                {{"in", "real"}},
                {"a.txt", "in/sub/{$0}"},
                {"a.txt", "in", "real/"},
                3,
                "a folder of the new name is a symbolic link"},
        MoveRow{"ALinkDeeperInThePathIsRefused",
                {"a.txt", "d/", "real/"},
                {},
                {{"d/l", "../real"}},
                {"a.txt", "d/l/{$0}"},
                {"a.txt", "d/", "d/l", "real/"},
                3,
                "a folder of the new name is a symbolic link"},
        MoveRow{"AFileInThePathIsRefused",
                {"a.txt", "f"},
                {},
                {},
                {"a.txt", "f/{$0}"},
                {"a.txt", "f"},
                3,
                "Not a directory"},
        // Two entries that would get one name in the new folder: a clash, both stay, and the
        // folder is not made for nothing.
        MoveRow{"AClashInsideANewFolder",
                {"a1.txt", "a2.txt", "b.txt"},
                {},
                {},
                {"--regex", "^(.)\\d?\\.txt$", "new/{$1}.txt"},
                {"a1.txt", "a2.txt", "new/", "new/b.txt"},
                3,
                "another entry gets the same name"},
        MoveRow{"AClashNumberedWithSuffix",
                {"a1.txt", "a2.txt"},
                {},
                {},
                {"--on-conflict", "suffix", "a*.txt", "new.v1/same"},
                {"new.v1/", "new.v1/same", "new.v1/same (2)"},
                0,
                ""},
        // An entry that is there already and stays holds its name.
        MoveRow{"AnEntryThereHoldsItsName",
                {"a.txt", "b.txt", "old/", "old/a.txt"},
                {},
                {},
                {"*.txt", "old/{$0}"},
                {"a.txt", "old/", "old/a.txt", "old/b.txt"},
                3,
                "an entry with the new name already exists"},
        MoveRow{"AnEntryThereIsNumberedAround",
                {"a.txt", "old/", "old/a.txt"},
                {},
                {},
                {"--on-conflict", "suffix", "a.txt", "old/{$0}"},
                {"old/", "old/a (2).txt", "old/a.txt"},
                0,
                ""},
        // A folder the run renames cannot also be the folder that others go into.
        MoveRow{"IntoAFolderTheRunMoves",
                {"x/", "x.txt"},
                {},
                {},
                {"x*", "x/{$0}"},
                {"x.txt", "x/"},
                3,
                "the folder of the new name is an entry that this run renames"},
        // With -r every folder's entries go below their own folder; what the run moved into
        // a folder it walks later is not moved again, but what was there is.
        MoveRow{"EachFolderBelowItselfWithSubfolders",
                {"a.txt", "s/", "s/a.txt", "old/", "old/b.txt"},
                {},
                {},
                {"-r", "*.txt", "old/{$0}"},
                {"old/", "old/a.txt", "old/old/", "old/old/b.txt", "s/", "s/old/", "s/old/a.txt"},
                0,
                ""}),
    test::RowName());

// The human dry run lists each folder it would make once, before the first entry that goes in.
TEST(CliMoveIntoShown, DryRunListsTheFoldersItWouldMake) {
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree{"a.txt", "b.txt", "y/"};
    const ProcessResult dry = Cli({"-n", "-x", tree.Folder(), "*.txt", "y/m/{$0}"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.out, "new folder: " + tree.Root() + "y/m/\n" + tree.Root() +
                           "a.txt -> y/m/a.txt\n" + tree.Root() + "b.txt -> y/m/b.txt\n" +
                           "Dry run: nothing was renamed; 2 entries would be renamed.\n");
    const ProcessResult real = Cli({"-x", tree.Folder(), "*.txt", "y/m/{$0}"});
    EXPECT_EQ(real.out, "new folder: " + tree.Root() + "y/m/\n" + tree.Root() + "a.txt\n" +
                            tree.Root() + "b.txt\n" + "Finished! Found and Renamed 2 files.\n");
    const ProcessResult json = Cli({"--json", "--undo"});
    EXPECT_NE(json.out.find("{\"status\": \"folder-removed\", \"path\": " + std::string("\"") +
                            tree.Root() + "y/m/\", \"new\": null, \"reason\": null}"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(tree.List(), (Strings{"a.txt", "b.txt", "y/"}));
}

// A folder that the run made and that holds something new by the time of the undo stays, and
// the undo says so; the entries go back all the same, and the folders above it stay too.
TEST(CliMoveIntoUndo, AFolderThatIsNotEmptyStays) {
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree{"a.txt", "b.txt"};
    ASSERT_EQ(Cli({"-x", tree.Folder(), "*.txt", "n/m/{$0}"}).exitCode, 0);
    tree.Add("n/m/mine.txt");
    tree.Add("n/m/sub/");
    const ProcessResult undo = Cli({"--undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_NE(undo.err.find(tree.Root() + "n/m/: the folder made by the run is not empty"),
              std::string::npos)
        << undo.err;
    EXPECT_EQ(tree.List(), (Strings{"a.txt", "b.txt", "n/", "n/m/", "n/m/mine.txt", "n/m/sub/"}));
    // Its undo moves them again, into the folders that are there.
    const std::string runs = Cli({"--runs"}).out;
    const ProcessResult again = Cli({"--undo", runs.substr(0, runs.find(' '))});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(tree.List(),
              (Strings{"n/", "n/m/", "n/m/a.txt", "n/m/b.txt", "n/m/mine.txt", "n/m/sub/"}));
}

// An undo of the undo makes the folders again and moves the entries back into them; its own
// undo takes the tree back to where it began.
TEST(CliMoveIntoUndo, AnUndoOfTheUndoMakesTheFoldersAgain) {
    TempTree state;
    setenv("XDG_STATE_HOME", state.Folder().c_str(), 1);
    TempTree tree{"a.txt", "b.txt"};
    ASSERT_EQ(Cli({"-x", tree.Folder(), "*.txt", "n/{$1}/{$0}"}).exitCode, 0);
    const Strings moved{"n/", "n/a/", "n/a/a.txt", "n/b/", "n/b/b.txt"};
    ASSERT_EQ(tree.List(), moved);
    ASSERT_EQ(Cli({"--undo"}).exitCode, 0);
    ASSERT_EQ(tree.List(), (Strings{"a.txt", "b.txt"}));
    const std::string runs = Cli({"--runs"}).out;  // the undo first
    const std::string undoId = runs.substr(0, runs.find(' '));
    const ProcessResult redo = Cli({"--undo", undoId});
    EXPECT_EQ(redo.exitCode, 0) << redo.err << runs;
    EXPECT_EQ(tree.List(), moved);
    EXPECT_EQ(Cli({"--undo", undoId}).exitCode, 1) << "an undo is undone once";
    const std::string newest = Cli({"--runs"}).out;
    const ProcessResult back = Cli({"--undo", newest.substr(0, newest.find(' '))});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(tree.List(), (Strings{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace tavrix
