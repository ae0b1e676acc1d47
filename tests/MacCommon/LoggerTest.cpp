/*
 * Checks the logger's two outputs. Each Log call goes to the system log, which the tests capture
 * through a sink. With file logging on, the line also goes to a per-name file in a log folder
 * under a test file-system root, guarded by a lock file next to it. The Logger fixture installs
 * the sink and the root in SetUp and resets the component name, file logging, root and sink in
 * TearDown, so each test starts from a process's starting settings. Parameterised cases pin the
 * line formats and file base names. Other tests cover the lock's wait, the size limit, modes,
 * links, threads, two processes sharing one file, the date string and the exception handler's
 * exit.
 */
#include "MACC_DateTime.h"
#include "MACC_Exception.h"
#include "MACC_HandleException.h"
#include "MACC_Logger.h"

#include "DateFormatter.h"
#include "FileSystemRoot.h"
#include "ForkedChild.h"
#include "MediaTime.h"
#include "ScratchFolder.h"
#include "StaticTouchingThread.h"
#include "SystemLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using plat::SystemLog;

namespace {

// The test program's own name, as the logger sees its process.
constexpr const char* kProcessName = "LoggerTest";
// Passed as the source file; every expected line shows it as kCompactSource, without the leading
// "/src/".
constexpr const char* kSource = "/src/MacCommon/Implementation/Source/Thing.cpp";
constexpr const char* kCompactSource = "MacCommon/Implementation/Source/Thing.cpp";
// Matches the "dd-MM-yyyy HH:mm:ss" text that the CurrentDateTime test formats, such as two-digit
// day and month, four-digit year.
const std::string kTimeStamp = R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)";

