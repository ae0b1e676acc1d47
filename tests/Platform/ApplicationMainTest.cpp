#include "Application.h"
#include "ApplicationMain.h"
#include "FileSystemRoot.h"
#include "ForkedChild.h"
#include "ProcessInfo.h"
#include "ScratchFolder.h"
#include "StaticTouchingThread.h"
#include "SystemLog.h"
#include "UITestWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

void AddNote(const std::string& notesPath, const std::string& line)
{
    std::ofstream(notesPath, std::ios::app) << line << "\n";
}

/// Notes what the application tells it in a file, one line per notice, and
/// does `atLaunch` when it has noted the launch.
class NotingDelegate : public plat::ApplicationDelegate {
public:
    NotingDelegate(std::string notesPath, std::function<void()> atLaunch)
        : notesPath_(std::move(notesPath))
        , atLaunch_(std::move(atLaunch))
    {
    }

    void applicationDidFinishLaunching() override
    {
        Note("launched");
        atLaunch_();
    }
    void applicationWillTerminate() override { Note("will terminate"); }

private:
    void Note(const std::string& line) { AddNote(notesPath_, line); }

    std::string notesPath_;
    std::function<void()> atLaunch_;
};

/// Runs the application main function in a child whose standard error goes
/// to a file; gives the child's exit status.
int RunApplicationMainInChild(const std::string& stderrPath, const plat::ApplicationDelegateFactory& makeDelegate)
{
    return RunInForkedChild([&] {
        int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
        char name[] = "TestProgram";
        char* argv[] = {name, nullptr};
        return plat::ApplicationMain(1, argv, makeDelegate);
    });
}

class ApplicationMainTest : public testing::TestWithParam<int> {
protected:
    ScratchFolder folder_;
};

TEST_P(ApplicationMainTest, ATerminationSignalEndsTheRunLoopInOrderWithTheWillTerminateNotice)
{
    const std::string notes = folder_.Join("notes");
    const int signalNumber = GetParam();
    const int status = RunInForkedChild([&] {
        // Drawn offscreen: the test needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return RunApplicationMainInChild(folder_.Join("stderr"), [&] {
            return std::make_shared<NotingDelegate>(notes, [signalNumber, notes] {
                raise(signalNumber);
                AddNote(notes, "signal delivered");
            });
        });
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(notes), "launched\nsignal delivered\nwill terminate\n")
        << "the signal is handled later on the main thread, not inside the handler";
}

// A service manager may stop the program while it still loads and connects
// to the display: the signal waits for the launch and ends the program in order.
TEST_P(ApplicationMainTest, ATerminationSignalBeforeTheApplicationExistsEndsItInOrderAfterTheLaunch)
{
    const std::string notes = folder_.Join("notes");
    const int status = RunInForkedChild([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        raise(GetParam());
        return RunApplicationMainInChild(folder_.Join("stderr"),
                                         [&] { return std::make_shared<NotingDelegate>(notes, [] {}); });
    });

    EXPECT_EQ(status, 0) << "-1: the signal ended the process";
    EXPECT_EQ(ReadFile(notes), "launched\nwill terminate\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, ApplicationMainTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "SIGTERM" : "SIGINT";
                         });

// A reader of standard error that went away (`program 2>&1 | head -c 100`)
// costs the lines written there, not the program.
TEST(ApplicationMainPipeTest, LinesToAStandardErrorPipeWithoutReaderAreLostAndTheProgramGoesOn)
{
    ScratchFolder folder;
    const std::string notes = folder.Join("notes");
    const int status = RunInForkedChild([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        plat::FileSystemRoot::SetForTesting(folder.Path()); // no journal there: lines go to standard error
        int fds[2];
        if (pipe(fds) != 0)
            return 2;
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        char name[] = "TestProgram";
        char* argv[] = {name, nullptr};
        return plat::ApplicationMain(1, argv, [&] {
            return std::make_shared<NotingDelegate>(notes, [notes] {
                plat::SystemLog::Write(plat::SystemLog::EntryType::Default, "a line nobody reads", "TestProgram",
                                       __FILE__, __LINE__);
                AddNote(notes, "logged");
                raise(SIGTERM);
            });
        });
    });

    EXPECT_EQ(status, 0) << "-1: a signal ended the process";
    EXPECT_EQ(ReadFile(notes), "launched\nlogged\nwill terminate\n");
}

