#include "PLNX_AppDelegate.h"

#include "Application.h"
#include "Button.h"
#include "FileSystemRoot.h"
#include "Label.h"
#include "ProgressIndicator.h"
#include "ScratchFolder.h"
#include "UITestApplication.h"
#include "UITestDriver.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kListed = "com.harvelt.pellionHost.pellion(1.0)";

/// A file-system root whose /usr/bin/pluginkit is a shell script of the test's own.
class RegistryToolFixture : public testing::Test {
protected:
    RegistryToolFixture()
    {
        std::filesystem::create_directories(root_.Join("usr/bin"));
        plat::FileSystemRoot::SetForTesting(root_.Path());
    }
    ~RegistryToolFixture() override { plat::FileSystemRoot::SetForTesting("/"); }

    /// Installs the tool; every run also counts itself in a file beside it.
    void InstallTool(const std::string& body)
    {
        std::ofstream(ToolPath()) << "#!/bin/sh\n"
                                  << "echo run >> \"$0.runs\"\n"
                                  << "printf '%s\\n' \"$@\" > \"$0.arguments\"\n"
                                  << body << "\n";
        std::filesystem::permissions(ToolPath(), std::filesystem::perms::owner_all);
    }

    std::string ToolPath() const { return root_.Join("usr/bin/pluginkit"); }
    std::string ReadBeside(const std::string& suffix) const
    {
        std::ostringstream text;
        text << std::ifstream(ToolPath() + suffix).rdbuf();
        return text.str();
    }
    int Runs() const
    {
        std::string runs = ReadBeside(".runs");
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }

private:
    ScratchFolder root_;
};

struct QueryCase {
    const char* name;
    std::string body;
    bool registered;
};

void PrintTo(const QueryCase& c, std::ostream* out)
{
    *out << c.name;
}

class OneQuery : public RegistryToolFixture, public testing::WithParamInterface<QueryCase> {};

TEST_P(OneQuery, OnlyTheMatchTextInValidUTF8StandardOutputCounts)
{
    InstallTool(GetParam().body);
    EXPECT_EQ(PLNX_AppDelegate::TokenDriverIsRegistered(), GetParam().registered);
    EXPECT_EQ(ReadBeside(".arguments"), "-m\n-i\ncom.harvelt.pellionHost.pellion\n");
}

INSTANTIATE_TEST_SUITE_P(Outputs, OneQuery, testing::Values(
    QueryCase { "Listed", "echo '" + kListed + "'", true },
    QueryCase { "ListedBehindOtherTextOnALaterLine",
                "echo 'com.other.driver(2.0)'; echo '+    " + kListed + "\t/Applications/x'", true },
    QueryCase { "ListedAmongValidMultiByteText", "echo 'Grüße " + kListed + " ✓'", true },
    QueryCase { "ListedByAToolThatFails", "echo '" + kListed + "'; exit 1", true },
    QueryCase { "ListedAfterSeveralMegabytes",
                "head -c 6000000 /dev/zero | tr '\\000' a; echo; echo '" + kListed + "'", true },
    QueryCase { "Empty", "", false },
    QueryCase { "IdentifierFollowedByAnotherCharacter",
                "echo 'com.harvelt.pellionHost.pellion2(1.0)'; echo 'com.harvelt.pellionHost.pellion (1.0)'", false },
    QueryCase { "IdentifierWithoutParenthesis", "echo 'com.harvelt.pellionHost.pellion'", false },
    QueryCase { "OtherLetterCase",
                "echo 'com.harvelt.pellionhost.pellion(1.0)'; echo 'COM.HARVELT.PELLIONHOST.PELLION(1.0)'", false },
    QueryCase { "InvalidUTF8", "printf '\\377" + kListed + "\\n'", false },
    QueryCase { "OverlongUTF8", "printf '\\300\\257" + kListed + "\\n'", false },
    QueryCase { "EncodedSurrogate", "printf '\\355\\240\\200" + kListed + "\\n'", false },
    QueryCase { "TruncatedUTF8AtTheEnd", "printf '" + kListed + "\\303'", false },
    QueryCase { "ListedOnStandardErrorOnly", "echo '" + kListed + "' >&2", false }),
    [](const testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST_F(RegistryToolFixture, AMissingToolAnswersNo)
{
    EXPECT_FALSE(PLNX_AppDelegate::TokenDriverIsRegistered());
}

/// Kilobytes of a "Vm..." line of /proc/self/status.
uint64_t StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1));
    }
    return 0;
}

/// How far the process's resident size rises while `run` runs, in bytes: the
/// peak is reset first, so earlier tests do not count.
uint64_t ResidentGrowth(const std::function<void()>& run)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const uint64_t before = StatusKilobytes("VmRSS");
    run();
    const uint64_t peak = StatusKilobytes("VmHWM");
    return peak > before ? (peak - before) * 1024 : 0;
}

constexpr uint64_t kFlatGrowth = 16 * 1024 * 1024;