// Upper-case hex with no prefix or padding; for example 4660 gives "1234".
std::string Hex(uint64_t value)
{
    char text[32];
    // Thirty-two bytes hold the sixteen digits of any 64-bit value plus the terminator.
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// "<pid>,<tid>" of the calling thread, as lines print them.
std::string Ids()
{
    // Both ids are cast to uint64_t and printed in hex, so pid 255 on thread 4096 gives "FF,1000".
    return Hex(static_cast<uint64_t>(getpid())) + "," + Hex(static_cast<uint64_t>(gettid()));
}

// Binary mode and a whole-buffer read keep newlines and bytes exactly, so a trailing newline or
// its absence shows up in comparisons.
std::string Content(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// getline drops each newline, so lines compare without it; a file that cannot be opened gives no
// lines.
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// "<process><line, two digits>", as the shared file's lines name them.
std::string LineKey(int process, int line)
{
    char key[16];
    std::snprintf(key, sizeof key, "%i%02i", process, line);
    return key;
}

// One captured system-log call: its entry type and its text.
struct Entry {
    SystemLog::EntryType type;
    std::string line;
};

// Every test gets a captured system log and its own file-system root with an
// empty log folder, and leaves the logger as a process starts it.
class Logger : public testing::Test {
protected:
    void SetUp() override
    {
        // The sink appends under the mutex because several tests log from many threads at once.
        SystemLog::SetSinkForTesting([this](SystemLog::EntryType type, const std::string& line) {
            std::lock_guard lock(entriesMutex);
            entries.push_back({ type, line });
        });
        plat::FileSystemRoot::SetForTesting(root.Path());
        fs::create_directories(logDirectory);
    }

    void TearDown() override
    {
        // Clearing the component and file logging returns the logger to its starting settings, so
        // no test sees another's settings.
        MACC_Logger::SetComponentName(nullptr);
        MACC_Logger::SetWriteToFile(false);
        plat::FileSystemRoot::SetForTesting("/");
        SystemLog::SetSinkForTesting({});
    }

    std::vector<Entry> Entries()
    {
        // Returns a copy taken under the lock, so a caller can inspect it while other threads may
        // still log.
        std::lock_guard lock(entriesMutex);
        return entries;
    }

    // Base names are the process name, or the process name and "_<component>" when the component
    // differs, as kLineCases shows.
    std::string LogPath(const std::string& baseName) const { return logDirectory + "/" + baseName + ".log"; }
    std::string LockPath(const std::string& baseName) const { return logDirectory + "/" + baseName + ".lock"; }

    // Logs one line with file logging on; gives the seconds it took. The
    // process's first time stamp loads the locale and zone data, a cost paid
    // before what is timed, so it is paid here first.
    double TimedFileLine(const char* message)
    {
        MACC_Logger::SetComponentName(kProcessName);
        MACC_Logger::SetWriteToFile(true);
        // The first time stamp is taken here, untimed, so the one-off loading does not push a
        // measurement past the bounds built on kLockPause.
        MACC_GetCurrentDateTimeStr();
        double start = plat::CurrentMediaTime();
        MACC_Logger::Log(MACC_LOG_INFO, kSource, 7, "%s", message);
        return plat::CurrentMediaTime() - start;
    }

    ScratchFolder root;
    // The folder the expected log and lock paths are built from; SetUp creates it empty under the
    // scratch root.
    std::string logDirectory = root.Join("Library/Logs/rq harvelt");
    std::mutex entriesMutex;
    std::vector<Entry> entries;
};

// One case: a level and component, the system-log and file lines they must produce, and the file's
// base name.
struct LineCase {
    const char* name;
    int32_t level;
    const char* component;
    SystemLog::EntryType entryType;
    // Expected texts, with PIDS standing for "<pid>,<tid>".
    const char* systemLine;
    const char* fileLineAfterTimeStamp;
    const char* baseName;
};

const SystemLog::EntryType Default = SystemLog::EntryType::Default;
const SystemLog::EntryType Error = SystemLog::EntryType::Error;

// Levels 0 to 3 print INFO, WARN, ERROR and DEBUG, and any other level prints UNK. Only ERROR
// gives an Error entry. A component is shown in the system line only when it differs from the
// process name, case included, and a null one shows as Unknown. The file line always names the
// process, adding ",<component>" when it differs.
const LineCase kLineCases[] = {
    { "InfoShortForms", 0, "LoggerTest", Default,
      "[INFO @ MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x",
      " INFO @ LoggerTest MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x", "LoggerTest" },
    { "WarnOtherComponent", 1, "Corvane", Default,
      "[WARN @ Corvane MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x",
      " WARN @ LoggerTest,Corvane MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x", "LoggerTest_Corvane" },
    { "ErrorWithoutComponent", 2, nullptr, Error,
      "[ERROR @ Unknown MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x",
      " ERROR @ LoggerTest,Unknown MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x", "LoggerTest_Unknown" },
    { "DebugIsADefaultEntry", 3, "LoggerTest", Default,
      "[DEBUG @ MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x",
      " DEBUG @ LoggerTest MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x", "LoggerTest" },
    { "CaseCountsInTheSameNameTest", 0, "loggertest", Default,
      "[INFO @ loggertest MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x",
      " INFO @ LoggerTest,loggertest MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x", "LoggerTest_loggertest" },
    { "LevelFourIsUnknown", 4, "LoggerTest", Default,
      "[UNK @ MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x",
      " UNK @ LoggerTest MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x", "LoggerTest" },
    { "NegativeLevelIsUnknown", -1, "Corvane", Default,
      "[UNK @ Corvane MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x",
      " UNK @ LoggerTest,Corvane MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x", "LoggerTest_Corvane" },
    { "LowestLevelIsUnknown", INT32_MIN, "Corvane", Default,
      "[UNK @ Corvane MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x",
      " UNK @ LoggerTest,Corvane MacCommon/Implementation/Source/Thing.cpp,42 PIDS] done 7 of x", "LoggerTest_Corvane" },
};

std::string WithIds(std::string text)
{
    // Fills in the ids of the calling thread, so it must run on the thread that logged, which is
    // the test thread here.
    return std::regex_replace(text, std::regex("PIDS"), Ids());
}

class LoggerLines : public Logger, public testing::WithParamInterface<LineCase> {};

TEST_P(LoggerLines, SystemLogAndFileFormsAndBaseName)
{
    const LineCase& c = GetParam();
    MACC_Logger::SetComponentName(c.component);
    MACC_Logger::SetWriteToFile(true);
    // "%@" takes a std::string argument, so the expected message is "done 7 of x".
    MACC_Logger::Log(c.level, kSource, 42, "done %i of %@", 7, std::string("x"));

    auto logged = Entries();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].type, c.entryType);
    EXPECT_EQ(logged[0].line, WithIds(c.systemLine));

    std::string content = Content(LogPath(c.baseName));
    std::smatch match;
    // The file must hold exactly one line: "[", a time stamp, the rest, then one newline; group 2
    // is everything after the stamp.
    ASSERT_TRUE(std::regex_match(content, match, std::regex("\\[(" + kTimeStamp + ")(.*)\n")))
        << content;
    EXPECT_EQ(match[2].str(), WithIds(c.fileLineAfterTimeStamp));
    EXPECT_FALSE(fs::exists(LockPath(c.baseName))) << "the lock is released";
    // Exactly one entry remains in the folder: the log file, with the lock file already gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(logDirectory), {}), 1) << "one log file, nothing else";
}

