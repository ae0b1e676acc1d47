// Failures of the server's worker thread end the agent the way its other
// failures do, never with an abort. Each case runs in a child process of its
// own: the child sets resource limits, runs an application and exits.
#include "CRVN_IPCServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Application.h"
#include "DescriptorLimit.h"
#include "Exception.h"
#include "ForkedChild.h"
#include "MACC_HandleException.h"
#include "RemoteMessagePort.h"
#include "RuntimeFolder.h"
#include "ScratchFolder.h"
#include "SystemLog.h"
#include "UITestDriver.h"

namespace {

class Monitor : public CRVN_IProcessMonitor {
public:
    bool processIsExiting() const override { return false; }
};

// Answers "not quitting" until told to fail: then its next answer raises.
class FailingMonitor : public CRVN_IProcessMonitor {
public:
    bool processIsExiting() const override
    {
        if (failing)
            throw std::runtime_error("the monitor cannot answer");
        return false;
    }
    std::atomic<bool> failing {false};
};

std::vector<uint8_t> DialogRequestBytes()
{
    DialogRequest request;
    std::memset(&request, 0, sizeof request);
    CopyDialogText(request.title, "Failing");
    request.buttonMask = DialogButtonOK;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    return std::vector<uint8_t>(bytes, bytes + sizeof request);
}

enum ChildStatus { kServing = 0, kPortFailed = 2, kWorkerNotRunning = 3, kOtherFailure = 4 };

// The child's log lines go to `path`, one per line.
void LogToFile(const std::string& path)
{
    plat::SystemLog::SetSinkForTesting([path](plat::SystemLog::EntryType, const std::string& line) {
        std::ofstream(path, std::ios::app) << line << "\n";
    });
}

std::string ReadFile(const std::string& path)
{
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The descriptors of every epoll instance the process holds.
std::set<int> EpollDescriptors()
{
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == "anon_inode:[eventpoll]")
            found.insert(std::stoi(entry.path().filename().string()));
    }
    return found;
}

// Asked by the worker while it serves a request, it makes the worker's wait
// descriptors something no one can wait on, so the worker's next wait fails.
// The worker breaks its own descriptors: no other thread touches them while
// it may be waiting on them.
class WaitBreakingMonitor : public CRVN_IProcessMonitor {
public:
    void BreakOnFirstQuestion(const std::set<int>& descriptors)
    {
        std::lock_guard lock(mutex_);
        toBreak_ = descriptors;
    }

    bool processIsExiting() const override
    {
        std::lock_guard lock(mutex_);
        if (toBreak_.empty())
            return false;
        const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        for (int fd : std::exchange(toBreak_, {}))
            dup2(devNull, fd);
        close(devNull);
        return false;
    }

private:
    mutable std::mutex mutex_;
    mutable std::set<int> toBreak_;
};

class IPCServerFailureTest : public ::testing::Test {
protected:
    /// Runs `body` in a child with an application of its own, its log lines
    /// going to the file at logPath_; gives the child's exit status.
    int RunInApplicationChild(const std::function<int(plat::Application&)>& body)
    {
        return RunInForkedChild([&] {
            alarm(20); // a child that hangs is killed and the test fails
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            LogToFile(logPath_);
            int argc = 1;
            char name[] = "TestProgram";
            char* argv[] = {name, nullptr};
            plat::Application application(argc, argv);
            return body(application);
        });
    }

    RuntimeFolder runtime_;
    ScratchFolder folder_;
    const std::string logPath_ = folder_.Join("log");
    std::shared_ptr<Monitor> monitor_ = std::make_shared<Monitor>();
};

// With every budget of descriptors, from none to enough, the set-up either
// serves or raises one of its named failures; once the port is made but the
// worker's run loop cannot be, that failure is "Worker thread is not running".
TEST_F(IPCServerFailureTest, SetUpRaisesWhenTheWorkerCannotRunWhateverDescriptorsAreLeft)
{
    SKIP_WHERE_SANITIZERS_NEED_DESCRIPTORS();
    std::set<int> statuses;
    for (int spare = 0; spare <= 6; ++spare) {
        statuses.insert(RunInForkedChild([&] {
            plat::SystemLog::SetSinkForTesting([](plat::SystemLog::EntryType, const std::string&) {});
            LeaveSpareDescriptors(spare);
            try {
                CRVN_IPCServer::CreateForTesting(monitor_, 0.1);
                return kServing;
            } catch (const plat::Exception& failure) {
                const std::string reason = failure.reason();
                if (reason.ends_with("] CFMessagePortCreateLocal() has failed"))
                    return kPortFailed;
                if (reason.ends_with("] Worker thread is not running"))
                    return kWorkerNotRunning;
                return kOtherFailure;
            }
        }));
    }
    EXPECT_EQ(statuses, (std::set<int> {kPortFailed, kWorkerNotRunning, kServing}));
}

TEST_F(IPCServerFailureTest, AFailedWaitWhileServingIsLoggedOnTheMainThreadAndEndsTheProcessWithStatus1)
{
    const int status = RunInApplicationChild([&](plat::Application& application) {
        const std::set<int> before = EpollDescriptors();
        auto monitor = std::make_shared<WaitBreakingMonitor>();
        auto server = CRVN_IPCServer::CreateForTesting(monitor, 1.0);
        std::set<int> workerWaits;
        for (int fd : EpollDescriptors()) {
            if (!before.contains(fd))
                workerWaits.insert(fd);
        }
        monitor->BreakOnFirstQuestion(workerWaits);
        std::thread([] {
            const std::vector<uint8_t> malformed {1, 2, 3};
            plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName)->SendRequest(0, malformed, 10);
        }).detach();
        application.Run();
        return 0;
    });

    EXPECT_EQ(status, 1);
    const std::string log = ReadFile(logPath_);
    EXPECT_NE(log.find("Exception caught: \""), std::string::npos) << log;
    EXPECT_NE(log.find("epoll_wait() has failed"), std::string::npos) << log;
}

// The worker fails while ShutDown waits for it, so the main queue that its
// failure is handed to is not served: ShutDown raises it once it is done, and
// the termination's catcher logs it and ends the process with status 1, as
// for any other failure of the worker.
TEST_F(IPCServerFailureTest, AFailureHandedOverWhileShutDownWaitsIsRaisedByShutDownAfterItsLastLine)
{
    const int status = RunInApplicationChild([&](plat::Application&) {
        auto monitor = std::make_shared<FailingMonitor>();
        auto server = CRVN_IPCServer::CreateForTesting(monitor, 3.0);
        std::thread([] {
            plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName)->SendRequest(0, DialogRequestBytes(), 10);
        }).detach();
        // While the request's dialog is open the worker keeps looking at the monitor.
        if (!plat::UITestDriver::RunUntil([] { return !plat::UITestDriver::OpenWindows().empty(); }, 10))
            return 2;
        monitor->failing = true;
        try {
            server->ShutDown();
        } catch (const std::exception& failure) {
            MACC_HandleException(failure);
        }
        return 0;
    });

    EXPECT_EQ(status, 1);
    const std::string log = ReadFile(logPath_);
    const size_t shutDown = log.find("IPC server shutdown complete");
    const size_t failure = log.find("Exception caught: \"");
    EXPECT_NE(shutDown, std::string::npos) << log;
    EXPECT_NE(failure, std::string::npos) << log;
    EXPECT_LT(shutDown, failure) << log;
    EXPECT_NE(log.find("the monitor cannot answer"), std::string::npos) << log;
}

} // namespace
