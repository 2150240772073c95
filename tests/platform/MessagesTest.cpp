// The catalogue of the user's language: chosen from the environment as gettext chooses, read from
// a .mo file compiled by msgfmt, English when there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Messages.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::operator<<;

// One environment and the greeting it must give; an empty string means the variable is not set at
// all.
struct MessagesRow {
    const char* name;
    const char* lcAll;
    const char* lang;
    const char* language;  // $LANGUAGE
    const char* expected;  // what _("Hello") gives
};

class Messages : public ::testing::TestWithParam<MessagesRow> {
  protected:
    static void SetUpTestSuite() {
        folder_ = new test::TempTree;
        for (const auto& [language, hello] : {std::pair{"de", "Hallo"}, {"fr", "Bonjour"}}) {
            folder_->Write(std::string(language) + ".po",
                           std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; "
                                       "charset=UTF-8\\n\"\n\nmsgid \"Hello\"\nmsgstr \"") +
                               hello + "\"\n");
            const std::string mo = folder_->Path(std::string(language) + "/LC_MESSAGES/t.mo");
            // The folder has to exist before the command runs, since msgfmt creates its output
            // file but not the folders above it.
            folder_->Add(std::string(language) + "/LC_MESSAGES/");
            const std::string command =
                "msgfmt -o '" + mo + "' '" + folder_->Path(std::string(language) + ".po") + "'";
            // A failed compile stops the set-up here, with the command shown. The tests need
            // msgfmt on the PATH.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }
    // The loaded catalogue is state of the whole process, so a load that finds nothing puts _()
    // back to English for the suites that run after this one.
    static void TearDownTestSuite() {
        delete folder_;
        LoadMessages("none", "/nonexistent");
    }
    static test::TempTree* folder_;
};

test::TempTree* Messages::folder_ = nullptr;

// An empty Value removes the variable instead of setting it to "", so a row's blank columns test a
// variable that is absent.
void Set(const char* Name, const char* Value) {
    if (*Value == '\0')
        unsetenv(Name);
    else
        setenv(Name, Value, 1);
}

TEST_P(Messages, FollowTheEnvironmentAsGettextDoes) {
    const MessagesRow& r = GetParam();
    Set("LC_ALL", r.lcAll);
    // Cleared because it ranks between LC_ALL and LANG: a value left in the caller's environment
    // would override the row's LANG.
    Set("LC_MESSAGES", "");
    Set("LANG", r.lang);
    Set("LANGUAGE", r.language);
    // The first folder of the colon-separated list does not exist, so a row that expects a
    // translation also proves that the search goes on to the next one.
    const bool loaded = LoadMessages("t", "/nonexistent:" + folder_->Folder());
    // A row has no column for the result: expecting "Hello" means that no catalogue loads. "Lang"
    // expects "Hallo", hence true; "CWins" expects "Hello", hence false.
    EXPECT_EQ(loaded, std::string(r.expected) != "Hello");
    EXPECT_STREQ(_("Hello"), r.expected);
    EXPECT_STREQ(_("Not in the catalogue"), "Not in the catalogue");
}

// Only de and fr have catalogues, so fr_CA must fall back to fr, and es finds none. Rows that
// expect "Hello" can follow rows that loaded German or French in the same process; they then also
// check that a load without a result drops the earlier catalogue.
INSTANTIATE_TEST_SUITE_P(
    Choices, Messages,
    ::testing::Values(MessagesRow{"Lang", "", "de_DE.UTF-8", "", "Hallo"},
                      MessagesRow{"LcAllWins", "fr_FR.UTF-8", "de_DE.UTF-8", "", "Bonjour"},
                      MessagesRow{"CWins", "C", "de_DE.UTF-8", "", "Hello"},
                      MessagesRow{"RegionFallsBack", "", "fr_CA.UTF-8", "", "Bonjour"},
                      MessagesRow{"LanguageListFirst", "", "de_DE.UTF-8", "fr:de", "Bonjour"},
                      // gettext's rule: LANGUAGE counts unless the locale is exactly C or POSIX.
                      MessagesRow{"LanguageCountsUnderCUtf8", "", "C.UTF-8", "de", "Hallo"},
                      MessagesRow{"LanguageOverLcAll", "fr_FR.UTF-8", "", "de", "Hallo"},
                      MessagesRow{"CUtf8AloneIsEnglish", "", "C.UTF-8", "", "Hello"},
                      MessagesRow{"LanguageIgnoredUnderC", "", "C", "de", "Hello"},
                      MessagesRow{"LanguageIgnoredUnderPosix", "POSIX", "de_DE.UTF-8", "fr",
                                  "Hello"},
                      MessagesRow{"LanguageIgnoredWithoutLocale", "", "", "de", "Hello"},
                      MessagesRow{"NoCatalogue", "", "es_ES.UTF-8", "", "Hello"}),
    test::RowName());

// A .mo file laid out by hand, in either byte order: the header entry, then Pairs. Cut: bytes
// taken off its end.
std::string MoFile(bool BigEndian, const std::vector<std::pair<std::string, std::string>>& Pairs,
                   size_t Cut = 0) {
    std::vector<std::pair<std::string, std::string>> all{
        {"", "Content-Type: text/plain; charset=UTF-8\n"}};
    all.insert(all.end(), Pairs.begin(), Pairs.end());
    const auto n = static_cast<uint32_t>(all.size());
    std::string out;
    // Appends v as four bytes, whatever the byte order of the machine: word(28) gives 1c 00 00 00
    // in little endian and 00 00 00 1c in big endian.
    const auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = BigEndian ? 24 - 8 * i : 8 * i;
            out += static_cast<char>((v >> shift) & 0xff);
        }
    };
    // The header is seven words, 28 bytes. Each table then takes 8 bytes an entry, a length and an
    // offset. With three Pairs and the header entry n is 4: originals at 28, translations at 60,
    // the first text at 92.
    const uint32_t originals = 28, translations = originals + 8 * n;
    uint32_t at = translations + 8 * n;
    // The magic number is written in the chosen byte order too, which is how a reader tells the
    // two orders apart.
    word(0x950412de);
    word(0);
    word(n);
    word(originals);
    word(translations);
    // Size and offset of the optional hash table: there is none.
    word(0);
    word(0);
    std::string strings;
    std::vector<uint32_t> placed;
    // All originals are placed before all translations, so placed[i] is the offset of original i
    // and placed[n + i] that of its translation.
    for (const bool second : {false, true})
        for (const auto& pair : all) {
            const std::string& text = second ? pair.second : pair.first;
            placed.push_back(at);
            strings += text + '\0';
            // The offset moves past the closing NUL, but the length written in the table leaves it
            // out, as the format asks.
            at += static_cast<uint32_t>(text.size()) + 1;
        }
    for (const bool second : {false, true})
        for (uint32_t i = 0; i < n; ++i) {
            word(static_cast<uint32_t>((second ? all[i].second : all[i].first).size()));
            word(placed[(second ? n : 0) + i]);
        }
    out += strings;
    // Cut must not exceed the size of the file, or the subtraction wraps round.
    out.resize(out.size() - Cut);
    return out;
}

