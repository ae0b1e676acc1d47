/*
 * Tests the agent's application delegate inside the test process. Each fixture points the
 * file-system root at a scratch folder and the main bundle at the agent's resources, keeps system
 * log lines instead of sending them, and launches a fresh delegate. Tests match launch and
 * shutdown log lines against regexes and probe the message port with a four-byte request, which
 * gives NoReplyData while the port is served and NoSuchPort after. They also drive the status
 * menu's About and Quit items through the UI test driver. Cases that end the process run as death
 * tests, with log lines copied to standard error.
 */
#include "CRVN_AppDelegate.h"

#include "Application.h"
#include "Bundle.h"
#include "CRVN_IPCServer.h"
#include "DialogTestSupport.h"
#include "FileSystemRoot.h"
#include "MACC_CommonLocalization.h"
#include "Menu.h"
#include "RemoteMessagePort.h"
#include "RuntimeFolder.h"
#include "ScratchFolder.h"
#include "StatusItem.h"
#include "SystemLog.h"
#include "UITestApplication.h"
#include "UITestDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace {

using Driver = plat::UITestDriver;
using Status = plat::RemoteMessagePort::Status;
using testing::ElementsAre;
using testing::MatchesRegex;

// "[INFO @ Corvane Corvane/Implementation/Source/AppDelegate.cpp,47 1F2E,1F2E] ..."
std::string LogLinePattern(const std::string& level, const std::string& sourcePattern, const std::string& message)
{
    // LogLinePattern("INFO", AgentSource("IPCServer"), "x") gives "\[INFO @ Corvane
    // Corvane/Implementation/Source/IPCServer\.cpp,[0-9]+ [0-9A-F]+,[0-9A-F]+\] x", where the line
    // number and both hex fields match any value.
    return "\\[" + level + " @ Corvane " + sourcePattern + ",[0-9]+ [0-9A-F]+,[0-9A-F]+\\] " + message;
}

std::string AgentSource(const std::string& name)
{
    return "Corvane/Implementation/Source/" + name + "\\.cpp";
}

// Matches any path of letters and slashes, for error lines whose logging source is not pinned
// down.
const std::string kAnySource = "[A-Za-z/]+\\.cpp";

// A three-letter month, a day padded with a space, a four-digit year, then hours, minutes and
// seconds.
const std::string kBuildInfo = "[A-Z][a-z][a-z] [ 123][0-9] [0-9]{4}, [0-2][0-9]:[0-5][0-9]:[0-5][0-9]";
const std::string kLaunchLine = LogLinePattern("INFO", AgentSource("AppDelegate"), "Corvane launched \\(build info: " + kBuildInfo + "\\)");
const std::string kSetUpLine = LogLinePattern("INFO", AgentSource("IPCServer"), "Setting up ipc server\\.\\.\\.");
const std::string kSetUpCompleteLine = LogLinePattern("INFO", AgentSource("IPCServer"), "IPC server setup complete");
const std::string kShutDownLine = LogLinePattern("INFO", AgentSource("IPCServer"), "Shutting down ipc server\\.\\.\\.");
const std::string kShutDownCompleteLine = LogLinePattern("INFO", AgentSource("IPCServer"), "IPC server shutdown complete");

