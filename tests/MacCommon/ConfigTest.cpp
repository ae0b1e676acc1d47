/*
 * Checks how a preference property list sets the two switches read by MACC_Config::WriteLogFile
 * and AllowAlphaNumericPIN, which default to off and on. Each loading case writes a file in a
 * scratch folder, runs MACC_Config::Load in a forked child, and compares the child's exit status
 * with Encode of the expected switches. Files come as XML or as binary lists converted from the
 * same XML. The cases cover value types, root shapes, missing, malformed, deeply nested, huge and
 * hostile files, the default path under a test root, repeated loads and concurrent first loads.
 */
#include "MACC_Config.h"

#include "BinaryPropertyList.h"
#include "HostilePropertyList.h"
#include "NestedPropertyList.h"
#include "FileSystemRoot.h"
#include "ForkedChild.h"
#include "MemoryLimitedChild.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

// The load happens once per process, so every case that loads runs in a
// forked child, which answers with its two switches in its exit status.

namespace {

// The two values a child reads back after a load; the defaulted == lets cases compare them.
struct Switches {
    bool writeLogFile;
    bool allowAlphaNumericPIN;
    bool operator==(const Switches&) const = default;
};

// writeLogFile off, allowAlphaNumericPIN on: what the readers answer when no file changed them.
constexpr Switches kDefaults { false, true };

int Encode(Switches switches)
{
    // The result is 10, plus 2 for writeLogFile, plus 1 for allowAlphaNumericPIN, so it runs from
    // 10 to 13: the defaults give 11 and {true, false} gives 12. Starting at 10 keeps every answer
    // apart from the 1 the concurrent case returns when its threads disagree.
    return 10 + (switches.writeLogFile ? 2 : 0) + (switches.allowAlphaNumericPIN ? 1 : 0);
}

int CurrentSwitches()
{
    return Encode({ MACC_Config::WriteLogFile(), MACC_Config::AllowAlphaNumericPIN() });
}

// Wraps a body in the XML declaration, the plist doctype and a plist element, so the case table
// lists only the content.
std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">"
        + body + "</plist>\n";
}

void WriteFile(const std::string& path, const std::string& content)
{
    // Creates missing parent folders, which the default path several levels below the root needs.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode writes the bytes unchanged, as binary property lists need.
    std::ofstream(path, std::ios::binary) << content;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& content)
{
    WriteFile(path, std::string(content.begin(), content.end()));
}

// Load and the readers run only in the child, so the parent process never loads and stays fresh
// for later cases.
int LoadInChild(const std::string& path)
{
    return RunInForkedChild([&] {
        MACC_Config::Load(path.c_str());
        return CurrentSwitches();
    });
}

enum class Form { Xml, Binary };

struct PreferenceCase {
    const char* name;
    const char* plistBody; // inside <plist>
    Switches expected;
};

// Numbers count by value, with nonzero meaning on: 1.5 turns writeLogFile on and 0.0 turns
// allowAlphaNumericPIN off. Strings, dates, data, arrays and nested dictionaries leave their
// switch alone. Keys match only with exact case, and a root other than a dictionary changes
// nothing.
const PreferenceCase kPreferenceCases[] = {
    { "WriteLogFileTrueAlone", "<dict><key>writeLogFile</key><true/></dict>", { true, true } },
    { "AllowAlphaNumericPINFalse", "<dict><key>allowAlphaNumericPIN</key><false/></dict>", { false, false } },
    { "BothSwitchesFlipped", "<dict><key>writeLogFile</key><true/><key>allowAlphaNumericPIN</key><false/></dict>", { true, false } },
    { "IntegersZeroAndOne", "<dict><key>writeLogFile</key><integer>1</integer><key>allowAlphaNumericPIN</key><integer>0</integer></dict>", { true, false } },
    { "Reals", "<dict><key>writeLogFile</key><real>1.5</real><key>allowAlphaNumericPIN</key><real>0.0</real></dict>", { true, false } },
    { "StringYesIsIgnored", "<dict><key>writeLogFile</key><string>YES</string></dict>", kDefaults },
    { "NonNumberLeavesOnlyItsOwnSwitch", "<dict><key>writeLogFile</key><string>true</string><key>allowAlphaNumericPIN</key><false/></dict>", { false, false } },
    { "DatesDataArraysDictionariesAreIgnored",
      "<dict><key>writeLogFile</key><date>2024-03-05T14:07:03Z</date><key>allowAlphaNumericPIN</key><array><false/></array>"
      "<key>other</key><data>AAEC</data><key>nested</key><dict><key>writeLogFile</key><true/></dict></dict>",
      kDefaults },
    { "KeysMatchWithCase", "<dict><key>WriteLogFile</key><true/><key>allowalphanumericpin</key><false/></dict>", kDefaults },
    { "RootArray", "<array><dict><key>writeLogFile</key><true/></dict></array>", kDefaults },
    { "RootBoolean", "<true/>", kDefaults },
    { "EmptyDictionary", "<dict/>", kDefaults },
};