struct MoRow {
    const char* name;
    bool bigEndian;
    size_t cut;
    bool loaded;
    const char* hello;  // what _("Hello") gives
};

class MoFiles : public ::testing::TestWithParam<MoRow> {
  protected:
    // Runs after the test's own tree is gone, and keeps its catalogue from reaching later tests.
    void TearDown() override { LoadMessages("none", "/nonexistent"); }
};

// Catalogues of both byte orders are read; an entry whose translation is empty stays English;
// a catalogue whose last text runs past the file's end (cut short) is refused whole.
TEST_P(MoFiles, AreReadInEitherByteOrderAndRefusedWhenCut) {
    const MoRow& r = GetParam();
    test::TempTree tree;
    tree.Write("de/LC_MESSAGES/h.mo",
               MoFile(r.bigEndian, {{"Hello", "Hallo"}, {"Empty", ""}, {"Last", "Z"}}, r.cut));
    Set("LC_ALL", "");
    Set("LC_MESSAGES", "");
    Set("LANGUAGE", "");
    Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(LoadMessages("h", tree.Folder()), r.loaded);
    EXPECT_STREQ(_("Hello"), r.hello);
    EXPECT_STREQ(_("Empty"), "Empty");
    // In a refused file this entry and the whole "Hello" before it both stay English: nothing is
    // taken from the readable part.
    EXPECT_STREQ(_("Last"), r.loaded ? "Z" : "Last");
}

// The last text is "Z" and its NUL. A cut of 1 takes only the NUL, a cut of 2 the "Z" as well;
// either is enough for a refusal.
INSTANTIATE_TEST_SUITE_P(Files, MoFiles,
                         ::testing::Values(MoRow{"LittleEndian", false, 0, true, "Hallo"},
                                           MoRow{"BigEndian", true, 0, true, "Hallo"},
                                           MoRow{"LastNulCut", false, 1, false, "Hello"},
                                           MoRow{"LastTextCut", true, 2, false, "Hello"}),
                         test::RowName());

}  // namespace
}  // namespace tavrix