/// The system log's lines, kept instead of sent.
class LogCapture {
public:
    LogCapture()
    {
        // The sink may be called from any thread that logs, hence the mutex around the list.
        plat::SystemLog::SetSinkForTesting([this](plat::SystemLog::EntryType, const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    // An empty sink undoes the capture for the next test.
    ~LogCapture() { plat::SystemLog::SetSinkForTesting({}); }

    std::vector<std::string> Lines()
    {
        std::lock_guard lock(mutex_);
        // Returns a copy, a snapshot that later logging does not change.
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

/// In a death test's child: every log line also goes to standard error, where
/// the test's pattern looks for it.
void LogToStandardError()
{
    plat::SystemLog::SetSinkForTesting([](plat::SystemLog::EntryType, const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
    });
}

std::vector<std::shared_ptr<plat::Window>> WindowsTitled(const std::string& title)
{
    std::vector<std::shared_ptr<plat::Window>> windows;
    for (const auto& window : Driver::OpenWindows()) {
        if (window->Title() == title)
            windows.push_back(window);
    }
    return windows;
}

std::shared_ptr<plat::Menu> StatusMenu()
{
    auto items = plat::StatusItem::ExistingItemsForTesting();
    // Null unless exactly one status item exists, so a leftover item from elsewhere also fails the
    // tests.
    return items.size() == 1 ? items.front()->GetMenu() : nullptr;
}

/// Chooses an item of the agent's status menu as the user does.
void Choose(size_t index)
{
    auto menu = StatusMenu();
    // A fatal assertion here returns only from Choose; the calling test goes on.
    ASSERT_NE(menu, nullptr);
    menu->PerformActionForItemAtIndex(index);
    // Processing events lets windows opened by the action appear before the caller looks for them.
    Driver::ProcessEvents();
}

// About is the menu's first item and Quit its second, as the launch test checks.
constexpr size_t kAboutItem = 0;
constexpr size_t kQuitItem = 1;

void Press(const std::shared_ptr<plat::Window>& window, const std::string& buttonTitle)
{
    auto button = DialogElements(*window).ButtonTitled(buttonTitle);
    ASSERT_NE(button, nullptr) << buttonTitle;
    Driver::Click(*button);
    Driver::ProcessEvents();
}

/// An agent delegate, launched as the application does it, in a private
/// runtime folder and an empty file-system root (default preferences).
class AppDelegateTest : public testing::Test {
protected:
    AppDelegateTest()
    {
        plat::FileSystemRoot::SetForTesting(root_.Path());
        plat::Bundle::SetMainForTesting(CorvaneResources());
    }
    ~AppDelegateTest() override
    {
        // Windows are closed first, then the delegate is told to terminate so its server shuts
        // down, then the root goes back to "/".
        CloseAllWindows();
        // Null when the test never launched or has already reset it after terminating.
        if (delegate_)
            delegate_->applicationWillTerminate();
        plat::FileSystemRoot::SetForTesting("/");
    }

    void Launch()
    {
        delegate_ = std::make_shared<CRVN_AppDelegate>();
        delegate_->applicationDidFinishLaunching();
    }

    Status SendMalformedRequest()
    {
        // Four zero bytes are answered with NoReplyData by a served port; once the port is gone
        // the send gives NoSuchPort.
        const std::vector<uint8_t> tooShort = {0, 0, 0, 0};
        return plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName)->SendRequest(0, tooShort, 10).status;
    }

    ScratchFolder root_;
    RuntimeFolder runtime_;
    LogCapture log_;
    std::shared_ptr<CRVN_AppDelegate> delegate_;
};

TEST_F(AppDelegateTest, LaunchLogsTheBuildFirstThenServesAndShowsTheStatusItemWithAboutAndQuit)
{
    Launch();

    // ElementsAre requires exactly these three lines in this order, the build line first.
    EXPECT_THAT(log_.Lines(), ElementsAre(MatchesRegex(kLaunchLine), MatchesRegex(kSetUpLine),
                                          MatchesRegex(kSetUpCompleteLine)));
    EXPECT_FALSE(delegate_->processIsExiting());
    EXPECT_EQ(SendMalformedRequest(), Status::NoReplyData) << "the port is served";

    auto menu = StatusMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->NumberOfItems(), 2u);
    auto texts = MACC_CommonLocalization::GetInstance();
    EXPECT_EQ(menu->ItemAtIndex(kAboutItem)->Title(), texts->TEXT_ABOUT());
    EXPECT_EQ(menu->ItemAtIndex(kAboutItem)->KeyEquivalent(), "A");
    EXPECT_EQ(menu->ItemAtIndex(kQuitItem)->Title(), texts->TEXT_QUIT());
    EXPECT_EQ(menu->ItemAtIndex(kQuitItem)->KeyEquivalent(), "Q");
    EXPECT_TRUE(Driver::OpenWindows().empty()) << "the agent has no window of its own";
}

TEST_F(AppDelegateTest, TerminationShutsTheServerDown)
{
    Launch();
    delegate_->applicationWillTerminate();
    delegate_.reset();

    const auto lines = log_.Lines();
    ASSERT_GE(lines.size(), 2u);
    // Only the last two lines are checked, so whatever was logged between launch and shutdown does
    // not matter.
    EXPECT_THAT(lines[lines.size() - 2], MatchesRegex(kShutDownLine));
    EXPECT_THAT(lines[lines.size() - 1], MatchesRegex(kShutDownCompleteLine));
    EXPECT_EQ(SendMalformedRequest(), Status::NoSuchPort);
}

TEST_F(AppDelegateTest, AboutShowsTheProductAndTheBundleVersionOnceUntilClosed)
{
    Launch();
    Choose(kAboutItem);
    // Choosing twice checks that a second choice opens no second dialog while the first is open.
    Choose(kAboutItem);

    auto windows = WindowsTitled("Corvane Info");
    ASSERT_EQ(windows.size(), 1u) << "the second choice does nothing";
    DialogElements about(*windows.front());
    EXPECT_EQ(about.primaryText->StringValue(), "Pellion Corvane");
    EXPECT_THAT(about.secondaryText->StringValue(),
                MatchesRegex("Copyright © 2026 harvelt\\. All rights reserved\\.\nVersion: 1\\.0\\.0 \\(" + kBuildInfo + "\\)"));
    EXPECT_TRUE(about.fields.empty());
    ASSERT_EQ(about.buttons.size(), 1u);
    EXPECT_EQ(about.buttons.front()->Title(), "OK");

    Press(windows.front(), "OK");
    EXPECT_TRUE(WindowsTitled("Corvane Info").empty());
    Choose(kAboutItem);
    EXPECT_EQ(WindowsTitled("Corvane Info").size(), 1u) << "after closing, About opens a new dialog";
}

TEST_F(AppDelegateTest, AboutWithoutBundleValuesShowsEmptyTextsInTheirPlaces)
{
    ScratchFolder emptyBundle;
    plat::Bundle::SetMainForTesting(emptyBundle.Path());
    Launch();
    Choose(kAboutItem);

    auto windows = WindowsTitled("Corvane Info");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_THAT(DialogElements(*windows.front()).secondaryText->StringValue(),
                MatchesRegex("\nVersion:  \\(" + kBuildInfo + "\\)"));
}

TEST_F(AppDelegateTest, QuitAsksOnceAndNoOrTheCloseBoxKeepTheAgentServing)
{
    Launch();
    auto texts = MACC_CommonLocalization::GetInstance();
    // The same checks run for both ways of dismissing the dialog without quitting.
    for (const char* answer : {"No", "close box"}) {
        SCOPED_TRACE(answer);
        Choose(kQuitItem);
        Choose(kQuitItem);
        auto windows = WindowsTitled(texts->TEXT_PLEASE_CONFIRM());
        ASSERT_EQ(windows.size(), 1u) << "the second choice does nothing";
        DialogElements quit(*windows.front());
        EXPECT_EQ(quit.primaryText->StringValue(), texts->TEXT_DO_YOU_REALLY_WANT_TO_QUIT());
        EXPECT_EQ(quit.secondaryText->StringValue(), texts->TEXT_CONSEQUENCES_OF_QUIT());
        ASSERT_EQ(quit.buttons.size(), 2u);

        if (std::string(answer) == "No")
            Press(windows.front(), texts->TEXT_NO());
        else
            Driver::ClickCloseBox(*windows.front());
        Driver::ProcessEvents();

        EXPECT_TRUE(WindowsTitled(texts->TEXT_PLEASE_CONFIRM()).empty());
        EXPECT_FALSE(delegate_->processIsExiting());
        EXPECT_FALSE(plat::Application::Shared().IsTerminating());
        // The port still answers, so the agent went on serving.
        EXPECT_EQ(SendMalformedRequest(), Status::NoReplyData);
    }
}

TEST_F(AppDelegateTest, AboutAndQuitCanBeOpenAtOnce)
{
    Launch();
    Choose(kAboutItem);
    Choose(kQuitItem);
    EXPECT_EQ(WindowsTitled("Corvane Info").size(), 1u);
    EXPECT_EQ(WindowsTitled(MACC_CommonLocalization::GetInstance()->TEXT_PLEASE_CONFIRM()).size(), 1u);
}

// The cases below end the process, so each runs in a child of its own.
using AppDelegateDeathTest = AppDelegateTest;

TEST_F(AppDelegateDeathTest, YesMarksTheAgentExitingBeforeTheApplicationTerminatesAndShutsTheServerDown)
{
    Launch();
    // The child makes this delegate the application's delegate before quitting. It exits 0 only
    // when the agent is exiting, the application is terminating and the port is gone. _Exit skips
    // destructors and stdio flushing, hence the explicit fflush of stderr.
    EXPECT_EXIT(
        {
            LogToStandardError();
            plat::Application::Shared().SetDelegate(delegate_);
            Choose(kQuitItem);
            auto windows = WindowsTitled(MACC_CommonLocalization::GetInstance()->TEXT_PLEASE_CONFIRM());
            if (windows.size() == 1)
                Press(windows.front(), MACC_CommonLocalization::GetInstance()->TEXT_YES());
            const bool ended = delegate_->processIsExiting() && plat::Application::Shared().IsTerminating() &&
                               SendMalformedRequest() == Status::NoSuchPort;
            std::fflush(stderr);
            std::_Exit(ended ? 0 : 3);
        },
        testing::ExitedWithCode(0), kShutDownLine + "\n" + kShutDownCompleteLine);
}

TEST_F(AppDelegateDeathTest, AClosingNoticeOfAnUnknownDialogEndsTheAgentWithStatus1)
{
    Launch();
    EXPECT_EXIT(
        {
            LogToStandardError();
            delegate_->OnDialogClose(7, DialogButtonOK);
        },
        testing::ExitedWithCode(1),
        LogLinePattern("ERROR", kAnySource,
                       "Exception caught: \"\\[Corvane/Implementation/Source/AppDelegate\\.cpp,[0-9]+\\] "
                       "OnDialogClose event callback called for an unknown dialog \\(identifier=7\\)\""));
}

TEST_F(AppDelegateDeathTest, ALaunchThatCannotRegisterThePortLogsTheFailureAndEndsWithStatus1)
{
    Launch();
    // A second delegate in the child tries to register the port name the first still holds; the
    // trailing "\n$" requires the error line to be the last output.
    EXPECT_EXIT(
        {
            LogToStandardError();
            auto second = std::make_shared<CRVN_AppDelegate>();
            second->applicationDidFinishLaunching();
        },
        testing::ExitedWithCode(1),
        kLaunchLine + "\n" + kSetUpLine + "\n" +
            LogLinePattern("ERROR", kAnySource, "Exception caught: \"\\[Corvane/Implementation/Source/IPCServer\\.cpp,[0-9]+\\] "
                                                 "CFMessagePortCreateLocal\\(\\) has failed\"") + "\n$");
}

} // namespace

int main(int argc, char** argv)
{
    // The threadsafe style re-runs the test binary for each death test, so the child's fixture
    // launches its own delegate before the statement runs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RunTestsWithApplication(argc, argv);
}
