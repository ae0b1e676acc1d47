/*
 * Builds translation fixtures under a fresh temporary root. AddCatalog writes a .po source and
 * compiles it with msgfmt through Run, AddStringTable writes an XML property list, WriteFile
 * creates the folders both need, and PatchFile rewrites bytes in place. ScopedLocaleEnvironment
 * saves the four locale variables, sets or unsets them, and restores them on destruction.
 */
#include "TranslationTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp, so msgfmt runs with the test's current environment, including any locale
// variables the test has set.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Builds a .po string literal: quotes and backslashes get a backslash, and a newline becomes
// backslash-n, so the text a"b becomes "a\"b" with surrounding quotes.
std::string PoQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string XmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Runs the program found on PATH and waits for it. The result is -1 for a failed spawn, a failed
// wait or a child ended by a signal; otherwise it is the child's exit status.
int Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TranslationTestFiles::TranslationTestFiles()
{
    std::string pattern = (fs::temp_directory_path() / "pellion-l10n-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string's own buffer, so root_ gets the name of the
    // created folder.
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "mkdtemp failed for " << pattern;
    root_ = pattern;
    fs::create_directories(BundleFolder());
}

TranslationTestFiles::~TranslationTestFiles()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string TranslationTestFiles::CatalogPath(const std::string& folder, const std::string& domain) const
{
    return root_ + "/usr/local/share/Locale/" + folder + "/LC_MESSAGES/" + domain + ".mo";
}

void TranslationTestFiles::AddCatalog(const std::string& folder, const Entries& entries, const std::string& domain)
{
    // The header entry, which has an empty id, declares UTF-8, so msgfmt accepts translations
    // outside ASCII.
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const auto& [id, translation] : entries)
        po += "\nmsgid " + PoQuoted(id) + "\nmsgstr " + PoQuoted(translation) + "\n";
    std::string catalog = CatalogPath(folder, domain);
    // Dropping ".mo" puts the source beside the catalog, for example .../de/LC_MESSAGES/Common.po,
    // and WriteFile also creates the folder that msgfmt writes into.
    std::string source = catalog.substr(0, catalog.size() - 3) + ".po";
    WriteFile(source, po);
    // A nonzero result fails the test and returns from this function.
    ASSERT_EQ(Run({ "msgfmt", "-o", catalog, source }), 0) << "msgfmt failed on " << source;
}

void TranslationTestFiles::AddStringTable(const std::string& localization,
                                          const std::map<std::string, std::string>& entries)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [key, value] : entries)
        xml += "<key>" + XmlEscaped(key) + "</key><string>" + XmlEscaped(value) + "</string>\n";
    xml += "</dict></plist>\n";
    WriteFile(BundleFolder() + "/" + localization + ".lproj/Localizable.strings", xml);
}

void TranslationTestFiles::WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void TranslationTestFiles::PatchFile(const std::string& path, const std::string& from, const std::string& to)
{
    // With equal lengths, every later byte stays at its offset, and the tables in a compiled
    // catalog refer to those offsets.
    ASSERT_EQ(from.size(), to.size());
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t position = bytes.find(from);
    ASSERT_NE(position, std::string::npos) << "nothing to patch in " << path;
    bytes.replace(position, from.size(), to);
    WriteFile(path, bytes);
}

ScopedLocaleEnvironment::ScopedLocaleEnvironment(const std::string& language, const std::string& lcAll,
                                                 const std::string& lcMessages, const std::string& lang)
{
    const std::pair<const char*, const std::string*> settings[] = {
        { "LANGUAGE", &language }, { "LC_ALL", &lcAll }, { "LC_MESSAGES", &lcMessages }, { "LANG", &lang }
    };
    for (const auto& [name, value] : settings) {
        const char* old = std::getenv(name);
        // The old value is saved before the variable changes, so the destructor can restore it, or
        // unset it if it was absent.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value->empty())
            unsetenv(name);
        else
            setenv(name, value->c_str(), 1);
    }
}

ScopedLocaleEnvironment::~ScopedLocaleEnvironment()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}