// Each instantiation is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, LoggerLines, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_F(Logger, WithoutFileLoggingOnlyTheSystemLogGetsTheLine)
{
    // File logging is off by default, so the folder stays empty; with no component set, the line
    // shows Unknown.
    MACC_Logger::Log(MACC_LOG_INFO, kSource, 1, "plain");
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].line, "[INFO @ Unknown " + std::string(kCompactSource) + ",1 " + Ids() + "] plain");
    EXPECT_TRUE(fs::is_empty(logDirectory));
}

TEST_F(Logger, MessagePercentSignsAndMismatchedFormatsStayReadable)
{
    MACC_Logger::SetComponentName(kProcessName);
    // The percent signs and format codes inside the %@ argument appear literally, not read as
    // further formats.
    MACC_Logger::Log(MACC_LOG_INFO, kSource, 1, "%@", std::string("100% %s %@"));
    // A std::string given for %i is expected to leave the format text "count %i" as it stands
    // rather than print a number.
    MACC_Logger::Log(MACC_LOG_INFO, kSource, 2, "count %i", std::string("not a number"));
    auto logged = Entries();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_THAT(logged[0].line, testing::EndsWith("] 100% %s %@"));
    EXPECT_THAT(logged[1].line, testing::EndsWith("] count %i"));
}

TEST_F(Logger, MacroPassesTheCallersPosition)
{
    MACC_Logger::SetComponentName(kProcessName);
    // Plus one because MACC_LOG sits on the next line, whose number the expected line must carry
    // along with this file's base name.
    int line = __LINE__ + 1;
    MACC_LOG(MACC_LOG_WARN, "at %s", "here");
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].line, "[WARN @ LoggerTest.cpp," + std::to_string(line) + " " + Ids() + "] at here");
}

// Any wait for the lock lasts at least its first pause of a second.
constexpr double kLockPause = 1.0;

// First the folder is missing, then a regular file stands at its path. Either way Log returns
// before the first lock pause and creates nothing, and the system log still gets both lines.
TEST_F(Logger, MissingOrNonDirectoryLogFolderWritesNothingAndDoesNotWait)
{
    fs::remove(logDirectory);
    EXPECT_LT(TimedFileLine("first"), kLockPause);
    EXPECT_FALSE(fs::exists(logDirectory));

    std::ofstream(logDirectory) << "";
    EXPECT_LT(TimedFileLine("second"), kLockPause);
    EXPECT_EQ(fs::file_size(logDirectory), 0u);
    // Library/Logs holds just the file put at the folder's path.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.Join("Library/Logs")), {}), 1);
    EXPECT_EQ(Entries().size(), 2u) << "the system log still gets both lines";
}

