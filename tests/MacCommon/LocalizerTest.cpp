/*
 * Checks MACC_Localizer, which picks a locale from the user's language settings and reads a
 * domain's translations from compiled catalogs under the test root. LocaleNameFor's cases show how
 * a locale name is built. The fixture cases then write catalogs per language folder, set locale
 * variables and check localizeStr, which gives the translated text, the input unchanged, the input
 * with bytes removed when the locale can't be made, or nullopt for a translation that is not
 * UTF-8. Helpers read and patch catalog header words and call msgfmt to build catalogs with a
 * chosen byte order, hash table or header, so that malformed catalogs can be made from valid ones.
 */
#include "MACC_Localizer.h"

#include "FileSystemRoot.h"
#include "TranslationTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

const std::string kGreetings = "Gr\xC3\xBC\xC3\x9F" "e"; // "Grüße"

// Header fields of a catalog, as byte offsets.
constexpr size_t kStringCountField = 8;
// Offsets follow the GNU .mo header: the string count at 8, the hash table size at 20 and its
// offset at 24.
constexpr size_t kHashSizeField = 20;
constexpr size_t kHashOffsetField = 24;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << path;
    // The extra parentheses keep the first iterator from being read as a function parameter.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A catalog committed with the fuzzer's seeds.
std::string FuzzSeed(const std::string& name)
{
    // Seed catalogs are read from the corpus folder under the source directory given at build
    // time.
    return ReadFile(std::string(PELLION_SOURCE_DIR) + "/bench/corpus/config-catalog/" + name);
}

// Words of a little-endian catalog.
uint32_t WordAt(const std::string& bytes, size_t offset)
{
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i)
        word |= uint32_t(static_cast<unsigned char>(bytes.at(offset + i))) << (8 * i);
    return word;
}

void SetWord(std::string& bytes, size_t offset, uint32_t word)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<char>(word >> (8 * i));
}

// A German catalog of "Cancel" made by msgfmt with `options`, with `header`
// as its header entry.
std::string GermanCatalog(const std::string& options = "",
                          const std::string& header = "Content-Type: text/plain; charset=UTF-8\\n")
{
    // Works in its own temporary folder; the catalog is read into memory before `files` goes out
    // of scope.
    TranslationTestFiles files;
    std::string source = files.Root() + "/Common.po";
    std::string catalog = files.Root() + "/Common.mo";
    // The empty msgid carries the header; Cancel is the only message.
    TranslationTestFiles::WriteFile(source, "msgid \"\"\nmsgstr \"" + header + "\"\n\n"
                                            "msgid \"Cancel\"\nmsgstr \"Abbrechen\"\n");
    // Paths are single-quoted for the shell; `options` and `header` are passed through as given.
    std::string command = "msgfmt " + options + " -o '" + catalog + "' '" + source + "'";
    // A failing msgfmt fails the expectation, but the catalog path is still read.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(catalog);
}

// Asserts that the localizer, made in a German locale, translates nothing.
void ExpectNothingTranslatedInGerman()
{
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    auto localizer = MACC_Localizer::WithDomain("Common");
    // The English text comes back and kGreetings loses its four non-ASCII bytes, which shows that
    // the German locale was not made.
    EXPECT_EQ(localizer->localizeStr("Cancel"), "Cancel");
    EXPECT_EQ(localizer->localizeStr(kGreetings), "Gre");
}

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
    // Tracing rows: zh-Hans-CN with CN gives zh_CN, dropping the script. en-GB with DE gives
    // en_DE, so the country argument wins over the language's region. No language gives en_US
    // without a charset. No country gives the language alone with .UTF-8, so de-AT becomes
    // de.UTF-8.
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
        { { "de" }, std::nullopt, "de.UTF-8" },
        { { "de-AT" }, std::nullopt, "de.UTF-8" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MACC_Localizer::LocaleNameFor(c.languages, c.country), c.name) << c.name;
}

TEST_F(LocalizerTest, TranslatesFromTheLanguageFolderForLanguageAndCountry)
{
    // A second catalog in the same folder, under domain Other, gives that domain its own
    // translation of Cancel.
    files.AddCatalog("de", { { "Cancel", "Abbrechen" }, { "Yes", "Ja" } });
    files.AddCatalog("de", { { "Cancel", "Anders" } }, "Other");
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    auto localizer = MACC_Localizer::WithDomain("Common");
    EXPECT_EQ(localizer->localizeStr("Cancel"), "Abbrechen");
    EXPECT_EQ(localizer->localizeStr("Yes"), "Ja");
    EXPECT_EQ(localizer->localizeStr("No"), "No");
    // Untranslated texts come back as given, non-ASCII bytes included, because the locale is
    // UTF-8.
    EXPECT_EQ(localizer->localizeStr(kGreetings), kGreetings);
    EXPECT_EQ(localizer->localizeStr(""), "");
    EXPECT_EQ(Localize("Cancel", "Other"), "Anders");
}

