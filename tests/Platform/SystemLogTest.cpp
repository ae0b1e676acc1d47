#include "SystemLog.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using plat::SystemLog;

TEST(SystemLog, TestSinkReceivesEachEntryWithItsType)
{
    std::vector<std::pair<SystemLog::EntryType, std::string>> entries;
    SystemLog::SetSinkForTesting([&](SystemLog::EntryType type, const std::string& line) {
        entries.emplace_back(type, line);
    });
    SystemLog::Write(SystemLog::EntryType::Error, "broken", "Corvane", __FILE__, __LINE__);
    SystemLog::Write(SystemLog::EntryType::Default, "fine", "Corvane", __FILE__, __LINE__);
    SystemLog::SetSinkForTesting({});
    SystemLog::Write(SystemLog::EntryType::Default, "to the journal", "SystemLogTest", __FILE__, __LINE__);

    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(SystemLog::EntryType::Error, std::string("broken")));
    EXPECT_EQ(entries[1], std::make_pair(SystemLog::EntryType::Default, std::string("fine")));
}

TEST(SystemLog, WithoutAJournalTheLineIsDroppedQuietly)
{
    // Whether or not a journal runs here, sending must neither fail nor block.
    for (int i = 0; i < 100; ++i)
        SystemLog::Write(SystemLog::EntryType::Error, std::string(i * 100, 'x'), "SystemLogTest", __FILE__, __LINE__);
}