TEST_F(Logger, HeldLockLeavesTheLineOutAfterAboutThreeSeconds)
{
    // An empty lock file made by the test counts as a held lock; the logger waits about three
    // seconds, then leaves the file line out and keeps the lock file.
    std::ofstream(LockPath(kProcessName)) << "";
    double seconds = TimedFileLine("left out");
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 3.0 + kLockPause) << "a further attempt and pause";
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_FALSE(fs::exists(LogPath(kProcessName)));
    EXPECT_TRUE(fs::exists(LockPath(kProcessName))) << "the waiter never deletes someone else's lock";
}

TEST_F(Logger, FileLongerThanTheLimitIsEmptiedFirst)
{
    std::string atLimit = LogPath(kProcessName);
    std::ofstream(atLimit) << "";
    // A file of exactly 5000000 bytes is not over the limit, so the line is appended; one byte
    // more and the file is emptied before the line, leaving it alone in the file.
    fs::resize_file(atLimit, 5000000);
    TimedFileLine("appended");
    uintmax_t size = fs::file_size(atLimit);
    EXPECT_GT(size, 5000000u) << "exactly 5000000 bytes: the line is appended";

    fs::resize_file(atLimit, 5000001);
    TimedFileLine("alone");
    auto lines = Lines(atLimit);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::EndsWith("] alone"));
}

TEST_F(Logger, NewLogFileIsWritableByEveryoneWhateverTheUmask)
{
    // Umask 022 would strip group and other write bits from a plain create; the expected 0666
    // shows the new file's mode does not depend on it. The umask is restored before asserting so a
    // failure does not leak it.
    mode_t previous = umask(022);
    TimedFileLine("first");
    umask(previous);
    EXPECT_EQ(fs::status(LogPath(kProcessName)).permissions(), fs::perms(0666));
}

TEST_F(Logger, ExistingLogFileKeepsItsContentAndMode)
{
    std::ofstream(LogPath(kProcessName)) << "older line\n";
    // Mode 0640 is set beforehand; appending must keep both the older line and this mode.
    fs::permissions(LogPath(kProcessName), fs::perms(0640));
    TimedFileLine("newer line");
    auto lines = Lines(LogPath(kProcessName));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "older line");
    EXPECT_THAT(lines[1], testing::EndsWith("] newer line"));
    EXPECT_EQ(fs::status(LogPath(kProcessName)).permissions(), fs::perms(0640));
}

