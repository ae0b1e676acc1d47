#include "Application.h"

#include "MainQueuePrivate.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QWidget>

#include <atomic>
#include <cassert>
#include <thread>

#include <unistd.h>

namespace plat {
namespace {

std::atomic<Application*> sharedApplication{nullptr};
// Set by the first application and kept after it is gone: threads that
// still run then must not take themselves for the main thread.
std::atomic<std::thread::id> mainThreadId{};

} // namespace

struct Application::Toolkit {
    Toolkit(int& argc, char** argv) : application(argc, argv) {}
    QApplication application;
};

struct Application::ModalSession {
    QEventLoop loop;
    ModalResponse code = kModalResponseAbort;
    ModalSession* outer = nullptr;
};

Application::Application(int& argc, char** argv)
{
    assert(sharedApplication.load() == nullptr);
    mainThreadId.store(std::this_thread::get_id());
    toolkit_ = std::make_unique<Toolkit>(argc, argv);
    // An agent lives without windows; closing the last one must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    sharedApplication.store(this);
    MainQueuePrivate::AttachToApplication();
}

Application::~Application()
{
    WindowRegistry::ReleaseAll();
    MainQueuePrivate::DetachFromApplication();
    sharedApplication.store(nullptr);
    delegate_.reset();
    toolkit_.reset();
}

Application& Application::Shared()
{
    Application* application = sharedApplication.load();
    assert(application != nullptr);
    return *application;
}

bool Application::Exists()
{
    return sharedApplication.load() != nullptr;
}

bool Application::IsMainThread()
{
    std::thread::id mainThread = mainThreadId.load();
    if (mainThread == std::thread::id{})
        return gettid() == getpid();
    return mainThread == std::this_thread::get_id();
}

void Application::SetDelegate(std::shared_ptr<ApplicationDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

int Application::Run()
{
    QMetaObject::invokeMethod(
        &toolkit_->application,
        [this] {
            if (delegate_)
                delegate_->applicationDidFinishLaunching();
        },
        Qt::QueuedConnection);
    if (terminating_)
        return 0;
    QApplication::exec();
    return 0;
}

void Application::Terminate()
{
    if (terminating_)
        return;
    terminating_ = true;
    if (delegate_)
        delegate_->applicationWillTerminate();
    // Ends the main loop and every modal loop nested in it.
    QCoreApplication::exit(0);
}

void Application::ActivateIgnoringOtherApps(bool)
{
    // X11 knows no application-wide activation: raising our windows is the
    // closest; a window becomes key when it is made key itself.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            widget->raise();
    }
}

ModalResponse Application::RunModalForWindow(Window&)
{
    // The window's sheet is application-modal, so input reaches only the
    // sheet; this loop just waits for StopModalWithCode.
    if (terminating_)
        return kModalResponseAbort;
    ModalSession session;
    session.outer = innermostModalSession_;
    innermostModalSession_ = &session;
    session.loop.exec(QEventLoop::DialogExec);
    innermostModalSession_ = session.outer;
    return session.code;
}

void Application::StopModalWithCode(ModalResponse code)
{
    if (innermostModalSession_ == nullptr)
        return;
    innermostModalSession_->code = code;
    innermostModalSession_->loop.exit();
}

} // namespace plat
