// The catalogue of the user's language: chosen from the environment as gettext chooses, read from
// a .mo file compiled by msgfmt, English when there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Messages.h"
#include "support/Rows.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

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
            folder_->Add(std::string(language) + "/LC_MESSAGES/");
            const std::string command =
                "msgfmt -o '" + mo + "' '" + folder_->Path(std::string(language) + ".po") + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        LoadMessages("none", "/nonexistent");
    }
    static test::TempTree* folder_;
};

test::TempTree* Messages::folder_ = nullptr;

void Set(const char* Name, const char* Value) {
    if (*Value == '\0')
        unsetenv(Name);
    else
        setenv(Name, Value, 1);
}

TEST_P(Messages, FollowTheEnvironmentAsGettextDoes) {
    const MessagesRow& r = GetParam();
    Set("LC_ALL", r.lcAll);
    Set("LC_MESSAGES", "");
    Set("LANG", r.lang);
    Set("LANGUAGE", r.language);
    const bool loaded = LoadMessages("t", "/nonexistent:" + folder_->Folder());
    EXPECT_EQ(loaded, std::string(r.expected) != "Hello");
    EXPECT_STREQ(_("Hello"), r.expected);
    EXPECT_STREQ(_("Not in the catalogue"), "Not in the catalogue");
}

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

}  // namespace
}  // namespace tavrix
