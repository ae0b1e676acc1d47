#include "MACC_Localizer.h"

#include "FileSystemRoot.h"
#include "TranslationTestFiles.h"

#include <gtest/gtest.h>

namespace {

const std::string kGreetings = "Gr\xC3\xBC\xC3\x9F" "e"; // "Grüße"

class LocalizerTest : public testing::Test {
protected:
    LocalizerTest() { plat::FileSystemRoot::SetForTesting(files.Root()); }
    ~LocalizerTest() override { plat::FileSystemRoot::SetForTesting("/"); }

    std::optional<std::string> Localize(const std::string& text, const char* domain = "Common")
    {
        return MACC_Localizer::WithDomain(domain)->localizeStr(text);
    }

    TranslationTestFiles files;
};

} // namespace

TEST(LocalizerName, IsBuiltFromTheFirstLanguageAndTheCountry)
{
    using Languages = std::vector<std::string>;
    const struct {
        Languages languages;
        std::optional<std::string> country;
        const char* name;
    } cases[] = {
        { { "de-DE", "en-US" }, "DE", "de_DE.UTF-8" },
        { { "zh-Hans-CN" }, "CN", "zh_CN.UTF-8" },
        { { "pt_BR" }, "BR", "pt_BR.UTF-8" },
        { { "fr" }, "CA", "fr_CA.UTF-8" },
        { { "en-GB" }, "DE", "en_DE.UTF-8" },
        { { "ab_CD-x" }, "EF", "ab_CD_EF.UTF-8" },
        { {}, "DE", "en_US" },
        { {}, std::nullopt, "en_US" },
        { { "de" }, std::nullopt, "de_(null).UTF-8" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MACC_Localizer::LocaleNameFor(c.languages, c.country), c.name) << c.name;
}

TEST_F(LocalizerTest, TranslatesFromTheLanguageFolderForLanguageAndCountry)
{
    files.AddCatalog("de", { { "Cancel", "Abbrechen" }, { "Yes", "Ja" } });
    files.AddCatalog("de", { { "Cancel", "Anders" } }, "Other");
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    auto localizer = MACC_Localizer::WithDomain("Common");
    EXPECT_EQ(localizer->localizeStr("Cancel"), "Abbrechen");
    EXPECT_EQ(localizer->localizeStr("Yes"), "Ja");
    EXPECT_EQ(localizer->localizeStr("No"), "No");
    EXPECT_EQ(localizer->localizeStr(kGreetings), kGreetings);
    EXPECT_EQ(localizer->localizeStr(""), "");
    EXPECT_EQ(Localize("Cancel", "Other"), "Anders");
}

TEST_F(LocalizerTest, TheLanguageAndCountryFolderComesBeforeTheLanguageFolder)
{
    files.AddCatalog("de", { { "Cancel", "Abbrechen" } });
    files.AddCatalog("de_AT", { { "Cancel", "Abbrechen (AT)" } });
    ScopedLocaleEnvironment environment("", "de_AT.UTF-8");
    EXPECT_EQ(Localize("Cancel"), "Abbrechen (AT)");
}

TEST_F(LocalizerTest, WithoutACatalogEveryTextComesBackUnchanged)
{
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    for (const std::string& text : { std::string("Cancel"), kGreetings, std::string("a\x7F" "b"), std::string() })
        EXPECT_EQ(Localize(text), text);
}

TEST_F(LocalizerTest, WithoutAPreferredLanguageTheLocaleIsPlainAsciiEnUS)
{
    files.AddCatalog("en_US", { { "Cancel", "Cancel (US)" } });
    ScopedLocaleEnvironment environment("", "C");
    EXPECT_EQ(Localize("Cancel"), "Cancel (US)");
    EXPECT_EQ(Localize("a\x7F" "b"), "a\x7F" "b");
    EXPECT_EQ(Localize(kGreetings), "Gre");
}

TEST_F(LocalizerTest, WithoutACountryTheCatalogOfTheLanguageAloneIsUsed)
{
    files.AddCatalog("de", { { "Cancel", "Abbrechen" } });
    ScopedLocaleEnvironment environment("de", "C");
    EXPECT_EQ(Localize("Cancel"), "Abbrechen");
    EXPECT_EQ(Localize(kGreetings), "Gre"); // the name de_(null).UTF-8 is plain ASCII
}

TEST_F(LocalizerTest, ALocaleThatCannotBeGeneratedTranslatesNothingAndKeepsBytes1To126)
{
    const struct {
        const char* what;
        const char* folder;
        std::string catalog;
        const char* lang;
    } cases[] = {
        { "a malformed catalog", "de", "not a catalog, but long enough to be read as one", "de_DE.UTF-8" },
        { "a catalog too short", "de", "\xDE\x12\x04\x95", "de_DE.UTF-8" },
        { "non-ASCII translations in a plain-ASCII locale", "en_US", "", "C" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TranslationTestFiles caseFiles;
        plat::FileSystemRoot::SetForTesting(caseFiles.Root());
        if (c.catalog.empty())
            caseFiles.AddCatalog(c.folder, { { "Cancel", "Abbr\xC3\xA9" "chen" } });
        else
            TranslationTestFiles::WriteFile(caseFiles.CatalogPath(c.folder), c.catalog);
        ScopedLocaleEnvironment environment("", c.lang);
        auto localizer = MACC_Localizer::WithDomain("Common");
        EXPECT_EQ(localizer->localizeStr("Cancel"), "Cancel");
        EXPECT_EQ(localizer->localizeStr(kGreetings), "Gre");
        EXPECT_EQ(localizer->localizeStr("a\x7F" "b"), "ab");
        EXPECT_EQ(localizer->localizeStr(""), "");
    }
}

TEST_F(LocalizerTest, ATranslationThatIsNotUtf8IsAbsent)
{
    files.AddCatalog("de", { { "Cancel", "Abbr?chen" }, { "Yes", "Ja" } });
    TranslationTestFiles::PatchFile(files.CatalogPath("de"), "Abbr?chen", "Abbr\xFF" "chen");
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    auto localizer = MACC_Localizer::WithDomain("Common");
    EXPECT_EQ(localizer->localizeStr("Cancel"), std::nullopt);
    EXPECT_EQ(localizer->localizeStr("Yes"), "Ja");
}

TEST_F(LocalizerTest, TheUsersSettingsAreReadOnceWhenTheLocalizerIsMade)
{
    files.AddCatalog("de", { { "Cancel", "Abbrechen" } });
    std::unique_ptr<MACC_Localizer> localizer;
    {
        ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
        localizer = MACC_Localizer::WithDomain("Common");
    }
    ScopedLocaleEnvironment environment("", "C");
    EXPECT_EQ(localizer->localizeStr("Cancel"), "Abbrechen");
}