class PreferenceFile : public testing::TestWithParam<std::tuple<PreferenceCase, Form>> {};

TEST_P(PreferenceFile, GivesTheSwitches)
{
    // Each row runs twice, once per form, so the XML and binary forms must give the same switches.
    const auto& [c, form] = GetParam();
    ScratchFolder folder;
    std::string path = folder.Join("prefs.plist");
    if (form == Form::Xml) {
        WriteFile(path, Xml(c.plistBody));
    } else {
        auto binary = BinaryPropertyListFromXml(Xml(c.plistBody));
        // The converted list must start with the binary magic "bplist00", so a conversion that
        // returned XML would not pass as binary.
        ASSERT_FALSE(binary.empty());
        ASSERT_EQ(std::string(binary.begin(), binary.begin() + 8), "bplist00");
        WriteFile(path, binary);
    }
    EXPECT_EQ(LoadInChild(path), Encode(c.expected));
}

// Generated names join the row name and the form, as in RealsXml or RealsBinary.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceFile,
                         testing::Combine(testing::ValuesIn(kPreferenceCases), testing::Values(Form::Xml, Form::Binary)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) == Form::Xml ? "Xml" : "Binary");
                         });

} // namespace

TEST(PreferenceFile, ReadersAnswerTheDefaultsBeforeAnyLoad)
{
    // No Load runs in this child, so the readers answer the defaults, 11 when encoded.
    EXPECT_EQ(RunInForkedChild(CurrentSwitches), Encode(kDefaults));
}

TEST(PreferenceFile, MissingUnreadableOrMalformedFilesLeaveTheDefaults)
{
    ScratchFolder folder;
    auto binary = BinaryPropertyListFromXml(Xml("<dict><key>writeLogFile</key><true/></dict>"));
    ASSERT_FALSE(binary.empty());

    EXPECT_EQ(LoadInChild(folder.Join("missing.plist")), Encode(kDefaults));
    // A folder path exists but cannot be read as a file, and it still leaves the defaults.
    EXPECT_EQ(LoadInChild(folder.Path()), Encode(kDefaults)) << "a directory";

    // Each content fails in its own way: nothing at all, text that is not a list, XML whose plist
    // never closes, a binary list cut short by 12 bytes, and the binary magic with nothing after
    // it.
    const std::pair<const char*, std::string> files[] = {
        { "empty", "" },
        { "text", "writeLogFile = YES\n" },
        { "unclosed", Xml("<dict><key>writeLogFile</key><true/>") },
        { "truncatedBinary", std::string(binary.begin(), binary.end() - 12) },
        { "binaryHeaderOnly", "bplist00" },
    };
    for (const auto& [name, content] : files) {
        std::string path = folder.Join(name);
        WriteFile(path, content);
        EXPECT_EQ(LoadInChild(path), Encode(kDefaults)) << name;
    }
}

TEST(PreferenceFile, DeeplyNestedValueBesideASwitchIsSurvived)
{
    // The nesting is a valid property list: its sibling switch still counts.
    ScratchFolder folder;
    std::string path = folder.Join("nested.plist");
    WriteFile(path, NestedXmlPropertyList(5000));
    // The child answers 13: writeLogFile on, allowAlphaNumericPIN at its default.
    EXPECT_EQ(LoadInChild(path), Encode({ true, true }));
}

TEST(PreferenceFile, HostileNestingLeavesTheDefaults)
{
    ScratchFolder folder;
    // At 300000 levels, either form leaves both switches at their defaults, whereas 5000 levels
    // were read.
    WriteFile(folder.Join("nested.plist"), NestedXmlPropertyList(300000));
    WriteFile(folder.Join("nested.bplist"), NestedBinaryPropertyList(300000));
    EXPECT_EQ(LoadInChild(folder.Join("nested.plist")), Encode(kDefaults));
    EXPECT_EQ(LoadInChild(folder.Join("nested.bplist")), Encode(kDefaults));
}

class HostilePreferenceFile : public testing::TestWithParam<HostilePropertyList> {};

TEST_P(HostilePreferenceFile, IsReadWholeOrLeavesTheDefaultsWithinTheMemoryBudget)
{
    const HostilePropertyList& list = GetParam();
    ScratchFolder folder;
    std::string path = folder.Join("hostile.plist");
    list.PlaceAt(path);
    // The child runs under kPropertyListMemoryBudget; a readable list must turn writeLogFile on
    // and keep allowAlphaNumericPIN on, and any other list must leave the defaults.
    EXPECT_EQ(RunInMemoryLimitedChild(kPropertyListMemoryBudget,
                                      [&] {
                                          MACC_Config::Load(path.c_str());
                                          return CurrentSwitches();
                                      }),
              Encode(list.readable ? Switches { true, true } : kDefaults));
}

