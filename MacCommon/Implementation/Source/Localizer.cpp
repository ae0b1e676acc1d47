#include "MACC_Localizer.h"

#include "FileSystemRoot.h"
#include "Format.h"
#include "Locale.h"
#include "MessageCatalogFile.h"

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/info.hpp>
#include <boost/locale/localization_backend.hpp>
#include <boost/locale/message.hpp>
#include <boost/locale/utf.hpp>

#include <exception>

namespace {

constexpr const char* kCatalogFolder = "/usr/local/share/Locale";
constexpr const char* kLocaleNameWithoutLanguage = "en_US";
constexpr const char* kLocaleNamePattern = "%@_%@.UTF-8";
// Without a country code the name stays UTF-8: a placeholder in the country's
// place would make the library read a plain-ASCII locale, which drops every
// letter outside ASCII. The library then tries the language's folder alone.
constexpr const char* kLocaleNameWithoutCountryPattern = "%@.UTF-8";

// The POSIX backend is the only one the system uses, whatever the process-wide
// default of the library is.
boost::locale::localization_backend_manager PosixBackend()
{
    auto manager = boost::locale::localization_backend_manager::global();
    manager.select("posix");
    return manager;
}

// The language part of an identifier such as "zh-Hans-CN" or "pt_BR": up to
// its first "-", else up to its first "_".
std::string LanguagePart(const std::string& identifier)
{
    for (char separator : { '-', '_' }) {
        size_t position = identifier.find(separator);
        if (position != std::string::npos)
            return identifier.substr(0, position);
    }
    return identifier;
}

// The locale folders the library tries, in its order, for the language,
// country and variant it reads from the locale name.
std::vector<std::string> LocaleFolders(const boost::locale::info& parts)
{
    std::string language = parts.language();
    std::string country = parts.country();
    std::string variant = parts.variant();
    std::vector<std::string> folders;
    if (!country.empty() && !variant.empty())
        folders.push_back(language + "_" + country + "@" + variant);
    if (!variant.empty())
        folders.push_back(language + "@" + variant);
    if (!country.empty())
        folders.push_back(language + "_" + country);
    folders.push_back(language);
    return folders;
}

// The library follows the offsets inside the catalog it loads without checking
// them: a malformed catalog would crash the program or make a lookup throw. It
// loads the first catalog file of the domain that opens, so that one file is
// checked, with the name parts as the library itself reads them.
bool CatalogIsWellFormed(const std::string& localeName, const std::string& catalogFolder, const char* domain)
{
    boost::locale::generator nameReader(PosixBackend());
    nameReader.categories(boost::locale::information_facet);
    std::locale parts = nameReader.generate(localeName);
    std::string fileName = boost::locale::gnu_gettext::messages_info::domain(domain).name + ".mo";
    for (const std::string& folder : LocaleFolders(std::use_facet<boost::locale::info>(parts))) {
        if (auto catalog = MessageCatalogFile::Read(catalogFolder + "/" + folder + "/LC_MESSAGES/" + fileName))
            return catalog->IsWellFormed();
    }
    return true;
}

// What the library answers without a generated locale: the text up to its
// first NUL without the bytes outside 1..126.
std::string Untranslated(const std::string& text)
{
    std::string kept;
    for (const char* byte = text.c_str(); *byte != '\0'; ++byte) {
        if (*byte > 0 && *byte < 127)
            kept += *byte;
    }
    return kept;
}

bool IsValidUtf8(const std::string& text)
{
    using Traits = boost::locale::utf::utf_traits<char>;
    auto position = text.begin();
    while (position != text.end()) {
        auto codePoint = Traits::decode(position, text.end());
        if (codePoint == boost::locale::utf::illegal || codePoint == boost::locale::utf::incomplete)
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<MACC_Localizer> MACC_Localizer::WithDomain(const char* domain)
{
    return std::make_unique<MACC_Localizer>(domain);
}

MACC_Localizer::MACC_Localizer(const char* domain)
    : generator(PosixBackend())
{
    // Only the message lookups of byte strings are needed.
    generator.categories(boost::locale::message_facet);
    generator.characters(boost::locale::char_facet);
    std::string catalogFolder = plat::FileSystemRoot::Resolve(kCatalogFolder);
    generator.add_messages_path(catalogFolder);
    generator.add_messages_domain(domain);

    std::string name = LocaleNameFor(plat::Locale::PreferredLanguages(), plat::Locale::CountryCode());
    // A catalog the library cannot read (too short, malformed, no or an
    // unconvertible character set) leaves the default locale: nothing is
    // translated.
    try {
        if (CatalogIsWellFormed(name, catalogFolder, domain))
            locale = generator.generate(name);
    } catch (const std::exception&) {
    }
}

std::string MACC_Localizer::LocaleNameFor(const std::vector<std::string>& preferredLanguages,
                                          const std::optional<std::string>& countryCode)
{
    if (preferredLanguages.empty())
        return kLocaleNameWithoutLanguage;
    std::string language = LanguagePart(preferredLanguages.front());
    if (!countryCode)
        return plat::Format(kLocaleNameWithoutCountryPattern, language);
    return plat::Format(kLocaleNamePattern, language, *countryCode);
}

std::optional<std::string> MACC_Localizer::localizeStr(const std::string& text) const
{
    std::string translated;
    try {
        translated = boost::locale::gettext(text.c_str(), locale);
    } catch (const std::exception&) {
        // A catalog fault that the library finds only while looking up.
        translated = Untranslated(text);
    }
    if (!IsValidUtf8(translated))
        return std::nullopt;
    return translated;
}
