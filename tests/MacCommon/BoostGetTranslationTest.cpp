/*
 * Checks boost_get_translation for narrow and wide ids against real message catalogs written to
 * disk. The fixture writes German catalogs for three domains and builds a locale from them with
 * Boost.Locale's posix backend. Each case then installs a locale and a domain count through Use
 * before looking an id up. The count says how many domains are asked, from the highest index down,
 * and the first one with an entry wins. A facet that throws on every lookup checks how standard
 * exceptions become the toolkit's exception type.
 */
#include "boost_get_translation.h"

#include "TranslationTestFiles.h"
#include "zel/Exception.h"

#include <gtest/gtest.h>

#include <boost/locale/generator.hpp>
#include <boost/locale/localization_backend.hpp>
#include <boost/locale/message.hpp>
#include <boost/mpl/vector.hpp>

#include <stdexcept>

namespace {

using TranslationException = zel::ExceptionEx<zel::RuntimeException, boost::mpl::vector1<std::exception>>;

// A message catalog whose every lookup fails.
class FailingCatalog : public boost::locale::message_format<char> {
public:
    explicit FailingCatalog(std::string what)
        : what_(std::move(what))
    {
    }
    // Both lookup overloads throw, so any domain that is asked raises an exception. domain() maps
    // every name to 0, and convert() hands the message back unchanged.
    const char* get(int, const char*, const char*) const override { throw std::runtime_error(what_); }
    const char* get(int, const char*, const char*, int) const override { throw std::runtime_error(what_); }
    int domain(const std::string&) const override { return 0; }
    const char* convert(const char* message, std::string&) const override { return message; }

private:
    std::string what_;
};

// Domains D0, D1 and D2 (indexes 0, 1, 2) in German; the fixture restores the
// process-wide lookup values afterwards.
class BoostGetTranslationTest : public testing::Test {
protected:
    BoostGetTranslationTest()
    {
        // D1 maps Same to itself and has no Cancel, which lets the cases see a miss fall through
        // to D0.
        files.AddCatalog("de", { { "Cancel", "Abbrechen 0" }, { "Same", "Same" }, { "Gr\xC3\xBC\xC3\x9F" "e", "Hallo \xC3\xBC" },
                                 { "AB", "AB" }, { "Bad", "B?d" } }, "D0");
        files.AddCatalog("de", { { "Same", "Same" }, { "Only0", "Only0" } }, "D1");
        files.AddCatalog("de", { { "Cancel", "Abbrechen 2" } }, "D2");
        // The replacement is as long as B?d, so nothing else in the compiled catalog shifts. It
        // gives D0's translation of Bad a byte that is not UTF-8.
        TranslationTestFiles::PatchFile(files.CatalogPath("de", "D0"), "B?d", "B\xFF" "d");
        auto backends = boost::locale::localization_backend_manager::global();
        backends.select("posix");
        boost::locale::generator generator(backends);
        // Byte strings only: wide facets would refuse the catalog with bytes that are not UTF-8.
        generator.categories(boost::locale::message_facet);
        generator.characters(boost::locale::char_facet);
        generator.add_messages_path(files.Root() + "/usr/local/share/Locale");
        // Domains are added in this order, which gives D0, D1 and D2 the indexes 0, 1 and 2.
        for (const char* domain : { "D0", "D1", "D2" })
            generator.add_messages_domain(domain);
        german = generator.generate("de_DE.UTF-8");
    }
    ~BoostGetTranslationTest() override
    {
        // Resets the process-wide values so later tests start with no domains and the locale
        // captured at construction.
        global::message_domains = 0;
        global::translator_locale = startLocale;
    }

    void Use(const std::locale& locale, uint64_t domains)
    {
        global::translator_locale = locale;
        global::message_domains = domains;
    }

    TranslationTestFiles files;
    // Members are initialized before the constructor body runs, so this captures the locale in
    // place before any test calls Use.
    std::locale startLocale = global::translator_locale;
    std::locale german;
};

} // namespace

TEST_F(BoostGetTranslationTest, NarrowIdsThroughTheDomainChain)
{
    // A count of 3 asks D2, D1 and D0 in that order, and Cancel is found in D2. A count of 2
    // starts at D1, which lacks Cancel, so D0's entry wins.
    const struct {
        uint64_t domains;
        const char* id;
        const char* expected;
    } cases[] = {
        { 0, "Cancel", "Cancel" },
        { 3, "Cancel", "Abbrechen 2" }, // the highest domain first
        { 2, "Cancel", "Abbrechen 0" }, // domain 1 has no entry
        { 2, "Same", "Same" },          // both give the id back
        { 2, "Missing", "Missing" },
        { 3, "", "" },
        { 1, "Gr\xC3\xBC\xC3\x9F" "e", "Hallo \xC3\xBC" },
        { 1, "Bad", "B\xFF" "d" }, // the narrow lookup passes bytes as they are
    };
    for (const auto& c : cases) {
        Use(german, c.domains);
        EXPECT_EQ(boost_get_translation<char>(c.id), c.expected) << c.id << " with " << c.domains;
    }
    // A null id yields an empty string rather than failing.
    EXPECT_EQ(boost_get_translation<char>(nullptr), "");
}

