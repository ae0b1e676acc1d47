#include "Locale.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace plat {
namespace {

std::string_view Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The locale that messages follow: the first of these that is set and not empty.
std::string_view MessagesLocale()
{
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        std::string_view value = Variable(name);
        if (!value.empty())
            return value;
    }
    return {};
}

// "de_DE.UTF-8@euro" without its character set and modifier: "de_DE".
std::string_view WithoutCodesetAndModifier(std::string_view name)
{
    return name.substr(0, name.find_first_of(".@"));
}

bool IsIdentifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// These names end up in folder names below the catalog and bundle folders:
// anything but letters, digits, "_" and "-" (a "/" or "..") is not a language.
std::optional<std::string> LanguageIdentifier(std::string_view entry)
{
    std::string_view name = WithoutCodesetAndModifier(entry);
    if (name.empty() || name == "C" || name == "POSIX")
        return std::nullopt;
    if (!std::all_of(name.begin(), name.end(), IsIdentifierCharacter))
        return std::nullopt;
    std::string identifier(name);
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    return identifier;
}

void AddLanguage(std::vector<std::string>& languages, std::string_view entry)
{
    auto identifier = LanguageIdentifier(entry);
    if (identifier && std::find(languages.begin(), languages.end(), *identifier) == languages.end())
        languages.push_back(*std::move(identifier));
}

} // namespace

std::vector<std::string> Locale::PreferredLanguages()
{
    std::vector<std::string> languages;
    std::string_view list = Variable("LANGUAGE");
    while (!list.empty()) {
        size_t end = list.find(':');
        AddLanguage(languages, list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    AddLanguage(languages, MessagesLocale());
    return languages;
}

std::optional<std::string> Locale::CountryCode()
{
    auto identifier = LanguageIdentifier(MessagesLocale());
    if (!identifier)
        return std::nullopt;
    size_t separator = identifier->rfind('-');
    if (separator == std::string::npos || separator + 1 == identifier->size())
        return std::nullopt;
    return identifier->substr(separator + 1);
}

} // namespace plat
