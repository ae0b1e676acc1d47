#include "CRVN_IPCServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "Button.h"
#include "CRVN_Dialog.h"
#include "CRVN_RequestWakeUp.h"
#include "Exception.h"
#include "FileSystemRoot.h"
#include "ForkedChild.h"
#include "Label.h"
#include "MediaTime.h"
#include "RemoteMessagePort.h"
#include "RuntimeFolder.h"
#include "ScratchFolder.h"
#include "SecureTextField.h"
#include "SystemLog.h"
#include "Thread.h"
#include "UITestApplication.h"
#include "UITestDriver.h"
#include "Window.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Status = plat::RemoteMessagePort::Status;
using Driver = plat::UITestDriver;

constexpr double kReplyTimeout = 60;

class Monitor : public CRVN_IProcessMonitor {
public:
    bool processIsExiting() const override { return exiting; }
    std::atomic<bool> exiting {false};
};

struct RequestFields {
    std::string title = "Enter PIN";
    int32_t iconType = DialogIconTypeCaution;
    std::string primaryText = "Please enter your PIN";
    std::string secondaryText = "The card\nis locked after three wrong PINs";
    std::vector<std::string> inputFieldNames = {"PIN"};
    uint32_t buttonMask = DialogButtonOK | DialogButtonCancel;
};

Bytes RequestBytes(const RequestFields& fields = {})
{
    DialogRequest request;
    std::memset(&request, 0, sizeof request);
    CopyDialogText(request.title, fields.title);
    request.iconType = fields.iconType;
    CopyDialogText(request.primaryText, fields.primaryText);
    CopyDialogText(request.secondaryText, fields.secondaryText);
    request.inputFieldCount = static_cast<uint8_t>(fields.inputFieldNames.size());
    for (size_t i = 0; i < fields.inputFieldNames.size(); ++i)
        CopyDialogText(request.inputFieldNames[i], fields.inputFieldNames[i]);
    request.buttonMask = fields.buttonMask;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    return Bytes(bytes, bytes + sizeof request);
}

// The token driver's side: one request, sent from a thread of its own, so
// that the main thread stays free to show the dialog.
class Requester {
public:
    explicit Requester(Bytes message, int32_t messageNumber = 0)
    {
        thread_ = std::thread([this, message = std::move(message), messageNumber] {
            threadId_ = gettid();
            result_ = plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName)
                          ->SendRequest(messageNumber, message, kReplyTimeout);
            answeredAt_ = plat::CurrentMediaTime();
            done_ = true;
        });
    }
    ~Requester()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool Done() const { return done_; }
    /// Waits, without serving the main thread, until the answer is in.
    bool WaitWithoutServing() const
    {
        return WaitWithoutServingUntil([this] { return Done(); });
    }
    /// Waits until the request has been sent: the thread then waits in poll for the reply.
    bool WaitUntilSent() const
    {
        return WaitWithoutServingUntil([this] {
            std::ifstream wchan("/proc/self/task/" + std::to_string(threadId_) + "/wchan");
            std::string function;
            std::getline(wchan, function);
            return function.find("poll") != std::string::npos;
        });
    }
    /// Serves the main thread until the answer is in.
    plat::RemoteMessagePort::Result Answer()
    {
        EXPECT_TRUE(Driver::RunUntil([this] { return Done(); }, kReplyTimeout));
        thread_.join();
        return result_;
    }
    double AnsweredAt() const { return answeredAt_; }

private:
    static bool WaitWithoutServingUntil(const std::function<bool()>& condition)
    {
        for (double start = plat::CurrentMediaTime(); plat::CurrentMediaTime() - start < kReplyTimeout;) {
            if (condition())
                return true;
            plat::Thread::SleepForTimeInterval(0.01);
        }
        return false;
    }

    std::thread thread_;
    std::atomic<pid_t> threadId_ {0};
    std::atomic<bool> done_ {false};
    plat::RemoteMessagePort::Result result_ {};
    double answeredAt_ = 0;
};

template <typename T>
void Collect(const std::shared_ptr<plat::View>& view, std::vector<std::shared_ptr<T>>& found)
{
    if (auto match = std::dynamic_pointer_cast<T>(view))
        found.push_back(match);
    for (const auto& subview : view->Subviews())
        Collect(subview, found);
}

