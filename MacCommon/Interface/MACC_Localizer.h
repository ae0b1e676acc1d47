#pragma once

#include <locale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/locale/generator.hpp>

/// Translates texts through the GNU gettext catalogs of one message domain
/// below "/usr/local/share/Locale", in the user's language. Used by one thread.
class MACC_Localizer {
public:
    /// A new localizer for `domain` (not null), handed to the caller.
    static std::unique_ptr<MACC_Localizer> WithDomain(const char* domain);

    /// Reads the user's language and country once and generates the locale;
    /// when generation fails the localizer translates nothing.
    explicit MACC_Localizer(const char* domain);

    MACC_Localizer(const MACC_Localizer&) = delete;
    MACC_Localizer& operator=(const MACC_Localizer&) = delete;

    /// The translation of `text`, or `text` itself where there is none. Without
    /// a generated locale, bytes outside 1..126 are left out. Absent when the
    /// result is not valid UTF-8 (a faulty catalog entry).
    std::optional<std::string> localizeStr(const std::string& text) const;

    /// The locale name for the user's first preferred language and the current
    /// country code: "<language>_<country>.UTF-8", "<language>.UTF-8" without a
    /// country, "en_US" without any preferred language.
    static std::string LocaleNameFor(const std::vector<std::string>& preferredLanguages,
                                     const std::optional<std::string>& countryCode);

private:
    boost::locale::generator generator;
    std::locale locale;
};
