/*
 * Checks the shared table of localizable texts and the one instance that fills it from a string
 * table and a compiled catalog. Each fixture case points the file-system root and main bundle at
 * freshly written translation files, sets locale variables, and runs its checks in a child
 * process. RunCheckInChild gathers gtest failures there, prints them to stderr and exits with 0 or
 * 1, and InFreshProcess expects 0. Taken together, the cases show a text going from its English
 * form, to the string table's entry for it, to the catalog's translation of that entry, with
 * translations that are not UTF-8 skipped.
 */
#include "MACC_CommonLocalization.h"

#include "Bundle.h"
#include "FileSystemRoot.h"
#include "Format.h"
#include "TranslationTestFiles.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Runs `check` and reports its failures on stderr; exits with their count.
[[noreturn]] void RunCheckInChild(const std::function<void()>& check)
{
    // The child's failures are collected here so they can be printed and turned into the exit code
    // that the parent's EXPECT_EXIT checks.
    testing::TestPartResultArray failures;
    {
        // INTERCEPT_ONLY_CURRENT_THREAD captures assertions made on this thread only; the reporter
        // is removed when the block ends, before the failures are printed.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        check();
    }
    for (int i = 0; i < failures.size(); ++i) {
        const auto& failure = failures.GetTestPartResult(i);
        // Each failure is printed as file:line: message, so the parent's death-test report shows
        // where the child failed.
        std::fprintf(stderr, "%s:%d: %s\n", failure.file_name(), failure.line_number(), failure.message());
    }
    // std::_Exit ends the child at once, without atexit handlers or static destructors; any number
    // of failures gives status 1, none gives 0.
    std::_Exit(failures.size() == 0 ? 0 : 1);
}

// The instance is made once per process, so every case runs in a child
// process of its own.
void InFreshProcess(const std::function<void()>& check)
{
    // The empty pattern matches any stderr, so only exit code 0 decides; a child that crashes or
    // exits with 1 fails the case.
    EXPECT_EXIT(RunCheckInChild(check), testing::ExitedWithCode(0), "");
}

// The constructor runs before the test body, so the root and bundle already point at `files` when
// a case writes its tables and starts its child.
class CommonLocalizationTest : public testing::Test {
protected:
    CommonLocalizationTest()
    {
        plat::FileSystemRoot::SetForTesting(files.Root());
        plat::Bundle::SetMainForTesting(files.BundleFolder());
    }
    // Puts the file-system root back at "/" for later tests; `files` itself is destroyed after
    // this body runs.
    ~CommonLocalizationTest() override { plat::FileSystemRoot::SetForTesting("/"); }

    TranslationTestFiles files;
};

} // namespace

TEST(CommonLocalizationTable, HoldsTheEnglishTextsInDeclaredOrder)
{
    // The spot checks pin six indexes of kTextProperties, so reordering the table breaks this
    // case.
    const auto& table = MACC_CommonLocalization::kTextProperties;
    EXPECT_STREQ(table[0].englishText, "Cancel");
    EXPECT_STREQ(table[4].englishText, "Input for: \"%@\" is not allowed to match the input of: \"%@\".");
    EXPECT_STREQ(table[12].englishText, "Registering the pellion token driver...");
    EXPECT_STREQ(table[29].englishText, "You need to unlock your %s first before using it again");
    EXPECT_STREQ(table[30].englishText, "About");
    EXPECT_STREQ(table[34].englishText,
                 "After quitting Corvane, your inserted smart cards may behave unexpectedly.");
    // Every pair is compared once: for n entries that is n(n-1)/2 pairs, each required to differ
    // in both member pointer and English text; the streamed i and j name a clashing pair.
    for (size_t i = 0; i < std::size(table); ++i) {
        for (size_t j = i + 1; j < std::size(table); ++j) {
            EXPECT_NE(table[i].variable, table[j].variable) << i << " " << j;
            EXPECT_STRNE(table[i].englishText, table[j].englishText) << i << " " << j;
        }
    }
}