// Standard error a pipe that is full, its read end left open and unread
// (leaked on purpose: the forked child ends soon).
bool MakeStandardErrorAFullPipe()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string filler(static_cast<size_t>(fcntl(fds[1], F_GETPIPE_SZ)), 'x');
    if (write(fds[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size()))
        return false;
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    return true;
}

// A reader of standard error that stalls (a logger that hangs, a terminal
// paused with Ctrl-S) costs the lines that do not fit, the toolkit's own
// messages among them, not the program.
TEST(ApplicationMainPipeTest, AFullStandardErrorPipeCostsTheLinesThatDoNotFitNotTheProgram)
{
    ScratchFolder folder;
    const std::string notes = folder.Join("notes");
    const int status = RunInForkedChild([&] {
        alarm(60); // a program held up by its standard error is ended, and the test fails
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QT_LOGGING_RULES", "*.debug=true", 1); // plenty of the toolkit's messages
        plat::FileSystemRoot::SetForTesting(folder.Path()); // no journal there: lines go to standard error
        if (!MakeStandardErrorAFullPipe())
            return 2;
        char name[] = "TestProgram";
        char* argv[] = {name, nullptr};
        return plat::ApplicationMain(1, argv, [&] {
            return std::make_shared<NotingDelegate>(notes, [notes] {
                plat::SystemLog::Write(plat::SystemLog::EntryType::Default, "a line that does not fit",
                                       "TestProgram", __FILE__, __LINE__);
                AddNote(notes, "logged");
                raise(SIGTERM);
            });
        });
    });

    EXPECT_EQ(status, 0) << "-1: a signal ended the process (SIGALRM: standard error held it up)";
    EXPECT_EQ(ReadFile(notes), "launched\nlogged\nwill terminate\n");
}

TEST(ApplicationMainPipeTest, WithNoDisplayAFullStandardErrorPipeDoesNotHoldUpTheRefusal)
{
    const int status = RunInForkedChild([&] {
        alarm(60); // a program held up by its standard error is ended, and the test fails
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        if (!MakeStandardErrorAFullPipe())
            return 2;
        char name[] = "TestProgram";
        char* argv[] = {name, nullptr};
        return plat::ApplicationMain(1, argv, []() -> std::shared_ptr<plat::ApplicationDelegate> { std::_Exit(7); });
    });

    EXPECT_EQ(status, 1) << "-1: a signal ended the process (SIGALRM: standard error held it up)";
}

/// Sends the process SIGTERM at launch, again while it shuts down and once
/// more while the application is torn down (a user who presses Ctrl-C twice,
/// a service manager that repeats itself).
class SignalAgainDelegate : public plat::ApplicationDelegate {
public:
    explicit SignalAgainDelegate(std::string notesPath) : notesPath_(std::move(notesPath)) {}
    ~SignalAgainDelegate() override
    {
        raise(SIGTERM);
        Note("torn down");
    }

    void applicationDidFinishLaunching() override { raise(SIGTERM); }
    void applicationWillTerminate() override
    {
        raise(SIGTERM);
        Note("will terminate");
    }

private:
    void Note(const std::string& line) { std::ofstream(notesPath_, std::ios::app) << line << "\n"; }

    std::string notesPath_;
};

TEST(ApplicationMainSignalTest, FurtherSignalsDuringTheShutDownAndTheTeardownLeaveTheStatus0)
{
    ScratchFolder folder;
    for (int run = 0; run < 5; ++run) {
        const std::string notes = folder.Join("notes" + std::to_string(run));
        const int status = RunInForkedChild([&] {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            return RunApplicationMainInChild(folder.Join("stderr"),
                                             [&] { return std::make_shared<SignalAgainDelegate>(notes); });
        });
        EXPECT_EQ(status, 0) << "run " << run;
        EXPECT_EQ(ReadFile(notes), "will terminate\ntorn down\n") << "run " << run;
    }
}