INSTANTIATE_TEST_SUITE_P(Lists, HostilePreferenceFile, testing::ValuesIn(HostilePropertyList::All()),
                         [](const auto& info) { return info.param.name; });

TEST(PreferenceFile, HugeFileLeavesTheDefaults)
{
    ScratchFolder folder;
    std::string path = folder.Join("huge.plist");
    WriteFile(path, Xml("<dict><key>writeLogFile</key><true/></dict>"));
    // resize_file pads the small valid list with zero bytes up to 64 MiB; the expected defaults
    // show the padded file is not read as that list.
    std::filesystem::resize_file(path, 64ull * 1024 * 1024); // sparse: costs no disk
    EXPECT_EQ(LoadInChild(path), Encode(kDefaults));
}

TEST(PreferenceFile, LoadWithoutPathReadsTheDefaultPathUnderTheRoot)
{
    ScratchFolder root;
    WriteFile(root.Join("Library/Preferences/com.harvelt.pellionCfg.plist"),
              Xml("<dict><key>writeLogFile</key><true/><key>allowAlphaNumericPIN</key><false/></dict>"));
    // The root is set inside the child, so Load without a path reads the preferences file under
    // the scratch root; both switches flip, giving 12.
    EXPECT_EQ(RunInForkedChild([&] {
                  plat::FileSystemRoot::SetForTesting(root.Path());
                  MACC_Config::Load();
                  return CurrentSwitches();
              }),
              Encode({ true, false }));
}

TEST(PreferenceFile, OnlyTheFirstLoadReads)
{
    ScratchFolder root;
    std::string defaultPath = root.Join("Library/Preferences/com.harvelt.pellionCfg.plist");
    std::string first = root.Join("first.plist");
    WriteFile(first, Xml("<dict><key>writeLogFile</key><true/></dict>"));
    WriteFile(defaultPath, Xml("<dict><key>allowAlphaNumericPIN</key><false/></dict>"));

    // Encoded as 13: writeLogFile comes from `first`, and allowAlphaNumericPIN keeps its default
    // although the default file would turn it off.
    EXPECT_EQ(RunInForkedChild([&] {
                  plat::FileSystemRoot::SetForTesting(root.Path());
                  MACC_Config::Load(first.c_str());
                  MACC_Config::Load();
                  return CurrentSwitches();
              }),
              Encode({ true, true }))
        << "a path first, then the default file: the default file is never read";

    // With the default file gone, the first Load finds nothing; the file written afterwards is
    // read neither by a plain Load nor by a Load given its path.
    std::filesystem::remove(defaultPath);
    EXPECT_EQ(RunInForkedChild([&] {
                  plat::FileSystemRoot::SetForTesting(root.Path());
                  MACC_Config::Load();
                  WriteFile(defaultPath, Xml("<dict><key>writeLogFile</key><true/></dict>"));
                  MACC_Config::Load();
                  MACC_Config::Load(defaultPath.c_str());
                  return CurrentSwitches();
              }),
              Encode(kDefaults))
        << "a file created after the first load is not read";
}

TEST(PreferenceFile, ConcurrentFirstLoadsReadOnceAndWaitForIt)
{
    ScratchFolder folder;
    std::string bothFlipped = folder.Join("both.plist");
    std::string writeOnly = folder.Join("write.plist");
    WriteFile(bothFlipped, Xml("<dict><key>writeLogFile</key><true/><key>allowAlphaNumericPIN</key><false/></dict>"));
    WriteFile(writeOnly, Xml("<dict><key>writeLogFile</key><true/></dict>"));

    // Every thread must see the outcome of one single load as soon as its own
    // call returns: writeLogFile is on, and all threads agree on the other switch.
    int status = RunInForkedChild([&] {
        constexpr int kThreads = 8;
        // The latch releases all eight threads together, so their Load calls race to be the first
        // load.
        std::latch start(kThreads);
        std::vector<int> seen(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                // Odd threads load bothFlipped and even ones writeOnly; whichever load runs,
                // writeLogFile ends up on.
                MACC_Config::Load((i % 2 ? bothFlipped : writeOnly).c_str());
                seen[i] = CurrentSwitches();
            });
        }
        for (auto& thread : threads)
            thread.join();
        // If any thread saw other switches, the child returns 1, which no Encode value equals.
        for (int value : seen) {
            if (value != seen[0])
                return 1;
        }
        return seen[0];
    });
    // 12 means bothFlipped was loaded; 13 means writeOnly was.
    EXPECT_TRUE(status == Encode({ true, false }) || status == Encode({ true, true })) << status;
}
