/*
 * These tests cover plat::Bundle against a temporary folder: resource paths, Info.plist strings,
 * and the choice of string table by locale environment. They also check passing over tables that
 * are unreadable, nested too deeply or too costly, and answering from one read per bundle even
 * when the disk changes. Threads querying at once are checked too. Each case that needs new files
 * or a new locale builds a fresh Bundle, because a Bundle keeps what it first read.
 */
#include "Bundle.h"

#include "HostilePropertyList.h"
#include "MemoryLimitedChild.h"
#include "NestedPropertyList.h"
#include "TranslationTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The result is a minimal Info.plist with CFBundleVersion as its only key.
std::string InfoPlistWithVersion(const std::string& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
           "<key>CFBundleVersion</key><string>" + version + "</string></dict></plist>";
}

class BundleTest : public testing::Test {
protected:
    TranslationTestFiles files;
    // files is declared before bundle, so the folder exists by the time bundle is built from it.
    plat::Bundle bundle { files.BundleFolder() };
};

} // namespace

TEST(MainBundle, LiesInShareBesideTheExecutable)
{
    // readlink writes no terminator; the zeroed buffer and the size minus one keep the path
    // terminated. For example, /opt/x/bin/Tool must give /opt/x/share/Tool.
    char executable[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof executable - 1), 0);
    std::string path = executable;
    std::string name = path.substr(path.rfind('/') + 1);
    std::string binFolder = path.substr(0, path.rfind('/'));
    std::string prefix = binFolder.substr(0, binFolder.rfind('/'));
    EXPECT_EQ(plat::Bundle::Main().Path(), prefix + "/share/" + name);
}

TEST_F(BundleTest, FindsResourcesAndInfoStrings)
{
    TranslationTestFiles::WriteFile(files.BundleFolder() + "/Logo_128x128.png", "png");
    TranslationTestFiles::WriteFile(files.BundleFolder() + "/Info.plist",
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                    "<key>CFBundleVersion</key><string>1.2.3</string>"
                                    "<key>Count</key><integer>3</integer></dict></plist>");
    EXPECT_EQ(bundle.PathForResource("Logo_128x128.png"), files.BundleFolder() + "/Logo_128x128.png");
    EXPECT_FALSE(bundle.PathForResource("missing.png"));
    EXPECT_FALSE(bundle.PathForResource("en.lproj"));
    EXPECT_EQ(bundle.InfoString("CFBundleVersion"), "1.2.3");
    // Count holds an integer, not a string, so InfoString gives nothing for it.
    EXPECT_FALSE(bundle.InfoString("Count"));
    EXPECT_FALSE(bundle.InfoString("NSHumanReadableCopyright"));
    EXPECT_FALSE(plat::Bundle("/nonexistent").InfoString("CFBundleVersion"));
    // One that cannot be read is as one that is missing.
    std::filesystem::remove(files.BundleFolder() + "/Info.plist");
    // A link to /proc/self/mem cannot be read as a plist and counts as missing.
    std::filesystem::create_symlink("/proc/self/mem", files.BundleFolder() + "/Info.plist");
    EXPECT_FALSE(plat::Bundle(files.BundleFolder()).InfoString("CFBundleVersion"));
}

TEST_F(BundleTest, ChoosesTheStringTableByThePreferredLanguages)
{
    files.AddStringTable("de", { { "Cancel", "Abbrechen" } });
    files.AddStringTable("de_AT", { { "Cancel", "Abbrechen (AT)" } });
    files.AddStringTable("fr-CA", { { "Cancel", "Annuler (CA)" } });
    files.AddStringTable("en", { { "Cancel", "Cancel (en)" }, { "Quit", "Quit (en)" } });
    // The first field is a colon-separated list tried in order, and the second is a locale name.
    // For example, de_DE falls back to de, and fr_CA matches the table named fr-CA.
    struct {
        const char* language;
        const char* lang;
        const char* expected;
    } cases[] = {
        { "", "de_DE.UTF-8", "Abbrechen" },    // no de_DE: the bare language
        { "", "de_AT.UTF-8", "Abbrechen (AT)" },
        { "", "fr_CA.UTF-8", "Annuler (CA)" },
        { "it:de", "it_IT.UTF-8", "Abbrechen" }, // no Italian table: the next language
        { "", "ja_JP.UTF-8", "Cancel (en)" },  // the development localisation last
        { "", "C", "Cancel (en)" },
    };
    for (const auto& c : cases) {
        // A new Bundle is built each time, since one bundle answers from its first reading.
        ScopedLocaleEnvironment environment(c.language, c.lang);
        SCOPED_TRACE(std::string(c.language) + " " + c.lang);
        EXPECT_EQ(plat::Bundle(files.BundleFolder()).LocalizedString("Cancel"), c.expected);
    }
}

TEST_F(BundleTest, AMissingEntryOrTableGivesTheKey)
{
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    EXPECT_EQ(bundle.LocalizedString("Cancel"), "Cancel");
    // The chosen table decides alone: an entry only the English table has is not used.
    files.AddStringTable("de", { { "Cancel", "Abbrechen" }, { "Number", "" } });
    files.AddStringTable("en", { { "Quit", "Quit (en)" } });
    plat::Bundle withTables(files.BundleFolder());
    // "Quit" exists only in the English table, but German was chosen, so the key itself comes
    // back. An empty value is returned as empty, not replaced by the key.
    EXPECT_EQ(withTables.LocalizedString("Quit"), "Quit");
    EXPECT_EQ(withTables.LocalizedString("Number"), "");
    EXPECT_EQ(withTables.LocalizedString(""), "");
    // Once the German table no longer parses, it is passed over and English answers instead.
    TranslationTestFiles::WriteFile(files.BundleFolder() + "/de.lproj/Localizable.strings", "not a plist");
    EXPECT_EQ(plat::Bundle(files.BundleFolder()).LocalizedString("Quit"), "Quit (en)");
}