TEST_F(CommonLocalizationTest, WithoutStringTableAndCatalogEveryTextIsEnglish)
{
    // Only LANG is set to German, with LANGUAGE empty; it is set in the parent before the child
    // starts, so the child sees it.
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    InFreshProcess([] {
        auto texts = MACC_CommonLocalization::GetInstance();
        for (const auto& property : MACC_CommonLocalization::kTextProperties)
            EXPECT_EQ((*texts).*property.variable, property.englishText);
        EXPECT_EQ(texts->TEXT_CANCEL(), "Cancel");
        EXPECT_EQ(texts->TEXT_CONSEQUENCES_OF_QUIT(),
                  "After quitting Corvane, your inserted smart cards may behave unexpectedly.");
        // TEXT_MAYBE stays nullopt when no file translates it, while the table's texts fall back
        // to English.
        EXPECT_EQ(texts->TEXT_MAYBE(), std::nullopt);
    });
}

TEST_F(CommonLocalizationTest, TheCatalogIsAskedForWhatTheStringTableGives)
{
    // Tracing the rows: Cancel has no table entry, so the catalog is asked for "Cancel" and gives
    // Abbrechen. No maps to Nein, which the catalog lacks, so its "No" row is never used. Yes maps
    // to Jawohl, which the catalog turns into Ja. Quit stays Beenden, and Invalid Input is in
    // neither file and stays English.
    files.AddStringTable("de", { { "No", "Nein" }, { "Yes", "Jawohl" }, { "Quit", "Beenden" } });
    files.AddCatalog("de", { { "Cancel", "Abbrechen" },     // no table entry: the English text is asked
                             { "No", "Non" },               // the table's entry is asked, not the English text
                             { "Jawohl", "Ja" },            // the table's entry has a translation
                             { "About", "\xC3\x9C" "ber" } });
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    InFreshProcess([] {
        auto texts = MACC_CommonLocalization::GetInstance();
        EXPECT_EQ(texts->TEXT_CANCEL(), "Abbrechen");
        EXPECT_EQ(texts->TEXT_NO(), "Nein");
        EXPECT_EQ(texts->TEXT_YES(), "Ja");
        EXPECT_EQ(texts->TEXT_QUIT(), "Beenden");
        EXPECT_EQ(texts->TEXT_ABOUT(), "\xC3\x9C" "ber");
        EXPECT_EQ(texts->TEXT_INVALID_INPUT(), "Invalid Input");
        EXPECT_EQ(texts->TEXT_MAYBE(), std::nullopt);
    });
}

TEST_F(CommonLocalizationTest, TranslatedTextsKeepTheirLettersWithOrWithoutACountry)
{
    files.AddStringTable("de", { { "Please confirm", "Bitte best\xC3\xA4tigen" } });
    files.AddCatalog("de", { { "About", "\xC3\x9C" "ber" } });
    // The eight rows give German through LANG with or without a country or charset, through
    // LANGUAGE over a C or English LANG, through LC_ALL over an English LANG, and through
    // LC_MESSAGES alone.
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
    } settings[] = {
        { "", "", "", "de_DE.UTF-8" },
        { "", "", "", "de.UTF-8" },
        { "", "", "", "de" },
        { "de", "", "", "" },
        { "de", "", "", "C" },
        { "de", "", "", "en_US.UTF-8" },
        { "", "de.UTF-8", "", "en_US.UTF-8" },
        { "", "", "de", "" },
    };
    for (const auto& s : settings) {
        // The trace labels each failure with the four variables of its row.
        SCOPED_TRACE(std::string("LANGUAGE=") + s.language + " LC_ALL=" + s.lcAll + " LC_MESSAGES=" + s.lcMessages
                     + " LANG=" + s.lang);
        // Destroyed at the end of each iteration, so every row starts from its own variables and
        // its own child process.
        ScopedLocaleEnvironment environment(s.language, s.lcAll, s.lcMessages, s.lang);
        InFreshProcess([] {
            auto texts = MACC_CommonLocalization::GetInstance();
            EXPECT_EQ(texts->TEXT_PLEASE_CONFIRM(), "Bitte best\xC3\xA4tigen");
            EXPECT_EQ(texts->TEXT_ABOUT(), "\xC3\x9C" "ber");
            // Cancel is in neither file, so it stays English in every row.
            EXPECT_EQ(texts->TEXT_CANCEL(), "Cancel");
        });
    }
}