TEST_F(BoostGetTranslationTest, WideIdsThroughTheDomainChain)
{
    // Both ids hold code units outside the Unicode scalar range. They must come back unchanged
    // whether or not any domain is asked.
    const std::wstring beyondUnicode = std::wstring(L"A") + wchar_t(0x110000) + L"B";
    const std::wstring withSurrogate = std::wstring(L"A") + wchar_t(0xD800) + L"B";
    const struct {
        uint64_t domains;
        std::wstring id;
        std::wstring expected;
    } cases[] = {
        { 0, beyondUnicode, beyondUnicode },
        { 3, L"Cancel", L"Abbrechen 2" },
        { 2, L"Cancel", L"Abbrechen 0" },
        { 2, L"Same", L"Same" },
        { 3, L"", L"" },
        { 1, L"Gr\u00FC\u00DFe", L"Hallo \u00FC" },
        { 1, withSurrogate, withSurrogate }, // "AB" gives its UTF-8 form back
        { 1, beyondUnicode, beyondUnicode },
        { 1, L"Bad", L"Bd" }, // bytes that are not UTF-8 are left out
    };
    for (const auto& c : cases) {
        Use(german, c.domains);
        EXPECT_EQ(boost_get_translation<wchar_t>(c.id.c_str()), c.expected) << c.domains;
    }
    EXPECT_EQ(boost_get_translation<wchar_t>(nullptr), L"");
}

TEST_F(BoostGetTranslationTest, TheStartLocaleHasNoCatalogsAndStripsNonAsciiBytes)
{
    // The start locale has no catalogs, so even with two domains the id comes back, minus its
    // non-ASCII bytes, in both widths.
    Use(startLocale, 2);
    EXPECT_EQ(boost_get_translation<char>("Cancel"), "Cancel");
    EXPECT_EQ(boost_get_translation<char>("Gr\xC3\xBC\xC3\x9F" "e"), "Gre");
    EXPECT_EQ(boost_get_translation<wchar_t>(L"Gr\u00FC\u00DFe"), L"Gre");
}

TEST_F(BoostGetTranslationTest, AStandardExceptionBecomesTheToolkitException)
{
    // Each failing text is tried once in both widths. The empty one shows what() falling back to
    // the exception type's name.
    for (const char* what : { "catalog broken", "" }) {
        // std::locale takes ownership of the facet allocated here. With a count of 1 only domain 0
        // is asked, and that lookup throws.
        Use(std::locale(std::locale::classic(), new FailingCatalog(what)), 1);
        std::unique_ptr<zel::Exception> narrow;
        std::unique_ptr<zel::Exception> wide;
        try {
            boost_get_translation<char>("Cancel");
        } catch (const TranslationException& caught) {
            // Clone keeps a copy after the handler ends, so both widths can be checked in one
            // loop.
            narrow.reset(caught.Clone());
        }
        try {
            // The wide lookup also reaches this char facet, since it must throw as well.
            boost_get_translation<wchar_t>(L"Cancel");
        } catch (const zel::RuntimeException& caught) {
            wide.reset(caught.Clone());
        }
        // Both widths must yield id 20, an empty second text and code 0. The carried
        // std::exception's what() must match a default one, so the runtime_error's text is not in
        // the carried object.
        for (const auto& exception : { narrow.get(), wide.get() }) {
            ASSERT_NE(exception, nullptr);
            EXPECT_EQ(exception->GetId(), 20);
            EXPECT_TRUE(exception->HasData());
            EXPECT_STREQ(exception->what(), *what ? what : typeid(TranslationException).name());
            EXPECT_STREQ(exception->GetSecondText(), "");
            EXPECT_EQ(exception->GetCode(), 0);
            auto carried = static_cast<const std::exception*>(exception->value_by_type(typeid(std::exception)));
            ASSERT_NE(carried, nullptr);
            EXPECT_STREQ(carried->what(), std::exception().what());
        }
    }
}

TEST_F(BoostGetTranslationTest, TheToolkitExceptionIsNoStandardException)
{
    Use(std::locale(std::locale::classic(), new FailingCatalog("catalog broken")), 1);
    bool takenAsStandard = false;
    bool takenAsToolkit = false;
    // std::exception is tried first, and the toolkit exception must pass it and land in the second
    // handler.
    try {
        boost_get_translation<char>("Cancel");
    } catch (const std::exception&) {
        takenAsStandard = true;
    } catch (const zel::Exception&) {
        takenAsToolkit = true;
    }
    EXPECT_FALSE(takenAsStandard);
    EXPECT_TRUE(takenAsToolkit);
    // With a count of 0 no domain is asked.
    Use(std::locale(std::locale::classic(), new FailingCatalog("catalog broken")), 0);
    EXPECT_EQ(boost_get_translation<char>("Cancel"), "Cancel");
}
