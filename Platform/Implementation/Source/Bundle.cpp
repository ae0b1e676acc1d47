#include "Bundle.h"

#include "Locale.h"
#include "PropertyList.h"

#include <filesystem>
#include <list>
#include <mutex>
#include <system_error>
#include <vector>

namespace plat {
namespace {

namespace fs = std::filesystem;

// The localisation the program was written in, tried after the user's own.
constexpr const char* kDevelopmentLocalizations[] = { "English", "en" };
constexpr const char* kStringTable = "Localizable.strings";

std::mutex mainMutex;

// Every main bundle ever set, the current one last. A test that replaces the
// main bundle must not leave earlier callers with a dangling reference.
std::list<Bundle>& MainBundles()
{
    static std::list<Bundle> bundles;
    return bundles;
}

// <prefix>/bin/<Program> has its bundle at <prefix>/share/<Program>; a
// program that cannot find itself has no bundle (an empty folder name).
std::string MainBundleFolder()
{
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (executable.parent_path() / ".." / "share" / executable.filename()).lexically_normal().string();
}

void AddUnique(std::vector<std::string>& names, std::string name)
{
    for (const auto& known : names) {
        if (known == name)
            return;
    }
    names.push_back(std::move(name));
}

// The .lproj folder names worth trying for one language identifier, most
// specific first: "de-DE" gives de_DE, de-DE, de.
void AddLocalizationNames(std::vector<std::string>& names, const std::string& language)
{
    std::string underscored = language;
    for (char& c : underscored) {
        if (c == '-')
            c = '_';
    }
    AddUnique(names, underscored);
    AddUnique(names, language);
    AddUnique(names, language.substr(0, language.find_first_of("-_")));
}

std::optional<std::string> FileInBundle(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return std::nullopt;
    return folder + "/" + name;
}

std::vector<std::string> LocalizationSearchOrder()
{
    std::vector<std::string> names;
    for (const auto& language : Locale::PreferredLanguages())
        AddLocalizationNames(names, language);
    for (const char* name : kDevelopmentLocalizations)
        AddUnique(names, name);
    return names;
}

// The string table of the first localisation the bundle has, in the user's order.
std::optional<PropertyDictionary> ChosenStringTable(const std::string& folder)
{
    for (const auto& name : LocalizationSearchOrder()) {
        auto path = FileInBundle(folder, name + ".lproj/" + kStringTable);
        if (!path)
            return std::nullopt;
        if (auto table = PropertyList::ReadDictionary(*path))
            return table;
    }
    return std::nullopt;
}

std::optional<std::string> StringEntry(const std::optional<PropertyDictionary>& dictionary,
                                       const std::string& key)
{
    if (!dictionary)
        return std::nullopt;
    auto entry = dictionary->Find(key);
    if (!entry || !entry->String())
        return std::nullopt;
    return *entry->String();
}

} // namespace

const Bundle& Bundle::Main()
{
    std::lock_guard lock(mainMutex);
    auto& bundles = MainBundles();
    if (bundles.empty())
        bundles.emplace_back(MainBundleFolder());
    return bundles.back();
}

void Bundle::SetMainForTesting(const std::string& folder)
{
    std::lock_guard lock(mainMutex);
    MainBundles().emplace_back(folder);
}

Bundle::Bundle(std::string folder)
    : folder_(std::move(folder))
{
}

std::optional<std::string> Bundle::PathForResource(const std::string& name) const
{
    auto path = FileInBundle(folder_, name);
    std::error_code error;
    if (!path || !fs::is_regular_file(*path, error))
        return std::nullopt;
    return path;
}

std::optional<std::string> Bundle::InfoString(const std::string& key) const
{
    return StringEntry(Info(), key);
}

std::string Bundle::LocalizedString(const std::string& key) const
{
    return StringEntry(StringTable(), key).value_or(key);
}

const std::optional<PropertyDictionary>& Bundle::Info() const
{
    std::call_once(infoRead_, [this] {
        if (auto path = FileInBundle(folder_, "Info.plist"))
            info_ = PropertyList::ReadDictionary(*path);
    });
    return info_;
}

// Chosen once: the start asks for dozens of texts, and a large table parsed
// for each would hold it up for seconds.
const std::optional<PropertyDictionary>& Bundle::StringTable() const
{
    std::call_once(stringTableChosen_, [this] { stringTable_ = ChosenStringTable(folder_); });
    return stringTable_;
}

} // namespace plat
