/*
 * Tests SystemLog::Write's three destinations: a sink set for testing takes each entry with its
 * type; otherwise, if the journal's socket path exists under the FileSystemRoot, nothing reaches
 * standard error; else each line goes to standard error as identifier, process id in brackets, and
 * message. StandardErrorOf captures descriptor 2 into a file for the length of a callback. The
 * fixture points the file-system root at a scratch folder and sets it back to "/" afterwards.
 */
#include "SystemLog.h"

#include "FileSystemRoot.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

using plat::SystemLog;

namespace {

constexpr const char* kJournalSocket = "/run/systemd/journal/socket";

// What `body` writes to standard error.
std::string StandardErrorOf(const ScratchFolder& folder, const std::function<void()>& body)
{
    const std::string path = folder.Join("stderr");
    // Flushing before and after the swap keeps buffered stdio text out of the wrong file.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    body();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Each test reaches the journal's socket path under a root of its own.
class SystemLogJournal : public testing::Test {
protected:
    void SetUp() override { plat::FileSystemRoot::SetForTesting(root_.Path()); }
    void TearDown() override { plat::FileSystemRoot::SetForTesting("/"); }

    void PlaceJournalSocket()
    {
        const std::filesystem::path socket = root_.Join(kJournalSocket);
        std::filesystem::create_directories(socket.parent_path());
        // An empty regular file is created; the test relies on the path existing, not on anything
        // listening behind it.
        std::ofstream(socket.string());
    }

    ScratchFolder root_;
};

} // namespace

TEST(SystemLog, TestSinkReceivesEachEntryWithItsType)
{
    std::vector<std::pair<SystemLog::EntryType, std::string>> entries;
    SystemLog::SetSinkForTesting([&](SystemLog::EntryType type, const std::string& line) {
        entries.emplace_back(type, line);
    });
    SystemLog::Write(SystemLog::EntryType::Error, "broken", "Corvane", __FILE__, __LINE__);
    SystemLog::Write(SystemLog::EntryType::Default, "fine", "Corvane", __FILE__, __LINE__);
    // An empty function clears the sink, so the next write takes the normal route.
    SystemLog::SetSinkForTesting({});
    ScratchFolder root;
    // A scratch root holds no journal socket, so the line after the sink lands on standard error.
    plat::FileSystemRoot::SetForTesting(root.Path());
    const std::string standardError = StandardErrorOf(root, [] {
        SystemLog::Write(SystemLog::EntryType::Default, "after the sink", "SystemLogTest", __FILE__, __LINE__);
    });
    plat::FileSystemRoot::SetForTesting("/");

    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(SystemLog::EntryType::Error, std::string("broken")));
    EXPECT_EQ(entries[1], std::make_pair(SystemLog::EntryType::Default, std::string("fine")));
    EXPECT_NE(standardError.find("after the sink"), std::string::npos) << standardError;
}

TEST_F(SystemLogJournal, WithoutTheJournalsSocketEachLineGoesToStandardErrorWithIdentifierAndProcess)
{
    const std::string standardError = StandardErrorOf(root_, [] {
        SystemLog::Write(SystemLog::EntryType::Error, "[ERROR @ Main.cpp,7 1A,1A] broken", "Corvane", __FILE__, __LINE__);
        // "100% fine" comes out unchanged, so the message is not treated as a format string.
        SystemLog::Write(SystemLog::EntryType::Default, "100% fine", "Unknown", __FILE__, __LINE__);
    });

    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(standardError, "Corvane[" + pid + "]: [ERROR @ Main.cpp,7 1A,1A] broken\n"
                             "Unknown[" + pid + "]: 100% fine\n");
}

TEST_F(SystemLogJournal, WithTheJournalsSocketNothingGoesToStandardError)
{
    PlaceJournalSocket();
    // No journal listens behind this socket path: sending must neither fail
    // nor block, whatever the line's size.
    const std::string standardError = StandardErrorOf(root_, [] {
        for (int i = 0; i < 100; ++i)
            SystemLog::Write(SystemLog::EntryType::Error, std::string(i * 100, 'x'), "SystemLogTest", __FILE__, __LINE__);
    });

    EXPECT_EQ(standardError, "");
}