TEST_F(BundleTest, AStringTableNestedTooDeeplyIsPassedOver)
{
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    files.AddStringTable("en", { { "Quit", "Quit (en)" } });
    const std::string table = files.BundleFolder() + "/de.lproj/Localizable.strings";
    // 300000 levels of nesting, in XML and then binary form, make the table skipped rather than
    // read.
    TranslationTestFiles::WriteFile(table, NestedXmlPropertyList(300000));
    EXPECT_EQ(bundle.LocalizedString("Quit"), "Quit (en)");
    const std::vector<uint8_t> binary = NestedBinaryPropertyList(300000);
    TranslationTestFiles::WriteFile(table, std::string(binary.begin(), binary.end()));
    EXPECT_EQ(plat::Bundle(files.BundleFolder()).LocalizedString("Quit"), "Quit (en)");
}

// Each table and Info.plist is read at most once per bundle, found, refused or
// missing: what is on disk after the first question changes no answer.
TEST_F(BundleTest, ReadsItsStringTableAndInfoPlistOnce)
{
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    const std::string germanTable = files.BundleFolder() + "/de.lproj/Localizable.strings";
    const std::string info = files.BundleFolder() + "/Info.plist";
    TranslationTestFiles::WriteFile(germanTable, "not a plist");
    files.AddStringTable("en", { { "Quit", "Quit (en)" } });
    TranslationTestFiles::WriteFile(info, InfoPlistWithVersion("1.2.3"));
    // This folder does not exist yet, so its answers are those of a missing bundle.
    plat::Bundle empty(files.Root() + "/empty-bundle");
    EXPECT_EQ(bundle.LocalizedString("Quit"), "Quit (en)");
    EXPECT_EQ(bundle.InfoString("CFBundleVersion"), "1.2.3");
    EXPECT_EQ(empty.LocalizedString("Quit"), "Quit");
    EXPECT_FALSE(empty.InfoString("CFBundleVersion"));

    files.AddStringTable("de", { { "Quit", "Beenden" } });
    std::filesystem::remove_all(files.BundleFolder() + "/en.lproj");
    TranslationTestFiles::WriteFile(info, InfoPlistWithVersion("9.9.9"));
    std::filesystem::create_directories(empty.Path());
    std::filesystem::copy(files.BundleFolder() + "/de.lproj", empty.Path() + "/de.lproj");
    std::filesystem::copy(info, empty.Path() + "/Info.plist");
    // After the disk changes, the same objects repeat their first answers, including the empty
    // bundle's missing ones. Only the fresh Bundle sees German and 9.9.9.
    EXPECT_EQ(bundle.LocalizedString("Quit"), "Quit (en)");
    EXPECT_EQ(bundle.InfoString("CFBundleVersion"), "1.2.3");
    EXPECT_EQ(empty.LocalizedString("Quit"), "Quit");
    EXPECT_FALSE(empty.InfoString("CFBundleVersion"));

    plat::Bundle fresh(files.BundleFolder());
    EXPECT_EQ(fresh.LocalizedString("Quit"), "Beenden");
    EXPECT_EQ(fresh.InfoString("CFBundleVersion"), "9.9.9");
}

TEST_F(BundleTest, ThreadsAskingAtOnceGetTheSameAnswers)
{
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    files.AddStringTable("de", { { "Quit", "Beenden" } });
    TranslationTestFiles::WriteFile(files.BundleFolder() + "/Info.plist", InfoPlistWithVersion("1.2.3"));
    std::vector<std::string> answers(8);
    {
        // The jthreads join when this scope ends, so every answer is written before it is
        // compared.
        std::vector<std::jthread> threads;
        for (auto& answer : answers) {
            threads.emplace_back([this, &answer] {
                answer = bundle.LocalizedString("Quit") + " " + bundle.InfoString("CFBundleVersion").value_or("");
            });
        }
    }
    EXPECT_EQ(answers, std::vector<std::string>(answers.size(), "Beenden 1.2.3"));
}

class HostileStringTable : public testing::TestWithParam<HostilePropertyList> {};

TEST_P(HostileStringTable, IsReadWholeOrPassedOverWithinTheMemoryBudget)
{
    const HostilePropertyList& list = GetParam();
    TranslationTestFiles files;
    plat::Bundle bundle { files.BundleFolder() };
    ScopedLocaleEnvironment environment("", "de_DE.UTF-8");
    files.AddStringTable("en", { { "Quit", "Quit (en)" } });
    std::filesystem::create_directories(files.BundleFolder() + "/de.lproj");
    list.PlaceAt(files.BundleFolder() + "/de.lproj/Localizable.strings");
    // The child returns 1 if the hostile German table was read, 0 if it was passed over for
    // English, and 2 for anything else. A crash or running past the budget gives yet another
    // status.
    const int status = RunInMemoryLimitedChild(kPropertyListMemoryBudget, [&] {
        const std::string text = bundle.LocalizedString("Quit");
        return text == "Beenden" ? 1 : (text == "Quit (en)" ? 0 : 2);
    });
    EXPECT_EQ(status, list.readable ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, HostileStringTable, testing::ValuesIn(HostilePropertyList::All()),
                         [](const auto& info) { return info.param.name; });

TEST_F(BundleTest, SetMainForTestingReplacesTheMainBundle)
{
    // This replaces what Main returns for the rest of the process.
    plat::Bundle::SetMainForTesting(files.BundleFolder());
    EXPECT_EQ(plat::Bundle::Main().Path(), files.BundleFolder());
}
