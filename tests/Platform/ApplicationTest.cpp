/*
 * This test runs the shared Application once with a delegate that, on launch, shows a window and
 * enters a modal loop. Two Terminate calls are queued on the main queue. It checks the order of
 * the delegate's notes, that the modal loop ends with the abort response, and that no modal loop
 * starts once terminating. Because termination happens once per process, the file supplies its own
 * main.
 */
#include "Application.h"
#include "MainQueue.h"
#include "UITestApplication.h"
#include "UITestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Runs a modal loop once launched, and asks to terminate from inside it.
class ModalDelegate : public plat::ApplicationDelegate {
public:
    void applicationDidFinishLaunching() override
    {
        notes.push_back("launched");
        auto window = ShowTestWindow(std::make_shared<PlainViewController>(plat::Size{200, 100}));
        // The calls are queued, so they run inside the modal loop. The second call tests that the
        // delegate still hears only once.
        plat::MainQueue::Async([] {
            plat::Application::Shared().Terminate();
            plat::Application::Shared().Terminate();
        });
        response = plat::Application::Shared().RunModalForWindow(*window);
        notes.push_back("modal loop ended");
    }
    void applicationWillTerminate() override { notes.push_back("will terminate"); }

    std::vector<std::string> notes;
    plat::ModalResponse response = 0;
};

// Termination is once per process, so this program holds one test.
TEST(ApplicationTest, TerminateTellsTheDelegateOnceAndEndsEveryLoop)
{
    plat::Application& application = plat::Application::Shared();
    auto delegate = std::make_shared<ModalDelegate>();
    application.SetDelegate(delegate);

    EXPECT_EQ(application.Run(), 0);

    // "will terminate" comes before "modal loop ended": termination notifies the delegate while
    // the modal loop is still on the stack, then unwinds it.
    EXPECT_EQ(delegate->notes, (std::vector<std::string>{"launched", "will terminate", "modal loop ended"}));
    EXPECT_EQ(delegate->response, plat::kModalResponseAbort);
    EXPECT_TRUE(application.IsTerminating());
    // Asked after termination, the call returns abort at once instead of running.
    EXPECT_EQ(application.RunModalForWindow(*plat::Window::WindowWithContentViewController(
                  std::make_shared<PlainViewController>(plat::Size{10, 10}))),
              plat::kModalResponseAbort)
        << "no modal loop starts once terminating";
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsWithApplication(argc, argv);
}
