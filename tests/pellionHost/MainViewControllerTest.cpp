/*
 * Tests the pellion host window built from PLNX_MainViewController under German catalogs: its
 * layout in view and toolkit coordinates, its texts and states before and after
 * OnTokenDriverRegistered, and which inputs close it. main installs the catalogs before any test
 * runs. HostWindow gives each test a fresh controller, and Show wraps it in a window and picks out
 * its label, spinner and button. The fixture's destructor drops any fitting sizes a test set. Each
 * Closing case ends in its own child process, because the application terminates only once.
 */
#include "PLNX_MainViewController.h"

#include "Application.h"
#include "Bundle.h"
#include "FileSystemRoot.h"
#include "TranslationTestFiles.h"
#include "UITestApplication.h"
#include "UITestDriver.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

namespace {

// Every test runs with German catalogs: the label texts and Cancel follow
// them, the window title and "OK" never do.
const std::string kRegistering = "Der pellion-Tokentreiber wird registriert...";
const std::string kRegistered = "Der pellion-Tokentreiber wurde erfolgreich registriert";
const std::string kCancel = "Abbrechen";

// The "Gut" and "Falsch" entries give the button and window titles a translation they could pick
// up, so a test that still sees "OK" and "pellionHost" shows those texts were left untranslated.
void InstallGermanCatalog(TranslationTestFiles& files)
{
    files.AddCatalog("de", {
        { "Registering the pellion token driver...", kRegistering },
        { "The pellion token driver was registered successfully", kRegistered },
        { "Cancel", kCancel },
        { "OK", "Gut" },
        { "pellionHost", "Falsch" },
    });
    setenv("LANGUAGE", "de", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    // These are unset so that neither overrides LANG in the locale lookup.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // Points file lookup and the main bundle at the folders the test files created, where the
    // catalogs sit.
    plat::FileSystemRoot::SetForTesting(files.Root());
    plat::Bundle::SetMainForTesting(files.BundleFolder());
}

/// The host window as the delegate builds it, with its three elements.
class HostWindow : public testing::Test {
protected:
    void Show()
    {
        window_ = plat::Window::WindowWithContentViewController(controller_);
        window_->SetStyleMask(plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable);
        window_->MakeKeyAndOrderFront();
        const auto& subviews = controller_->GetView()->Subviews();
        // Subviews must come in the order label, spinner, button; each cast below relies on that
        // order and gives null for any other type.
        ASSERT_EQ(subviews.size(), 3u);
        label_ = std::dynamic_pointer_cast<plat::Label>(subviews[0]);
        spinner_ = std::dynamic_pointer_cast<plat::ProgressIndicator>(subviews[1]);
        button_ = std::dynamic_pointer_cast<plat::Button>(subviews[2]);
        ASSERT_TRUE(label_ && spinner_ && button_);
    }
    // Without this, fitting sizes set by one test would carry into the next test's layout.
    ~HostWindow() override { plat::UITestDriver::ClearFittingSizesForTesting(); }

    std::shared_ptr<PLNX_MainViewController> controller_ = std::make_shared<PLNX_MainViewController>();
    std::shared_ptr<plat::Window> window_;
    std::shared_ptr<plat::Label> label_;
    std::shared_ptr<plat::ProgressIndicator> spinner_;
    std::shared_ptr<plat::Button> button_;
};

TEST_F(HostWindow, LaysOutTheExampleSizes)
{
    // With a 280-wide label text and an 82 by 32 button, the expected frames trace as follows. The
    // label is 2 × 280 = 560 wide, and the view is 560 + 20 = 580 wide and 19 + 32 + 32 + 40 = 123
    // high. The label sits at y 123 − 10 − 19 = 94. The spinner's top is 10 below that at 84, so
    // its y is 52 and its x is 290 − 16 = 274. The button sits at x 580 − 10 − 82 = 488, y 10.
    plat::UITestDriver::SetFittingSizeForTesting(kRegistering, { 280, 19 });
    plat::UITestDriver::SetFittingSizeForTesting(kCancel, { 82, 32 });
    Show();

    EXPECT_EQ(controller_->GetView()->Frame(), (plat::Rect { { 0, 0 }, { 580, 123 } }));
    EXPECT_EQ(label_->Frame(), (plat::Rect { { 10, 94 }, { 560, 19 } }));
    EXPECT_EQ(spinner_->Frame(), (plat::Rect { { 274, 52 }, { 32, 32 } }));
    EXPECT_EQ(button_->Frame(), (plat::Rect { { 488, 10 }, { 82, 32 } }));
    // The toolkit has the same frames, flipped to its upper-left origin.
    EXPECT_EQ(plat::UITestDriver::ReadWindowState(*window_).contentSize, (plat::Size { 580, 123 }));
    EXPECT_EQ(plat::UITestDriver::ToolkitGeometry(*label_), (plat::Rect { { 10, 10 }, { 560, 19 } }));
    EXPECT_EQ(plat::UITestDriver::ToolkitGeometry(*spinner_), (plat::Rect { { 274, 39 }, { 32, 32 } }));
    EXPECT_EQ(plat::UITestDriver::ToolkitGeometry(*button_), (plat::Rect { { 488, 81 }, { 82, 32 } }));
}

TEST_F(HostWindow, ShowsTheRegisteringStateInTheToolkitsOwnSizes)
{
    // No fitting sizes are set here, so the toolkit supplies the sizes and only the relations
    // between frames are checked.
    Show();

    const plat::UITestDriver::WindowState state = plat::UITestDriver::ReadWindowState(*window_);
    EXPECT_EQ(state.title, "pellionHost");
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(label_->StringValue(), kRegistering);
    EXPECT_EQ(label_->GetFont(), plat::Font::BoldSystemFontOfSize(16));
    EXPECT_EQ(label_->Alignment(), plat::TextAlignment::Center);
    EXPECT_FALSE(spinner_->IsHidden());
    EXPECT_TRUE(spinner_->IsAnimating());
    EXPECT_EQ(button_->Title(), kCancel);
    EXPECT_TRUE(button_->IsHighlighted());

    const plat::Size label = label_->Frame().size;
    const plat::Size spinner = spinner_->Frame().size;
    const plat::Size button = button_->Frame().size;
    EXPECT_GT(label.height, 0);
    // The label is twice as wide as its text needs. The view adds 10 on each side and stacks
    // label, spinner and button with 10 between each and at the top and bottom edges; those four
    // gaps make the 40.
    EXPECT_EQ(label.width, 2 * label_->FittingSize().width);
    EXPECT_EQ(spinner, (plat::Size { 32, 32 }));
    EXPECT_GT(button.width, 0);
    const plat::Rect view = controller_->GetView()->Frame();
    EXPECT_EQ(view.size, (plat::Size { label.width + 20, label.height + spinner.height + button.height + 40 }));
    EXPECT_EQ(label_->Frame().origin, (plat::Point { 10, view.size.height - 10 - label.height }));
    EXPECT_EQ(spinner_->Frame().MaxY(), label_->Frame().MinY() - 10);
    // The spinner's centre lies on the view's horizontal centre, and the button sits 10 from the
    // right and bottom edges.
    EXPECT_EQ(spinner_->Frame().MinX() + spinner.width / 2, view.size.width / 2);
    EXPECT_EQ(button_->Frame().origin, (plat::Point { view.size.width - 10 - button.width, 10 }));
}

TEST_F(HostWindow, TheRegisteredStateChangesTextsAndHidesTheSpinnerWithoutResizing)
{
    Show();
    const plat::Rect labelFrame = label_->Frame();
    const plat::Rect buttonFrame = button_->Frame();
    const plat::Rect viewFrame = controller_->GetView()->Frame();

    // ProcessEvents runs pending events, so the toolkit state read below reflects the change.
    controller_->OnTokenDriverRegistered();
    plat::UITestDriver::ProcessEvents();

    EXPECT_EQ(label_->StringValue(), kRegistered);
    EXPECT_TRUE(spinner_->IsHidden());
    // Hiding the spinner leaves it animating; only its visibility changes.
    EXPECT_TRUE(spinner_->IsAnimating());
    EXPECT_EQ(button_->Title(), "OK");
    EXPECT_TRUE(button_->IsHighlighted());
    EXPECT_EQ(label_->Frame(), labelFrame);
    // The button keeps the width it had for the longer "Abbrechen" title, and neither the view nor
    // the window content is resized.
    EXPECT_EQ(button_->Frame(), buttonFrame);
    EXPECT_EQ(controller_->GetView()->Frame(), viewFrame);
    EXPECT_EQ(plat::UITestDriver::ToolkitGeometry(*button_).size, buttonFrame.size);
    EXPECT_EQ(plat::UITestDriver::ReadWindowState(*window_).contentSize, viewFrame.size);
    EXPECT_EQ(window_->Title(), "pellionHost");
}

TEST_F(HostWindow, NoKeyPressesTheHighlightedButton)
{
    using Key = plat::UITestDriver::Key;
    const struct {
        Key key;
        const char* name;
    } keys[] = {{Key::Return, "Return"}, {Key::Space, "Space"}, {Key::Escape, "Escape"}};
    Show();
    // Each key is pressed in both states, the second pass after the controller has switched. No
    // key may close the window or start termination.
    for (bool registered : {false, true}) {
        if (registered)
            controller_->OnTokenDriverRegistered();
        for (const auto& key : keys) {
            plat::UITestDriver::PressKey(key.key);
            plat::UITestDriver::ProcessEvents();
            EXPECT_FALSE(window_->IsClosed()) << key.name << (registered ? " when registered" : " while registering");
        }
    }
    EXPECT_FALSE(plat::Application::Shared().IsTerminating());
}

enum class Closer { Button, CloseBox };
struct ClosingCase {
    const char* name;
    bool registered;
    Closer closer;
};

// Lets gtest print a failing case by its name.
void PrintTo(const ClosingCase& c, std::ostream* out)
{
    *out << c.name;
}

class Closing : public HostWindow, public testing::WithParamInterface<ClosingCase> {
protected:
    /// Termination is once per process, so each case ends its own process.
    [[noreturn]] void CloseAndExit()
    {
        Show();
        // This runs in the death test child. The registered cases switch the controller before the
        // click, so the pressed button is the OK one.
        if (GetParam().registered)
            controller_->OnTokenDriverRegistered();
        if (GetParam().closer == Closer::Button)
            plat::UITestDriver::Click(*button_);
        else
            plat::UITestDriver::ClickCloseBox(*window_);
        // Waits for termination to start rather than for the window to close; the exit code then
        // also requires that the window is closed and no window is left open.
        plat::UITestDriver::RunUntil([] { return plat::Application::Shared().IsTerminating(); });
        const bool closed = window_->IsClosed() && plat::UITestDriver::OpenWindows().empty();
        // _exit ends the child without running atexit handlers or static destructors, so only this
        // expression decides its exit status.
        _exit(closed && plat::Application::Shared().IsTerminating() ? 0 : 1);
    }
};

TEST_P(Closing, TerminatesTheApplication)
{
    // The threadsafe style re-executes the test binary for the child, so main installs the German
    // catalogs there too before CloseAndExit runs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CloseAndExit(), testing::ExitedWithCode(0), "");
}

// The name generator names each instance after its case, as in
// States/Closing.TerminatesTheApplication/CancelButton.
INSTANTIATE_TEST_SUITE_P(States, Closing, testing::Values(
    ClosingCase { "CancelButton", false, Closer::Button },
    ClosingCase { "CloseBoxWhileRegistering", false, Closer::CloseBox },
    ClosingCase { "OKButton", true, Closer::Button },
    ClosingCase { "CloseBoxWhenRegistered", true, Closer::CloseBox }),
    [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    // files lives until RunTestsWithApplication returns, so the catalogs and bundle folder it
    // holds stay in place for every test.
    TranslationTestFiles files;
    InstallGermanCatalog(files);
    return RunTestsWithApplication(argc, argv);
}