template <typename T>
std::vector<std::shared_ptr<T>> ViewsOf(const plat::Window& window)
{
    std::vector<std::shared_ptr<T>> found;
    Collect(window.ContentViewController()->GetView(), found);
    return found;
}

std::shared_ptr<plat::Button> ButtonTitled(const plat::Window& window, const std::string& title)
{
    for (const auto& button : ViewsOf<plat::Button>(window)) {
        if (button->Title() == title)
            return button;
    }
    return nullptr;
}

// The one button of an OK/Cancel dialog that is not OK, whatever its translation.
std::shared_ptr<plat::Button> CancelButton(const plat::Window& window)
{
    for (const auto& button : ViewsOf<plat::Button>(window)) {
        if (button->Title() != "OK")
            return button;
    }
    return nullptr;
}

std::shared_ptr<plat::Window> WaitForOpenWindows(size_t count)
{
    if (!Driver::RunUntil([count] { return Driver::OpenWindows().size() >= count; }, 30))
        return nullptr;
    return Driver::OpenWindows().back();
}

DialogResponse ResponseOf(const Bytes& data)
{
    DialogResponse response;
    std::memset(&response, 0, sizeof response);
    std::memcpy(&response, data.data(), std::min(data.size(), sizeof response));
    return response;
}

// A requester that sends its request over a socket of its own, `requester`,
// and is left to hang up as the test likes.
void SendOverOwnSocket(const std::string& socketPath, const Bytes& message, int& requester)
{
    requester = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(connect(requester, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Bytes packet {0, 0, 0, 0};
    packet.insert(packet.end(), message.begin(), message.end());
    ASSERT_EQ(send(requester, packet.data(), packet.size(), 0), ssize_t(packet.size()));
}

// One that hangs up at once, without waiting for the reply.
void SendAndHangUp(const std::string& socketPath, const Bytes& message)
{
    int requester = -1;
    SendOverOwnSocket(socketPath, message, requester);
    close(requester);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

size_t ThreadCount()
{
    auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return std::distance(begin(tasks), end(tasks));
}

// The names of the process's threads, for a failure's message.
std::string ThreadNames()
{
    std::string names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names += " " + name;
    }
    return names;
}

class IPCServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::FileSystemRoot::SetForTesting(root_.Path());
        plat::SystemLog::SetSinkForTesting([this](plat::SystemLog::EntryType, const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        });
    }
    void TearDown() override
    {
        if (server_)
            server_->ShutDown();
        server_.reset();
        // A dialog that quitting left open would count as the next test's.
        for (const auto& window : Driver::OpenWindows())
            window->PerformClose();
        Driver::ProcessEvents();
        plat::SystemLog::SetSinkForTesting({});
        plat::FileSystemRoot::SetForTesting("/");
    }

    void StartServer(double workerThreadWaitSeconds = CRVN_IPCServer::kWorkerThreadWaitSeconds)
    {
        server_ = CRVN_IPCServer::CreateForTesting(monitor_, workerThreadWaitSeconds);
    }

    // The messages of the log lines so far, without their "[level @ place] " head.
    std::vector<std::string> LoggedMessages()
    {
        std::lock_guard lock(logMutex_);
        std::vector<std::string> messages;
        for (const auto& line : log_)
            messages.push_back(line.substr(line.find("] ") + 2));
        return messages;
    }

    ScratchFolder root_;
    RuntimeFolder runtime_;
    std::string socketPath_ = runtime_.Join(CRVN_IPCServer::kPortName);
    std::shared_ptr<Monitor> monitor_ = std::make_shared<Monitor>();
    std::unique_ptr<CRVN_IPCServer> server_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

TEST_F(IPCServerTest, RequestShowsItsDialogAndOKAnswersWithThePIN)
{
    StartServer();
    Requester requester(RequestBytes());
    auto window = WaitForOpenWindows(1);
    ASSERT_TRUE(window);

    Driver::WindowState state = Driver::ReadWindowState(*window);
    EXPECT_EQ(state.title, "Enter PIN");
    EXPECT_EQ(state.level, 1000);
    EXPECT_EQ(state.styleMask, uint64_t(plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable));
    std::vector<std::string> texts;
    for (const auto& label : ViewsOf<plat::Label>(*window))
        texts.push_back(label->StringValue());
    for (const char* text : {"Please enter your PIN", "The card\nis locked after three wrong PINs", "PIN"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    auto fields = ViewsOf<plat::SecureTextField>(*window);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(ViewsOf<plat::Button>(*window).size(), 2u);

    Driver::TypeText(*fields[0], "123456");
    auto ok = ButtonTitled(*window, "OK");
    ASSERT_TRUE(ok);
    Driver::Click(*ok);

    auto answer = requester.Answer();
    ASSERT_EQ(answer.status, Status::ReplyData);
    ASSERT_EQ(answer.data.size(), 772u);
    Bytes expected = BuildDialogResponse(DialogButtonOK, {"123456"});
    EXPECT_EQ(answer.data, expected);
    EXPECT_TRUE(window->IsClosed());
}

struct CloseCase {
    const char* name;
    uint32_t expectedButton;
    std::function<void(plat::Window&)> close;
};

void PrintTo(const CloseCase& closeCase, std::ostream* out)
{
    *out << closeCase.name;
}

class IPCServerCloseTest : public IPCServerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(IPCServerCloseTest, ReplyCarriesTheButtonAndTheTypedTexts)
{
    StartServer();
    RequestFields fields;
    fields.inputFieldNames = {"PIN", "New PIN", "Repeat"};
    Requester requester(RequestBytes(fields));
    auto window = WaitForOpenWindows(1);
    ASSERT_TRUE(window);
    auto inputs = ViewsOf<plat::SecureTextField>(*window);
    ASSERT_EQ(inputs.size(), 3u);
    Driver::TypeText(*inputs[0], "1111");
    Driver::TypeText(*inputs[2], "3333");

    GetParam().close(*window);

    auto answer = requester.Answer();
    ASSERT_EQ(answer.status, Status::ReplyData);
    DialogResponse response = ResponseOf(answer.data);
    EXPECT_EQ(response.clickedButton, GetParam().expectedButton);
    EXPECT_STREQ(response.input[0], "1111");
    EXPECT_STREQ(response.input[1], "");
    EXPECT_STREQ(response.input[2], "3333");
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayToClose, IPCServerCloseTest,
    ::testing::Values(CloseCase {"Cancel", DialogButtonCancel, [](plat::Window& w) { Driver::Click(*CancelButton(w)); }},
                      CloseCase {"CloseBox", DialogButtonNone, [](plat::Window& w) { Driver::ClickCloseBox(w); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IPCServerTest, MalformedMessagesGetNoReplyDataAtOnceAndTheNextRequestIsServed)
{
    StartServer();
    Bytes valid = RequestBytes();
    Bytes id256 = valid;
    id256[1] = 1;
    Bytes longer = valid;
    longer.push_back(0);
    Bytes fourFields = valid;
    fourFields[offsetof(DialogRequest, inputFieldCount)] = 4;
    const std::vector<std::pair<const char*, Bytes>> malformed = {
        {"0 bytes", {}},
        {"1 byte", {0}},
        {"2 bytes", {0, 0}},
        {"3 bytes", {0, 0, 0}},
        {"4 bytes, messageId 0", {0, 0, 0, 0}},
        {"messageId 256", id256},
        {"1548 bytes", Bytes(valid.begin(), valid.end() - 1)},
        {"1550 bytes", longer},
        {"inputFieldCount 4", fourFields},
    };
    auto remote = plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName);
    for (const auto& [name, message] : malformed) {
        double start = plat::CurrentMediaTime();
        EXPECT_EQ(remote->SendRequest(0, message, kReplyTimeout).status, Status::NoReplyData) << name;
        // Answered, not kept waiting.
        EXPECT_LT(plat::CurrentMediaTime() - start, 3.0) << name;
    }
    EXPECT_TRUE(Driver::OpenWindows().empty());

    // The port's own message number is not looked at.
    Requester requester(valid, 12345);
    auto window = WaitForOpenWindows(1);
    ASSERT_TRUE(window);
    Driver::TypeText(*ViewsOf<plat::SecureTextField>(*window).at(0), "42");
    Driver::Click(*ButtonTitled(*window, "OK"));
    EXPECT_EQ(requester.Answer().data, BuildDialogResponse(DialogButtonOK, {"42"}));
}

TEST_F(IPCServerTest, SecondRequestWaitsUntilTheFirstHasBeenAnswered)
{
    StartServer();
    RequestFields first;
    first.title = "First";
    RequestFields second;
    second.title = "Second";

    Requester firstRequester(RequestBytes(first));
    auto firstWindow = WaitForOpenWindows(1);
    ASSERT_TRUE(firstWindow);
    Requester secondRequester(RequestBytes(second));
    Driver::RunUntil([] { return false; }, 0.6);
    EXPECT_EQ(Driver::OpenWindows().size(), 1u);
    EXPECT_FALSE(secondRequester.Done());

    Driver::Click(*ButtonTitled(*firstWindow, "OK"));
    EXPECT_EQ(ResponseOf(firstRequester.Answer().data).clickedButton, DialogButtonOK);

    auto secondWindow = WaitForOpenWindows(1);
    ASSERT_TRUE(secondWindow);
    EXPECT_EQ(Driver::ReadWindowState(*secondWindow).title, "Second");
    Driver::Click(*CancelButton(*secondWindow));
    EXPECT_EQ(ResponseOf(secondRequester.Answer().data).clickedButton, DialogButtonCancel);
}

TEST_F(IPCServerTest, RequesterThatDisconnectsMidDialogLeavesTheAgentServing)
{
    StartServer();
    {
        int requester = -1;
        ASSERT_NO_FATAL_FAILURE(SendOverOwnSocket(socketPath_, RequestBytes(), requester));
        auto window = WaitForOpenWindows(1);
        ASSERT_TRUE(window);
        close(requester);
        Driver::Click(*ButtonTitled(*window, "OK"));
    }

    RequestFields next;
    next.title = "Next";
    Requester requester(RequestBytes(next));
    auto window = WaitForOpenWindows(1);
    ASSERT_TRUE(window);
    EXPECT_EQ(Driver::ReadWindowState(*window).title, "Next");
    Driver::ClickCloseBox(*window);
    EXPECT_EQ(requester.Answer().status, Status::ReplyData);
}

TEST_F(IPCServerTest, RequestersThatHungUpWhileADialogWasOpenGetNoDialog)
{
    StartServer();
    RequestFields first;
    first.title = "First";
    Requester firstRequester(RequestBytes(first));
    auto firstWindow = WaitForOpenWindows(1);
    ASSERT_TRUE(firstWindow);
    RequestFields gone;
    gone.title = "Gone";
    for (int i = 0; i < 3; ++i)
        SendAndHangUp(socketPath_, RequestBytes(gone));
    // Connected after them, so served after their requests have been looked at.
    RequestFields next;
    next.title = "Next";
    Requester nextRequester(RequestBytes(next));

    Driver::Click(*ButtonTitled(*firstWindow, "OK"));
    EXPECT_EQ(firstRequester.Answer().status, Status::ReplyData);
    auto window = WaitForOpenWindows(1);
    ASSERT_TRUE(window);
    EXPECT_EQ(Driver::ReadWindowState(*window).title, "Next");
    Driver::ClickCloseBox(*window);
    EXPECT_EQ(nextRequester.Answer().status, Status::ReplyData);
}

TEST_F(IPCServerTest, QuittingWhileADialogIsOpenEndsTheRequestWithNoReplyData)
{
    StartServer();
    Requester requester(RequestBytes());
    auto window = WaitForOpenWindows(1);
    ASSERT_TRUE(window);

    double quitAt = plat::CurrentMediaTime();
    monitor_->exiting = true;
    auto answer = requester.Answer();
    EXPECT_EQ(answer.status, Status::NoReplyData);
    // The worker looks at the flag four times a second; without that look
    // only the dialog's closing would end the request.
    EXPECT_LT(requester.AnsweredAt() - quitAt, 1.0);
    // The window goes with the process, not before.
    EXPECT_FALSE(window->IsClosed());

    // The worker is idle again: shut-down sees it finished at its second
    // question, and does not give it up.
    double start = plat::CurrentMediaTime();
    server_->ShutDown();
    EXPECT_LT(plat::CurrentMediaTime() - start, CRVN_IPCServer::kWorkerThreadWaitSeconds);
    server_.reset();
}

// A confirmed Quit wakes the worker at once, before the shut-down has stopped
// its run loop; the request waiting behind the open dialog is not taken, so
// no dialog of it is queued for a main thread that serves no queue while the
// shut-down waits, and the shut-down does not wait in vain.
TEST_F(IPCServerTest, QuittingTakesNoRequestWaitingBehindTheOpenDialog)
{
    // Long enough that only a shut-down that gives the worker up takes it.
    constexpr double kWait = 5.0;
    StartServer(kWait);
    RequestFields first;
    first.title = "First";
    RequestFields waiting;
    waiting.title = "Waiting";
    Requester firstRequester(RequestBytes(first));
    ASSERT_TRUE(WaitForOpenWindows(1));
    Requester waitingRequester(RequestBytes(waiting));
    ASSERT_TRUE(waitingRequester.WaitUntilSent());

    // As Yes in the Quit dialog does; the worker has woken once the first
    // request is answered, however busy the machine.
    monitor_->exiting = true;
    CRVN_RequestWakeUp::Signal();
    ASSERT_TRUE(firstRequester.WaitWithoutServing());
    const double start = plat::CurrentMediaTime();
    server_->ShutDown();
    EXPECT_LT(plat::CurrentMediaTime() - start, kWait) << "the shut-down gave the worker up";

    EXPECT_EQ(firstRequester.Answer().status, Status::NoReplyData);
    EXPECT_EQ(waitingRequester.Answer().status, Status::PortInvalidated);
    Driver::RunUntil([] { return false; }, 0.3);
    ASSERT_EQ(Driver::OpenWindows().size(), 1u);
    EXPECT_EQ(Driver::ReadWindowState(*Driver::OpenWindows().front()).title, "First");
}

// Between Yes and the shut-down's closing of the port a request can still
// come in; its dialog would be queued for a main thread that has stopped
// serving the queue.
TEST_F(IPCServerTest, ARequestThatComesAfterQuittingIsConfirmedGetsNoDialog)
{
    constexpr double kWait = 5.0;
    StartServer(kWait);
    monitor_->exiting = true;
    RequestFields late;
    late.title = "Late";
    Requester lateRequester(RequestBytes(late));
    // The main thread serves no queue from here on, as in the shut-down,
    // and the request comes in before the port is closed.
    ASSERT_TRUE(lateRequester.WaitWithoutServing());

    const double start = plat::CurrentMediaTime();
    server_->ShutDown();
    EXPECT_LT(plat::CurrentMediaTime() - start, kWait) << "the shut-down gave the worker up";
    EXPECT_EQ(lateRequester.Answer().status, Status::NoReplyData);
    Driver::RunUntil([] { return false; }, 0.3);
    EXPECT_TRUE(Driver::OpenWindows().empty());
}

TEST_F(IPCServerTest, ADialogClosedOnceQuittingIsConfirmedGetsNoReplyData)
{
    StartServer();
    Requester requester(RequestBytes());
    auto window = WaitForOpenWindows(1);
    ASSERT_TRUE(window);

    // Both before the worker looks again: the closing wakes it at once.
    monitor_->exiting = true;
    Driver::ClickCloseBox(*window);
    EXPECT_EQ(requester.Answer().status, Status::NoReplyData);
}

TEST_F(IPCServerTest, SetUpAndShutDownLogTheirLinesAndReleaseTheName)
{
    StartServer();
    EXPECT_TRUE(Exists(socketPath_));
    server_->ShutDown();
    EXPECT_FALSE(Exists(socketPath_));
    EXPECT_EQ(plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName)->SendRequest(0, {}, 5).status,
              Status::NoSuchPort);
    EXPECT_EQ(LoggedMessages(), (std::vector<std::string> {"Setting up ipc server...", "IPC server setup complete",
                                                            "Shutting down ipc server...", "IPC server shutdown complete"}));

    // A second shut-down only logs.
    server_->ShutDown();
    EXPECT_EQ(LoggedMessages().size(), 6u);

    // The name is free again.
    StartServer();
    EXPECT_TRUE(Exists(socketPath_));
}

// Keeps the calling thread, and the threads it starts, on one of its CPUs.
class OnOneCpu {
public:
    OnOneCpu()
    {
        if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed_)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
                return;
            }
        }
    }
    ~OnOneCpu()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof allowed_, &allowed_);
    }
    OnOneCpu(const OnOneCpu&) = delete;
    OnOneCpu& operator=(const OnOneCpu&) = delete;

