#include "PLNX_AppDelegate.h"

#include "PLNX_MainViewController.h"

#include "Application.h"
#include "FileSystemRoot.h"
#include "MACC_CommonLocalization.h"
#include "MainQueue.h"
#include "Task.h"

#include <boost/locale/utf.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kRegistryTool = "/usr/bin/pluginkit";
constexpr const char* kTokenDriverIdentifier = "com.harvelt.pellionHost.pellion";
constexpr const char* kMatchText = "com.harvelt.pellionHost.pellion(";
constexpr double kPauseAfterNegativeAnswer = 2.0;

/// The bytes as text, or nothing when they are not valid UTF-8 (overlong
/// forms, surrogates and code points above U+10FFFF included).
std::optional<std::string> DecodeUTF8(const std::vector<uint8_t>& bytes)
{
    using Traits = boost::locale::utf::utf_traits<char>;
    std::string text(bytes.begin(), bytes.end());
    auto position = text.cbegin();
    while (position != text.cend()) {
        boost::locale::utf::code_point point = Traits::decode(position, text.cend());
        if (point == boost::locale::utf::illegal || point == boost::locale::utf::incomplete)
            return std::nullopt;
    }
    return text;
}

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
    auto output = plat::Task::RunReadingStandardOutput(plat::FileSystemRoot::Resolve(kRegistryTool),
                                                       { "-m", "-i", kTokenDriverIdentifier });
    if (!output)
        return false;
    auto text = DecodeUTF8(*output);
    return text && text->find(kMatchText) != std::string::npos;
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
