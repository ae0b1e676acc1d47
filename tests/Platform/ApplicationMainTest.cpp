#include "Application.h"
#include "ApplicationMain.h"
#include "ForkedChild.h"
#include "ProcessInfo.h"
#include "ScratchFolder.h"
#include "UITestWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

/// Notes what the application tells it in a file, one line per notice.
class NotingDelegate : public plat::ApplicationDelegate {
public:
    NotingDelegate(std::string notesPath, int signalAtLaunch)
        : notesPath_(std::move(notesPath))
        , signalAtLaunch_(signalAtLaunch)
    {
    }

    void applicationDidFinishLaunching() override
    {
        Note("launched");
        raise(signalAtLaunch_);
        Note("signal delivered");
    }
    void applicationWillTerminate() override { Note("will terminate"); }

private:
    void Note(const std::string& line) { std::ofstream(notesPath_, std::ios::app) << line << "\n"; }

    std::string notesPath_;
    int signalAtLaunch_;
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
            return std::make_shared<NotingDelegate>(notes, signalNumber);
        });
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(notes), "launched\nsignal delivered\nwill terminate\n")
        << "the signal is handled later on the main thread, not inside the handler";
}

INSTANTIATE_TEST_SUITE_P(Signals, ApplicationMainTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "SIGTERM" : "SIGINT";
                         });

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
