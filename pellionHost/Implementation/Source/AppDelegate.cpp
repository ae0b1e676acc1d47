#include "PLNX_AppDelegate.h"

#include "PLNX_MainViewController.h"
#include "PLNX_RegistryAnswer.h"

#include "Application.h"
#include "FileSystemRoot.h"
#include "MACC_CommonLocalization.h"
#include "MainQueue.h"
#include "Task.h"

namespace {

constexpr const char* kRegistryTool = "/usr/bin/pluginkit";
constexpr const char* kTokenDriverIdentifier = "com.harvelt.pellionHost.pellion";
constexpr const char* kMatchText = "com.harvelt.pellionHost.pellion(";
constexpr double kPauseAfterNegativeAnswer = 2.0;
// Far more than any listing: a tool that prints more is stuck in a loop, and
// it is ended so that the watcher can ask again.
constexpr uint64_t kMaxListingSize = 64 * 1024 * 1024;

} // namespace

PLNX_AppDelegate::PLNX_AppDelegate()
    : pause_(plat::Thread::SleepForTimeInterval)
    , postToMainThread_(plat::MainQueue::Async)
{
}

void PLNX_AppDelegate::applicationDidFinishLaunching()
{
    mainWindow.reset();
    workerThread.reset();

    // The texts are translated before any view exists.
    MACC_CommonLocalization::GetInstance();
    auto controller = std::make_shared<PLNX_MainViewController>();
    plat::Application::Shared().ActivateIgnoringOtherApps(true);
    // From here on the window owns the controller.
    mainWindow = plat::Window::WindowWithContentViewController(std::move(controller));
    mainWindow->SetStyleMask(plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable);
    mainWindow->Center();
    mainWindow->MakeKeyAndOrderFront();

    workerThread = std::make_unique<plat::Thread>([self = shared_from_this()] { self->WaitTokenDriverRegister(); });
    workerThread->Start();
}

void PLNX_AppDelegate::WaitTokenDriverRegister()
{
    while (!TokenDriverIsRegistered())
        pause_(kPauseAfterNegativeAnswer);
    postToMainThread_([self = shared_from_this()] { self->OnTokenDriverRegistered(); });
}

bool PLNX_AppDelegate::TokenDriverIsRegistered()
{
    // A tool that cannot be started answers like one that does not list the
    // driver: the watcher keeps asking.
    PLNX_RegistryAnswer answer(kMatchText, kMaxListingSize);
    bool started = plat::Task::Run(plat::FileSystemRoot::Resolve(kRegistryTool), { "-m", "-i", kTokenDriverIdentifier },
                                   [&answer](std::span<const uint8_t> piece) { return answer.Take(piece); });
    return started && answer.IsYes();
}

void PLNX_AppDelegate::OnTokenDriverRegistered()
{
    std::static_pointer_cast<PLNX_MainViewController>(mainWindow->ContentViewController())->OnTokenDriverRegistered();
}

void PLNX_AppDelegate::SetWorkerSeamsForTesting(std::function<void(double seconds)> pause,
                                                std::function<void(std::function<void()>)> postToMainThread)
{
    pause_ = std::move(pause);
    postToMainThread_ = std::move(postToMainThread);
}
