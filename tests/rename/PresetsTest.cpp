// Presets: the text a preset is kept in, read back strictly, and the names a preset may have.
#include "rename/Presets.h"

#include <gtest/gtest.h>

#include "support/Rows.h"

namespace tavrix {
namespace {

using test::operator<<;

// Every setting a preset keeps comes back as it was written.
TEST(PresetText, RoundTripsEverySetting) {
    TRunOptions run;
    // A raw tab inside a pattern: the text is made of "key value" lines, so the pattern must come
    // back byte for byte and not be cut or trimmed at the blank.
    run.OldPattern = "IMG\t*.JPG";
    // In C++ this is a backslash followed by the letter n, not a line break. The reader undoes
    // escapes, so the writer must escape the backslash itself, or the name would come back with a
    // newline in it.
    run.NewPattern = "{$1}\\n.jpg";
    // More than one rule is accepted only together with "extended yes", so this line depends on
    // Extended.On below.
    run.MoreRules = {{"a*", "b{$1}"}, {"*", "{$1:upper}"}};
    run.SubFolders = true;
    run.Extended.On = true;
    run.Extended.Regex = true;
    run.Extended.CaseSensitive = true;
    // A setting left at its default here would pass even if the writer or the reader forgot it.
    // Give each new setting another value, as with this negative start.
    run.Extended.Start = -7;
    run.Extended.Step = 3;
    run.Extended.Sort = TSortKey::Modified;
    run.Extended.Descending = true;
    run.Extended.CounterPerFolder = true;
    run.Extended.CounterPerName = true;
    run.Extended.SuffixOnConflict = true;
    run.Extended.WithSidecars = true;
    run.Filters = {true, false, 2, true, {"*.bak", "tmp\t*"}};
    run.ReplaceInvalidOn = true;
    // One character but three bytes in UTF-8, so a replacement is not limited to a single byte.
    run.ReplaceInvalid = "\u2014";
    TRunOptions back;
    // Set before the read: the value survives only if the reader leaves the field alone.
    back.Folder = "/kept";
    // An empty string means success, anything else is the message. On failure the test ends here,
    // as the comparisons below would say nothing more.
    ASSERT_EQ(ReadPresetText(PresetText(run), back), "") << PresetText(run);
    EXPECT_EQ(back.OldPattern, run.OldPattern);
    EXPECT_EQ(back.NewPattern, run.NewPattern);
    EXPECT_EQ(back.MoreRules, run.MoreRules);
    EXPECT_TRUE(back.SubFolders);
    EXPECT_EQ(back.Extended, run.Extended);
    EXPECT_EQ(back.Filters, run.Filters);
    EXPECT_TRUE(back.ReplaceInvalidOn);
    EXPECT_EQ(back.ReplaceInvalid, run.ReplaceInvalid);
    EXPECT_EQ(back.Folder, "/kept") << "a preset holds no folder";
    // The default mode: no extended settings written, none read.
    TRunOptions plain;
    plain.OldPattern = "*.txt";
    plain.NewPattern = "{$1}.md";
    TRunOptions again;
    ASSERT_EQ(ReadPresetText(PresetText(plain), again), "");
    EXPECT_FALSE(again.Extended.On);
    EXPECT_EQ(again.NewPattern, "{$1}.md");
}

struct DamageRow {
    const char* name;
    std::string text;
    // The whole message, compared exactly, line number included.
    const char* says;
};

class PresetDamage : public ::testing::TestWithParam<DamageRow> {};

// A damaged preset is refused whole, the line named, and the options are left as they were.
TEST_P(PresetDamage, IsRefusedWithTheLine) {
    TRunOptions run;
    // Most rows hold a good "old *" line before the damaged one. A reader that stored values as it
    // went would leave "*" here.
    run.OldPattern = "before";
    EXPECT_EQ(ReadPresetText(GetParam().text, run), GetParam().says);
    EXPECT_EQ(run.OldPattern, "before");
}

const std::string kHead = "tavrix-preset 1\nold *\nnew {$1}\n";

INSTANTIATE_TEST_SUITE_P(
    Table, PresetDamage,
    ::testing::Values(
        DamageRow{"NotAPreset", "old *\nnew x\n",
                  "line 1: not a preset (its first line is not 'tavrix-preset 1')"},
        DamageRow{"OtherVersion", "tavrix-preset 2\nold *\nnew x\n",
                  "line 1: not a preset (its first line is not 'tavrix-preset 1')"},
        DamageRow{"UnknownKey", kHead + "colour red\n", "line 4: an unknown key 'colour'"},
        DamageRow{"BadYesNo", kHead + "subfolders maybe\n",
                  "line 4: 'maybe' is no value of 'subfolders'"},
        DamageRow{"BadNumber", kHead + "extended yes\nstart 1x\n",
                  "line 5: '1x' is no value of 'start'"},
        DamageRow{"StepBeyondItsBound", kHead + "extended yes\nstep 1000000001\n",
                  "line 5: '1000000001' is no value of 'step'"},
        DamageRow{"BadSort", kHead + "sort colour\n", "line 4: 'colour' is no value of 'sort'"},
        DamageRow{"Twice", kHead + "subfolders yes\nsubfolders no\n",
                  "line 5: 'subfolders' given twice"},
        DamageRow{"OldWithoutNew", "tavrix-preset 1\nold *\nold x\n",
                  "line 3: an 'old' pattern without its 'new'"},
        DamageRow{"LastOldWithoutNew", kHead + "old x\n",
                  "line 4: an 'old' pattern without its 'new'"},
        DamageRow{"NewWithoutOld", "tavrix-preset 1\nnew x\n",
                  "line 2: a 'new' pattern without an 'old' one before it"},
        DamageRow{"NoValue", kHead + "subfolders\n",
                  "line 4: 'subfolders' without a value it can take"},
        DamageRow{"BadEscape", "tavrix-preset 1\nold a\\q\nnew x\n",
                  "line 2: 'old' without a value it can take"},
        DamageRow{"BadConflict", kHead + "on-conflict rename\n",
                  "line 4: 'rename' is no value of 'on-conflict'"},
        DamageRow{"BadReplacement", kHead + "replace-invalid /\n",
                  "line 4: '/' is no value of 'replace-invalid'"},
        DamageRow{"NegativeDepth", kHead + "max-depth -1\n",
                  "line 4: '-1' is no value of 'max-depth'"},
        DamageRow{"NoPatterns", "tavrix-preset 1\nsubfolders yes\n",
                  "no patterns ('old' and 'new' lines)"},
        DamageRow{"SeveralRulesWithoutExtended", kHead + "old a\nnew b\n",
                  "several rules, but not 'extended yes'"}),
    test::RowName());

// Notes of a person who edited the file are allowed.
TEST(PresetText, TakesCommentsAndEmptyLines) {
    TRunOptions run;
    // The format line still comes first; notes and empty lines follow it.
    ASSERT_EQ(ReadPresetText("tavrix-preset 1\n# my photos\n\nold *.JPG\nnew {$1}.jpg\n", run), "");
    EXPECT_EQ(run.OldPattern, "*.JPG");
}

TEST(PresetName, IsAPlainName) {
    for (const char* good : {"photos", "My Photos 2024", "a.b", ".hidden", "é"})
        EXPECT_TRUE(IsPresetName(good)) << good;
    // Strings rather than literals, so that the name of 201 letters can be built in place; it is
    // refused for its length alone.
    for (const std::string& bad :
         {std::string(), std::string("."), std::string(".."), std::string("a/b"),
          std::string("/abs"), std::string("new\nline"), std::string(201, 'a')})
        EXPECT_FALSE(IsPresetName(bad)) << bad;
}

}  // namespace
}  // namespace tavrix