TEST_F(Logger, LinkAtTheLogPathIsNotFollowed)
{
    std::string target = root.Join("elsewhere");
    std::ofstream(target) << "precious\n";
    // A symbolic link at the log path must not be written through. The target keeps its text, and
    // later a dangling link creates no target. The lock is still released, and the system log gets
    // both lines.
    fs::create_symlink(target, LogPath(kProcessName));
    TimedFileLine("redirected?");
    EXPECT_EQ(Content(target), "precious\n");
    EXPECT_TRUE(fs::is_symlink(LogPath(kProcessName)));

    fs::remove(target);
    TimedFileLine("through a dangling link?");
    EXPECT_FALSE(fs::exists(target)) << "a dangling link does not create its target";
    EXPECT_FALSE(fs::exists(LockPath(kProcessName))) << "the lock is released";
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(Logger, FileLineEndsAtANulInTheMessage)
{
    MACC_Logger::SetComponentName(kProcessName);
    MACC_Logger::SetWriteToFile(true);
    // Built with a length of 12 so the NUL and "after" reach the logger; the file text must stop
    // at the NUL.
    MACC_Logger::Log(MACC_LOG_INFO, kSource, 1, "%@", std::string("before\0after", 12));
    EXPECT_THAT(Content(LogPath(kProcessName)), testing::EndsWith("] before"));
}

TEST_F(Logger, SettingsMayChangeWhileOtherThreadsLog)
{
    // A changer thread flips the component between two names without pause while four threads log
    // 200 lines each. All 800 lines must reach the sink, each naming one whole name.
    static const char* const kNames[] = { "Corvane", "Other" };
    MACC_Logger::SetComponentName(kNames[0]);
    std::atomic<bool> done { false };
    std::thread changer([&] {
        for (int i = 0; !done.load(); ++i)
            MACC_Logger::SetComponentName(kNames[i % 2]);
    });
    std::vector<std::thread> loggers;
    for (int t = 0; t < 4; ++t) {
        loggers.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                MACC_Logger::Log(MACC_LOG_INFO, kSource, 9, "line %i", i);
        });
    }
    for (auto& thread : loggers)
        thread.join();
    // Set only after the loggers finish, so the name keeps changing through all their logging.
    done = true;
    changer.join();

    std::regex whole(R"(\[INFO @ (Corvane|Other) MacCommon/Implementation/Source/Thing\.cpp,9 [0-9A-F]+,[0-9A-F]+\] line \d+)");
    auto logged = Entries();
    ASSERT_EQ(logged.size(), 800u);
    for (const auto& entry : logged)
        EXPECT_TRUE(std::regex_match(entry.line, whole)) << entry.line;
}

TEST_F(Logger, TwoProcessesShareOneFileLineByLine)
{
    // Two forked children write 20 lines each to one shared file. Each line carries 200 copies of
    // 'a' or 'b' by process, so a torn or interleaved write fails the line regex.
    constexpr int kLinesEach = 20;
    // Each child notes its lines that took as long as the lock's time-out:
    // only those may be missing from the file. A line that waited long and
    // was written after all is no fault, so the note is a superset.
    auto slowLinesPath = [this](int process) { return root.Join("slow-lines-" + std::to_string(process)); };
    auto child = [&](int process) {
        return [process, path = slowLinesPath(process)] {
            // Each child discards its system-log lines; only the shared file is checked.
            SystemLog::SetSinkForTesting([](SystemLog::EntryType, const std::string&) {});
            MACC_Logger::SetComponentName("Corvane");
            MACC_Logger::SetWriteToFile(true);
            std::ofstream slowLines(path);
            for (int i = 0; i < kLinesEach; ++i) {
                double start = plat::CurrentMediaTime();
                MACC_Logger::Log(MACC_LOG_INFO, kSource, 5, "process %i line %02i %@", process, i,
                                 std::string(200, 'a' + process));
                // 2.9 seconds rather than 3 leaves room for timer jitter, keeping every
                // lock-timed-out line in the note.
                if (plat::CurrentMediaTime() - start >= 2.9)
                    slowLines << LineKey(process, i) << "\n";
            }
            // A failed note makes the child exit with 1, so an unwritten note cannot hide a lost
            // line.
            return slowLines.good() ? 0 : 1;
        };
    };
    std::atomic<int> status[2];
    // Each fork starts from its own thread so the two children log at the same time.
    std::thread first([&] { status[0] = RunInForkedChild(child(0)); });
    std::thread second([&] { status[1] = RunInForkedChild(child(1)); });
    first.join();
    second.join();
    ASSERT_EQ(status[0], 0);
    ASSERT_EQ(status[1], 0);

    std::regex whole("\\[" + kTimeStamp + R"( INFO @ LoggerTest,Corvane MacCommon/Implementation/Source/Thing\.cpp,5 [0-9A-F]+,[0-9A-F]+\] process ([01]) line (\d\d) (a{200}|b{200}))");
    std::set<std::string> seen;
    for (const auto& line : Lines(LogPath("LoggerTest_Corvane"))) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        // Process 0 must carry 'a' and process 1 'b', so a payload from the wrong process is
        // caught.
        EXPECT_EQ(match[3].str()[0], 'a' + std::stoi(match[1])) << line;
        EXPECT_TRUE(seen.insert(match[1].str() + match[2].str()).second) << "twice: " << line;
    }
    std::set<std::string> slow;
    for (int process : { 0, 1 }) {
        for (const auto& line : Lines(slowLinesPath(process)))
            slow.insert(line);
    }
    for (int process : { 0, 1 }) {
        for (int i = 0; i < kLinesEach; ++i) {
            std::string line = LineKey(process, i);
            // Each line must be in the file, or noted as having waited out the lock.
            EXPECT_TRUE(seen.contains(line) || slow.contains(line)) << "lost without waiting out the lock: " << line;
        }
    }
    EXPECT_FALSE(fs::exists(LockPath("LoggerTest_Corvane")));
}