TEST_F(CommonLocalizationTest, ALocaleThatCannotBeGeneratedStripsTheNonAsciiBytes)
{
    files.AddStringTable("de", { { "Please confirm", "Bitte best\xC3\xA4tigen" } });
    // The catalog file holds text that is not a catalog; the expected results show the table's
    // non-ASCII bytes \xC3\xA4 are dropped rather than kept.
    TranslationTestFiles::WriteFile(files.CatalogPath("de"), "malformed catalog file of some length");
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    InFreshProcess([] {
        auto texts = MACC_CommonLocalization::GetInstance();
        EXPECT_EQ(texts->TEXT_PLEASE_CONFIRM(), "Bitte besttigen");
        EXPECT_EQ(texts->TEXT_CANCEL(), "Cancel");
    });
}

TEST_F(CommonLocalizationTest, ATranslationThatIsNotUtf8KeepsTheTextOfTheStringTable)
{
    files.AddStringTable("de", { { "Quit", "Beenden" } });
    // Each '?' is one byte, so patching it with one byte keeps every string length and offset in
    // the built catalog valid.
    files.AddCatalog("de", { { "Cancel", "Abbr?chen" }, { "Beenden", "Schlie?en" }, { "Yes", "Ja" } });
    TranslationTestFiles::PatchFile(files.CatalogPath("de"), "Abbr?chen", "Abbr\xFF" "chen");
    // \xC3 followed by 'e' starts a two-byte UTF-8 sequence that is never completed, just as \xFF
    // is never valid UTF-8.
    TranslationTestFiles::PatchFile(files.CatalogPath("de"), "Schlie?en", "Schlie\xC3" "en");
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    InFreshProcess([] {
        auto texts = MACC_CommonLocalization::GetInstance();
        // Cancel's broken translation falls back to English and Quit's to the table's Beenden,
        // while Yes still translates, so only the broken entries are rejected.
        EXPECT_EQ(texts->TEXT_CANCEL(), "Cancel");
        EXPECT_EQ(texts->TEXT_QUIT(), "Beenden");
        EXPECT_EQ(texts->TEXT_YES(), "Ja");
    });
}

TEST_F(CommonLocalizationTest, AFormatWithWrongPlaceholdersFallsBackToTheEnglishFormat)
{
    // Row 6 is a format that takes a string and a number; the translation given here has three %@
    // placeholders.
    const auto& exceed = MACC_CommonLocalization::kTextProperties[6];
    files.AddCatalog("de", { { exceed.englishText, "Eingabe f\xC3\xBCr \"%@\": mehr als %@ %@ Zeichen" } });
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    InFreshProcess([&exceed] {
        auto texts = MACC_CommonLocalization::GetInstance();
        // The instance keeps the translation as it stands; only FormatOr, given a string and 8,
        // rejects it and formats with the English text instead.
        const std::string& format = texts->FORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS();
        EXPECT_EQ(format, "Eingabe f\xC3\xBCr \"%@\": mehr als %@ %@ Zeichen");
        EXPECT_EQ(plat::FormatOr(format, exceed.englishText, std::string("PIN"), 8),
                  "Input for: \"PIN\" is not allowed to exceed 8 characters.");
    });
}

TEST_F(CommonLocalizationTest, GetInstanceMakesOneInstanceAndLocalizesOnce)
{
    files.AddCatalog("de", { { "Cancel", "Abbrechen" } });
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    // `this` is captured so the child can rewrite the catalog through `files` after the first
    // call.
    InFreshProcess([this] {
        auto first = MACC_CommonLocalization::GetInstance();
        files.AddCatalog("de", { { "Cancel", "Anders" } });
        ScopedLocaleEnvironment english("", "C");
        // The catalog and locale change before this call, yet it returns the same pointer and the
        // text localized by the first call.
        auto second = MACC_CommonLocalization::GetInstance();
        EXPECT_EQ(first, second);
        EXPECT_EQ(second->TEXT_CANCEL(), "Abbrechen");
        // The setter writes to the one shared instance, so a later GetInstance reads the new text.
        first->setTEXT_CANCEL("Stopp");
        EXPECT_EQ(MACC_CommonLocalization::GetInstance()->TEXT_CANCEL(), "Stopp");
    });
}
