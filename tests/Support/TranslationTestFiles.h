#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// A temporary folder that stands in for the file-system root and a program's
/// bundle in translation tests: gettext catalogs compiled by msgfmt below
/// /usr/local/share/Locale, string tables in <bundle>/<name>.lproj. The folder
/// and everything in it is removed with the object.
class TranslationTestFiles {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    TranslationTestFiles();
    ~TranslationTestFiles();
    TranslationTestFiles(const TranslationTestFiles&) = delete;
    TranslationTestFiles& operator=(const TranslationTestFiles&) = delete;

    /// The folder to give FileSystemRoot::SetForTesting.
    const std::string& Root() const { return root_; }
    /// The folder to give Bundle::SetMainForTesting.
    std::string BundleFolder() const { return root_ + "/bundle"; }
    /// Where the catalog of `domain` for the locale folder `folder` (such as
    /// "de" or "de_DE") lies.
    std::string CatalogPath(const std::string& folder, const std::string& domain = "Common") const;

    /// Compiles `entries` (message id, translation), declared as UTF-8, with
    /// msgfmt into the catalog of `domain` in `folder`.
    void AddCatalog(const std::string& folder, const Entries& entries, const std::string& domain = "Common");
    /// Writes the string table <bundle>/<localization>.lproj/Localizable.strings.
    void AddStringTable(const std::string& localization, const std::map<std::string, std::string>& entries);
    /// Writes `bytes` to `path`, creating its folders.
    static void WriteFile(const std::string& path, const std::string& bytes);
    /// Replaces the first `from` in the file with `to` of the same length, for
    /// bytes that msgfmt itself refuses to write.
    static void PatchFile(const std::string& path, const std::string& from, const std::string& to);

private:
    std::string root_;
};

/// Sets LANGUAGE, LC_ALL, LC_MESSAGES and LANG for one test (an empty value
/// unsets the variable) and restores them on destruction.
class ScopedLocaleEnvironment {
public:
    ScopedLocaleEnvironment(const std::string& language, const std::string& lcAll,
                            const std::string& lcMessages, const std::string& lang);
    /// Only LANGUAGE and LANG, the usual pair.
    ScopedLocaleEnvironment(const std::string& language, const std::string& lang)
        : ScopedLocaleEnvironment(language, "", "", lang)
    {
    }
    ~ScopedLocaleEnvironment();
    ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
    ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