TEST_F(LocalizerTest, TheLanguageAndCountryFolderComesBeforeTheLanguageFolder)
{
    files.AddCatalog("de", { { "Cancel", "Abbrechen" } });
    // Both folders translate Cancel; a de_AT locale takes the de_AT catalog.
    files.AddCatalog("de_AT", { { "Cancel", "Abbrechen (AT)" } });
    ScopedLocaleEnvironment environment("", "de_AT.UTF-8");
    EXPECT_EQ(Localize("Cancel"), "Abbrechen (AT)");
}

TEST_F(LocalizerTest, WithoutACatalogEveryTextComesBackUnchanged)
{
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    // Without any catalog, the byte 0x7F, non-ASCII bytes and the empty string all come back
    // unchanged.
    for (const std::string& text : { std::string("Cancel"), kGreetings, std::string("a\x7F" "b"), std::string() })
        EXPECT_EQ(Localize(text), text);
}

TEST_F(LocalizerTest, WithoutAPreferredLanguageTheLocaleIsPlainAsciiEnUS)
{
    files.AddCatalog("en_US", { { "Cancel", "Cancel (US)" } });
    // LANG=C with no LANGUAGE gives the en_US locale, whose catalog folder en_US is used.
    ScopedLocaleEnvironment environment("", "C");
    EXPECT_EQ(Localize("Cancel"), "Cancel (US)");
    EXPECT_EQ(Localize("a\x7F" "b"), "a\x7F" "b");
    // The plain ASCII locale keeps 0x7F but drops kGreetings' non-ASCII bytes, leaving Gre.
    EXPECT_EQ(Localize(kGreetings), "Gre");
}

TEST_F(LocalizerTest, WithoutACountryTheLocaleIsUtf8AndTheCatalogOfTheLanguageAloneIsUsed)
{
    files.AddCatalog("de", { { "Cancel", "Abbrechen" }, { "About", "\xC3\x9C" "ber" } });
    files.AddCatalog("de_DE", { { "Cancel", "Abbrechen (DE)" } });
    const struct {
        const char* language;
        const char* lang;
    } settings[] = { { "", "de.UTF-8" }, { "de", "C" } };
    for (const auto& s : settings) {
        SCOPED_TRACE(std::string("LANGUAGE=") + s.language + " LANG=" + s.lang);
        ScopedLocaleEnvironment environment(s.language, s.lang);
        auto localizer = MACC_Localizer::WithDomain("Common");
        EXPECT_EQ(localizer->localizeStr("Cancel"), "Abbrechen");
        EXPECT_EQ(localizer->localizeStr("About"), "\xC3\x9C" "ber");
        EXPECT_EQ(localizer->localizeStr(kGreetings), kGreetings);
    }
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
        // An empty catalog field means a real catalog with a non-ASCII translation, used under
        // LANG=C, where the en_US locale is plain ASCII.
        if (c.catalog.empty())
            caseFiles.AddCatalog(c.folder, { { "Cancel", "Abbr\xC3\xA9" "chen" } });
        else
            TranslationTestFiles::WriteFile(caseFiles.CatalogPath(c.folder), c.catalog);
        ScopedLocaleEnvironment environment("", c.lang);
        auto localizer = MACC_Localizer::WithDomain("Common");
        EXPECT_EQ(localizer->localizeStr("Cancel"), "Cancel");
        EXPECT_EQ(localizer->localizeStr(kGreetings), "Gre");
        // 0x7F is removed too, so only bytes 1 to 126 survive, unlike in a plain ASCII locale that
        // is made, which keeps it.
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
    // A translation that is not UTF-8 gives nullopt rather than the English text, while Yes in the
    // same catalog still translates.
    EXPECT_EQ(localizer->localizeStr("Cancel"), std::nullopt);
    EXPECT_EQ(localizer->localizeStr("Yes"), "Ja");
}