// The flood is far larger than the growth allowed: a query that kept the
// output would grow by at least its size.
TEST_F(RegistryToolFixture, AFloodingToolKeepsTheMemoryFlat)
{
    InstallTool("head -c 50000000 /dev/zero | tr '\\000' a; echo; echo '" + kListed + "'");
    bool registered = false;
    EXPECT_LT(ResidentGrowth([&registered] { registered = PLNX_AppDelegate::TokenDriverIsRegistered(); }),
              kFlatGrowth);
    EXPECT_TRUE(registered) << "the match text after the flood counts";

    // A tool that never stops printing is ended once it has printed far more
    // than any listing, and answers NO; the watcher asks again later.
    InstallTool("echo $$ > \"$0.pid\"; exec yes");
    EXPECT_LT(ResidentGrowth([&registered] { registered = PLNX_AppDelegate::TokenDriverIsRegistered(); }),
              kFlatGrowth);
    EXPECT_FALSE(registered);
    const pid_t tool = std::stoi(ReadBeside(".pid"));
    ASSERT_GT(tool, 0);
    EXPECT_EQ(kill(tool, 0), -1) << "the tool still runs";
}

// A tool that starts a background service leaves it holding the pipe: the
// tool's exit answers all the same.
TEST_F(RegistryToolFixture, AToolWhoseChildKeepsThePipeOpenStillAnswers)
{
    InstallTool("echo '" + kListed + "'; sleep 100000 & echo $! > \"$0.child\"");
    const bool registered = PLNX_AppDelegate::TokenDriverIsRegistered();
    const pid_t child = std::stoi(ReadBeside(".child"));
    if (child > 0)
        kill(child, SIGKILL);
    EXPECT_TRUE(registered);
}

/// Runs the worker body on the test's thread, recording its pauses and the
/// notices it hands over instead of sleeping and queueing them.
class Watcher : public RegistryToolFixture {
protected:
    void RunWorker(const std::function<void()>& onPause = {})
    {
        delegate_->SetWorkerSeamsForTesting(
            [this, onPause](double seconds) {
                pauses_.push_back(seconds);
                if (onPause)
                    onPause();
            },
            [this](std::function<void()> notice) { notices_.push_back(std::move(notice)); });
        delegate_->WaitTokenDriverRegister();
    }

    std::shared_ptr<PLNX_AppDelegate> delegate_ = std::make_shared<PLNX_AppDelegate>();
    std::vector<double> pauses_;
    std::vector<std::function<void()>> notices_;
};

TEST_F(Watcher, AlreadyRegisteredIsNoticedWithoutAPause)
{
    InstallTool("echo '" + kListed + "'");
    RunWorker();
    EXPECT_EQ(Runs(), 1);
    EXPECT_TRUE(pauses_.empty());
    EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(Watcher, AsksAgainTwoSecondsAfterEachNegativeAnswer)
{
    InstallTool("[ $(wc -l < \"$0.runs\") -ge 3 ] && echo '" + kListed + "'");
    RunWorker();
    EXPECT_EQ(Runs(), 3);
    EXPECT_EQ(pauses_, (std::vector<double> { 2.0, 2.0 }));
    EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(Watcher, AToolThatCannotBeStartedCountsAsANegativeAnswer)
{
    RunWorker([this] {
        if (pauses_.size() == 2)
            InstallTool("echo '" + kListed + "'");
    });
    EXPECT_EQ(pauses_, (std::vector<double> { 2.0, 2.0 }));
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(notices_.size(), 1u);
}

using Launch = RegistryToolFixture;

/// Launches with the real worker thread and main queue; the tool lists the
/// driver at once, so the worker ends by itself.
TEST_F(Launch, ShowsTheWindowAndSwitchesItOnceTheToolListsTheDriver)
{
    InstallTool("echo '" + kListed + "'");
    auto delegate = std::make_shared<PLNX_AppDelegate>();
    delegate->applicationDidFinishLaunching();

    const auto windows = plat::UITestDriver::OpenWindows();
    ASSERT_EQ(windows.size(), 1u);
    const std::shared_ptr<plat::Window>& window = windows[0];
    const plat::UITestDriver::WindowState state = plat::UITestDriver::ReadWindowState(*window);
    EXPECT_EQ(state.title, "pellionHost");
    EXPECT_EQ(state.styleMask, plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable);
    EXPECT_EQ(state.level, plat::kNormalWindowLevel);
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.contentSize, window->ContentViewController()->GetView()->Frame().size);

    // The notice reaches the window only through the main thread's queue.
    const auto& subviews = window->ContentViewController()->GetView()->Subviews();
    auto label = std::dynamic_pointer_cast<plat::Label>(subviews.at(0));
    auto spinner = std::dynamic_pointer_cast<plat::ProgressIndicator>(subviews.at(1));
    auto button = std::dynamic_pointer_cast<plat::Button>(subviews.at(2));
    ASSERT_TRUE(label && spinner && button);
    EXPECT_EQ(label->StringValue(), "Registering the pellion token driver...");
    EXPECT_EQ(button->Title(), "Cancel");

    // Generous: a sanitized run on a loaded machine starts the tool slowly.
    EXPECT_TRUE(plat::UITestDriver::RunUntil([&] { return button->Title() == "OK"; }, 60));
    EXPECT_EQ(label->StringValue(), "The pellion token driver was registered successfully");
    EXPECT_TRUE(spinner->IsHidden());
    EXPECT_EQ(Runs(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsWithApplication(argc, argv);
}