// A thread of the program that outlives the shut-down (the agent's worker
// given up, the host's watcher between two queries) never meets a static
// object destroyed under it; what was written before the end still arrives.
TEST(ApplicationMainEndTest, EndsWithoutDestroyingStaticsUnderARunningThreadAndFlushesItsOutput)
{
    ScratchFolder folder;
    const std::string notes = folder.Join("notes");
    const int status = RunInForkedChild([&]() -> int {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        freopen(folder.Join("stdout").c_str(), "w", stdout); // fully buffered
        freopen(folder.Join("stderr").c_str(), "w", stderr);
        char name[] = "TestProgram";
        char* argv[] = {name, nullptr};
        // As main does: its return hands the status to exit.
        std::exit(plat::ApplicationMain(1, argv, [&] {
            return std::make_shared<NotingDelegate>(notes, [] {
                StartStaticTouchingThread();
                std::printf("a line still in the buffer\n");
                raise(SIGTERM);
            });
        }));
    });

    EXPECT_EQ(status, 0) << "-1: a signal or a sanitizer ended the process";
    EXPECT_EQ(ReadFile(notes), "launched\nwill terminate\n");
    EXPECT_EQ(ReadFile(folder.Join("stdout")), "a line still in the buffer\n");
    EXPECT_THAT(ReadFile(folder.Join("stderr")), testing::Not(testing::HasSubstr(kStaticDestroyedUnderThreadMessage)));
}

struct DisplayCase {
    const char* name;
    const char* display; // null: unset
    const char* expectedReason;
};

class NoDisplayTest : public testing::TestWithParam<DisplayCase> {
protected:
    ScratchFolder folder_;
};

TEST_P(NoDisplayTest, SaysSoPlainlyAndEndsWithStatus1WithoutMakingTheDelegate)
{
    const std::string stderrPath = folder_.Join("stderr");
    const int status = RunInForkedChild([&] {
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("WAYLAND_DISPLAY");
        if (GetParam().display)
            setenv("DISPLAY", GetParam().display, 1);
        else
            unsetenv("DISPLAY");
        return RunApplicationMainInChild(stderrPath, []() -> std::shared_ptr<plat::ApplicationDelegate> {
            std::_Exit(7);
        });
    });

    EXPECT_EQ(status, 1);
    const std::string message = ReadFile(stderrPath);
    EXPECT_NE(message.find(plat::ProcessInfo::ProcessName() + " cannot start: "), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().expectedReason), std::string::npos) << message;
    EXPECT_NE(message.find("xvfb-run -a TestProgram"), std::string::npos) << message;
    EXPECT_EQ(message.find("qt.qpa"), std::string::npos) << "no toolkit message: " << message;
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayTest, testing::Values(
    DisplayCase { "NoneSet", nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set" },
    DisplayCase { "Unreachable", "no-such-display", "the display \"no-such-display\" cannot be opened" }),
    [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

// A worker that outlives the application drops its window last, on its own
// thread, while the process ends: the toolkit must not be touched there.
TEST(ApplicationEndTest, AWindowDroppedOnAnotherThreadAfterTheApplicationIsGoneIsLeftAlone)
{
    const int status = RunInForkedChild([] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int argc = 1;
        char name[] = "TestProgram";
        char* argv[] = {name, nullptr};
        auto application = std::make_unique<plat::Application>(argc, argv);
        auto window = ShowTestWindow(std::make_shared<PlainViewController>(plat::Size{200, 100}));
        application.reset();

        bool takenForMainThread = true;
        std::thread([&takenForMainThread, window = std::move(window)]() mutable {
            takenForMainThread = plat::Application::IsMainThread();
            window.reset();
        }).join();
        return takenForMainThread ? 2 : 0;
    });
    EXPECT_EQ(status, 0) << "2: a foreign thread was taken for the main thread; -1: it crashed";
}

} // namespace