TEST_F(LocalizerTest, TheUsersSettingsAreReadOnceWhenTheLocalizerIsMade)
{
    files.AddCatalog("de", { { "Cancel", "Abbrechen" } });
    std::unique_ptr<MACC_Localizer> localizer;
    {
        ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
        // WithDomain reads the settings while German is set; the later C locale does not change
        // this localizer.
        localizer = MACC_Localizer::WithDomain("Common");
    }
    ScopedLocaleEnvironment environment("", "C");
    EXPECT_EQ(localizer->localizeStr("Cancel"), "Abbrechen");
}

TEST_F(LocalizerTest, AMalformedCatalogIsNotLoadedAndNothingIsTranslated)
{
    const std::string valid = GermanCatalog("--endianness=little");
    std::string hashSizeTwo = valid;
    // A hash table size of 2 is enough for the catalog to be rejected.
    SetWord(hashSizeTwo, kHashSizeField, 2);
    std::string hashEntryBeyondCount = valid;
    uint32_t hashSize = WordAt(valid, kHashSizeField);
    uint32_t hashOffset = WordAt(valid, kHashOffsetField);
    // Every slot gets count+1; hash entries hold 1-based indices, so each slot now names the
    // string one past the last.
    for (uint32_t slot = 0; slot < hashSize; ++slot)
        SetWord(hashEntryBeyondCount, hashOffset + 4 * slot, WordAt(valid, kStringCountField) + 1);

    // 10000 opening parentheses around n, closed to match, give a valid plural formula nested
    // 10000 deep.
    std::string pluralNesting(10000, '(');
    std::string deepPluralFormula = GermanCatalog(
        "", "Content-Type: text/plain; charset=UTF-8\\nPlural-Forms: nplurals=2; plural=" + pluralNesting + "n"
            + std::string(pluralNesting.size(), ')') + ";\\n");

    const struct {
        const char* what;
        std::string catalog;
    } cases[] = {
        { "a key offset outside the file", FuzzSeed("catalog-key-offset-out-of-file.mo") },
        { "a key offset past the end", FuzzSeed("catalog-key-offset-past-end.mo") },
        { "a translation offset past the end", FuzzSeed("catalog-translation-offset-past-end.mo") },
        { "a truncated header", valid.substr(0, 20) },
        { "a hash entry beyond the string count", hashEntryBeyondCount },
        { "a hash table of two entries", hashSizeTwo },
        { "a plural formula nested too deep", deepPluralFormula },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TranslationTestFiles caseFiles;
        plat::FileSystemRoot::SetForTesting(caseFiles.Root());
        TranslationTestFiles::WriteFile(caseFiles.CatalogPath("de"), c.catalog);
        ExpectNothingTranslatedInGerman();
    }
}

TEST_F(LocalizerTest, WellFormedCatalogsInEitherByteOrderAndWithoutAHashTableTranslate)
{
    TranslationTestFiles::WriteFile(files.CatalogPath("de"), FuzzSeed("catalog-de.mo"));
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    EXPECT_EQ(Localize("Cancel"), "Abbrechen");

    // msgfmt builds big-endian, little-endian and hash-free catalogs of the same text, each
    // written into place before its check.
    for (const char* options : { "--endianness=big", "--endianness=little", "--no-hash" }) {
        SCOPED_TRACE(options);
        TranslationTestFiles::WriteFile(files.CatalogPath("de"), GermanCatalog(options));
        EXPECT_EQ(Localize("Cancel"), "Abbrechen");
    }
}

TEST_F(LocalizerTest, TheCatalogCheckedIsTheOneTheLibraryLoads)
{
    std::string malformed = FuzzSeed("catalog-key-offset-past-end.mo");
    {
        SCOPED_TRACE("a malformed catalog for language and country before a valid one for the language");
        files.AddCatalog("de", { { "Cancel", "Abbrechen" } });
        TranslationTestFiles::WriteFile(files.CatalogPath("de_DE"), malformed);
        // The malformed de_DE catalog is the one chosen, so nothing translates even though a valid
        // de catalog exists.
        ExpectNothingTranslatedInGerman();
    }
    {
        SCOPED_TRACE("a valid catalog for language and country before a malformed one for the language");
        TranslationTestFiles caseFiles;
        plat::FileSystemRoot::SetForTesting(caseFiles.Root());
        caseFiles.AddCatalog("de_DE", { { "Cancel", "Abbrechen (DE)" } });
        TranslationTestFiles::WriteFile(caseFiles.CatalogPath("de"), malformed);
        ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
        // The valid de_DE catalog is chosen, so the malformed de catalog beside it does not stop
        // translation.
        EXPECT_EQ(Localize("Cancel"), "Abbrechen (DE)");
    }
}
