/*
 * Checks how plat::Locale derives the preferred language list and the country code from LANGUAGE,
 * LC_ALL, LC_MESSAGES and LANG, with one table row per environment.
 */
#include "Locale.h"

#include "TranslationTestFiles.h"

#include <gtest/gtest.h>

namespace {

// The four strings are the values for LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order, and
// the last two fields are what PreferredLanguages and CountryCode must return.
struct LocaleCase {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::vector<std::string> preferredLanguages;
    std::optional<std::string> countryCode;
};

} // namespace

TEST(Locale, ReadsLanguagesAndCountryFromTheEnvironment)
{
    // "de_DE.UTF-8" becomes "de-DE" with country "DE", and the codeset and any @ modifier are
    // dropped. C, POSIX and empty locales give no language. LANGUAGE entries come first, empty and
    // repeated entries are dropped, and the locale follows, so "de:en_GB" with en_US gives de,
    // en-GB, en-US.
    const LocaleCase cases[] = {
        { "", "", "", "de_DE.UTF-8", { "de-DE" }, "DE" },
        { "", "", "", "", {}, std::nullopt },
        { "", "", "", "C", {}, std::nullopt },
        { "", "", "", "C.UTF-8", {}, std::nullopt },
        { "", "POSIX", "", "de_DE.UTF-8", {}, std::nullopt },
        // LC_ALL wins over LC_MESSAGES, which wins over LANG.
        { "", "fr_CA.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", { "fr-CA" }, "CA" },
        { "", "", "it_IT.UTF-8", "de_DE.UTF-8", { "it-IT" }, "IT" },
        // LANGUAGE lists the preferred languages; the locale follows them and
        // alone gives the country.
        { "de:en_GB", "", "", "en_US.UTF-8", { "de", "en-GB", "en-US" }, "US" },
        { "de", "", "", "C", { "de" }, std::nullopt },
        { "de_DE:de_DE", "", "", "de_DE.UTF-8", { "de-DE" }, "DE" },
        { "::pt_BR:", "", "", "", { "pt-BR" }, std::nullopt },
        { "", "", "", "sr_RS@latin", { "sr-RS" }, "RS" },
        { "", "", "", "en", { "en" }, std::nullopt },
        { "", "", "", "de.UTF-8", { "de" }, std::nullopt },
        // Names that could reach outside the catalog and bundle folders are no languages.
        { "../../etc:de", "", "", "x/y_ZZ.UTF-8", { "de" }, std::nullopt },
    };
    for (const auto& c : cases) {
        ScopedLocaleEnvironment environment(c.language, c.lcAll, c.lcMessages, c.lang);
        // The trace names all four values, so a failing row can be told apart from the others.
        SCOPED_TRACE(std::string("LANGUAGE=") + c.language + " LC_ALL=" + c.lcAll +
                     " LC_MESSAGES=" + c.lcMessages + " LANG=" + c.lang);
        EXPECT_EQ(plat::Locale::PreferredLanguages(), c.preferredLanguages);
        EXPECT_EQ(plat::Locale::CountryCode(), c.countryCode);
    }
}