TEST(CurrentDateTime, UsesThePatternAndTheMachinesZoneNotTheProcesses)
{
    // A zone far from any machine's, set by the process itself.
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    plat::DateFormatter machine("dd-MM-yyyy HH:mm:ss", plat::DateFormatter::UserLocaleId(),
                                plat::DateFormatter::MachineTimeZoneId());
    std::string before = machine.Format(std::chrono::system_clock::now());
    std::string text = MACC_GetCurrentDateTimeStr();
    std::string after = machine.Format(std::chrono::system_clock::now());
    unsetenv("TZ");
    tzset();
    // Formatting before and after accepts a second that ticks over between the calls.
    EXPECT_TRUE(text == before || text == after) << text << " vs " << before;
    EXPECT_TRUE(std::regex_match(text, std::regex(kTimeStamp))) << text;
}

namespace {

// In the death test's child: the system log goes to stderr, where the parent reads it.
void HandleInChild(const std::exception& exception)
{
    SystemLog::SetSinkForTesting([](SystemLog::EntryType type, const std::string& line) {
        // Writes "error|" or "default|" and the line to stderr, where the death test's regex reads
        // it.
        std::fprintf(stderr, "%s|%s\n", type == SystemLog::EntryType::Error ? "error" : "default", line.c_str());
    });
    MACC_Logger::SetComponentName(kProcessName);
    MACC_HandleException(exception);
}

} // namespace

TEST(HandleExceptionDeathTest, LogsTheReasonAsAnErrorAndExitsWithOne)
{
    // In the "threadsafe" style, gtest re-runs the test binary for the child instead of forking
    // the threaded parent as it stands.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    try {
        // The raised message is expected with this file's name and line prepended, inside the
        // quotes after "Exception caught: ".
        MACC_RAISE("Worker thread is not running");
    } catch (const plat::Exception& exception) {
        EXPECT_EXIT(HandleInChild(exception), testing::ExitedWithCode(1),
                    R"(error\|\[ERROR @ MacCommon/Implementation/Source/HandleException\.cpp,[0-9]+ [0-9A-F]+,[0-9A-F]+\] )"
                    R"(Exception caught: "\[LoggerTest\.cpp,[0-9]+\] Worker thread is not running")");
    }
    // A plain std::exception's text is shown as it stands, with its percent sign kept.
    EXPECT_EXIT(HandleInChild(std::runtime_error("plain 100% failure")), testing::ExitedWithCode(1),
                R"(Exception caught: "plain 100% failure")");
}

// The agent's worker may still run when a failure ends the process.
TEST(HandleExceptionDeathTest, DestroysNoStaticObjectUnderAThreadThatStillRuns)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // A thread touching static objects runs while the handler exits with 1; the output must lack
    // kStaticDestroyedUnderThreadMessage.
    EXPECT_EXIT(
        {
            StartStaticTouchingThread();
            HandleInChild(std::runtime_error("failure"));
        },
        testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr(R"(Exception caught: "failure")"),
                       testing::Not(testing::HasSubstr(kStaticDestroyedUnderThreadMessage))));
}
