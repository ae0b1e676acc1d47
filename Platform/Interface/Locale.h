#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

/// The user's language and region, read the way Linux desktop programs read
/// them: LANGUAGE (a colon-separated list), then the first of LC_ALL,
/// LC_MESSAGES and LANG that is set. "C" and "POSIX" name no language.
class Locale {
public:
    /// The preferred languages, most preferred first, as language identifiers
    /// such as "de-DE" (from "de_DE.UTF-8"); empty when the user names none.
    static std::vector<std::string> PreferredLanguages();
    /// The current locale's country or region code, such as "DE"; nothing
    /// when the locale names none.
    static std::optional<std::string> CountryCode();
};

} // namespace plat