private:
    cpu_set_t allowed_ {};
    bool pinned_ = false;
};

// A shut-down that comes right after the set-up, before the worker has begun
// to serve, still ends the worker: no set-up leaves a thread behind.
TEST_F(IPCServerTest, ShutDownRightAfterSetUpEndsTheWorker)
{
    // A first round starts whatever helper threads start on first use.
    StartServer();
    server_->ShutDown();
    const size_t threadsBefore = ThreadCount();
    {
        // On one CPU a worker that has just started often lets the set-up's
        // thread run on, so the shut-down comes before the worker serves. A
        // round like that does not wait for the worker, while one that does
        // pauses a second: the rounds go on until three came that early.
        OnOneCpu oneCpu;
        int early = 0;
        for (int round = 0; round < 10 && early < 3; ++round) {
            const double start = plat::CurrentMediaTime();
            StartServer();
            server_->ShutDown();
            if (plat::CurrentMediaTime() - start < 1.0)
                ++early;
        }
    }
    server_.reset();
    // The workers' threads end just after ShutDown has seen them finished.
    EXPECT_TRUE(Driver::RunUntil([&] { return ThreadCount() <= threadsBefore; }, 30))
        << ThreadCount() - threadsBefore << " threads left of" << ThreadNames();
}

TEST_F(IPCServerTest, ShutDownGivesUpOnAWorkerStuckInADialog)
{
    constexpr double kWait = 2.0;
    StartServer(kWait);
    Requester requester(RequestBytes());
    auto window = WaitForOpenWindows(1);
    ASSERT_TRUE(window);

    double start = plat::CurrentMediaTime();
    server_->ShutDown();
    double waited = plat::CurrentMediaTime() - start;
    EXPECT_GE(waited, kWait - 0.1);
    EXPECT_LT(waited, kWait + 2.0) << "the shut-down gave up later than its limit";
    EXPECT_EQ(LoggedMessages().back(), "IPC server shutdown complete");
    EXPECT_FALSE(Exists(socketPath_));
    // The port is gone, so the requester learns it has no answer to wait for.
    EXPECT_EQ(requester.Answer().status, Status::PortInvalidated);

    // Closing the dialog frees the worker, which then ends.
    Driver::ClickCloseBox(*window);
    Driver::RunUntil([] { return false; }, 0.6);
    server_.reset();
}

TEST_F(IPCServerTest, SecondServerOnTheSameNameFailsAndTheFirstKeepsServing)
{
    StartServer();
    try {
        CRVN_IPCServer::CreateForTesting(monitor_, CRVN_IPCServer::kWorkerThreadWaitSeconds);
        FAIL() << "a second server started";
    } catch (const plat::Exception& failure) {
        EXPECT_EQ(failure.name(), "MACC_Exception");
        EXPECT_NE(failure.reason().find("[Corvane/Implementation/Source/IPCServer.cpp,"), std::string::npos);
        EXPECT_NE(failure.reason().find("] CFMessagePortCreateLocal() has failed"), std::string::npos)
            << failure.reason();
    }
    EXPECT_EQ(plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName)->SendRequest(0, Bytes {1}, 5).status,
              Status::NoReplyData);
}

TEST_F(IPCServerTest, StaleSocketFileIsReplaced)
{
    int stale = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketPath_.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
    ASSERT_TRUE(Exists(socketPath_));

    StartServer();
    EXPECT_EQ(plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName)->SendRequest(0, Bytes {1}, 5).status,
              Status::NoReplyData);
}

TEST_F(IPCServerTest, ProcessOfAnotherUserCannotReachTheAgent)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a requester as another user";
    StartServer();
    std::string path = socketPath_;
    Bytes request = RequestBytes();
    int status = RunInForkedChild([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 2;
        auto answer = plat::RemoteMessagePort::CreateAtPathForTesting(path)->SendRequest(0, request, 5);
        return answer.status == Status::NoSuchPort || answer.status == Status::PortInvalidated ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    Driver::RunUntil([] { return false; }, 0.3);
    EXPECT_TRUE(Driver::OpenWindows().empty());
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsWithApplication(argc, argv);
}
