/*
 * Tests of windows, alerts and scroll views against the toolkit, driven and read back through
 * UITestDriver. TestController builds a content view with a secure field and two buttons. As both
 * view controller and window delegate, it counts button presses, appearances, disappearances and
 * closings. Shown opens such a controller in a titled, closable window at screen saver level. When
 * destroyed, Shown closes the window if it is still open and processes events, so the close
 * finishes before the next test. Most tests create a Shown, act through the driver, and compare
 * the counters and the toolkit's state.
 */
#include "Alert.h"
#include "Application.h"
#include "Button.h"
#include "MainQueue.h"
#include "ScrollView.h"
#include "SecureTextField.h"
#include "UITestWindow.h"
#include "UITestApplication.h"
#include "UITestDriver.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using plat::UITestDriver;

/// A controller with a field and two buttons: "Default" (Return) and "Other".
class TestController : public plat::ViewController, public plat::WindowDelegate {
public:
    void loadView() override
    {
        // The content height of 120.5 is a half point, which the window test uses to compare the
        // toolkit's rounded size with the size the window keeps.
        SetView(plat::View::WithFrame({{0, 0}, {300, 120.5}}));
        field = plat::SecureTextField::Create();
        field->SetFrame({{10, 80}, {280, 24}});
        // The button actions capture this, so each press counts on the controller that owns the
        // buttons.
        defaultButton = plat::Button::ButtonWithTitle("Default", [this] { ++defaultPresses; });
        // The Return key equivalent makes this the button that Return presses; one test clears it
        // to show that Return then presses nothing.
        defaultButton->SetKeyEquivalent("\r");
        defaultButton->SetFrameOrigin({200, 10});
        otherButton = plat::Button::ButtonWithTitle("Other", [this] { ++otherPresses; });
        otherButton->SetFrameOrigin({100, 10});
        GetView()->AddSubview(field);
        GetView()->AddSubview(defaultButton);
        GetView()->AddSubview(otherButton);
    }
    void viewWillAppear() override { ++appearances; }
    void viewDidDisappear() override { ++disappearances; }
    void windowWillClose() override
    {
        ++closings;
        // Recorded at the moment of closing, so a test can check that the delegate is told while
        // the window is still visible.
        visibleWhenClosing = GetView()->GetWindow()->IsVisible();
    }

    std::shared_ptr<plat::SecureTextField> field;
    std::shared_ptr<plat::Button> defaultButton;
    std::shared_ptr<plat::Button> otherButton;
    int defaultPresses = 0;
    int otherPresses = 0;
    int appearances = 0;
    int disappearances = 0;
    int closings = 0;
    bool visibleWhenClosing = false;
};

struct Shown {
    // The controller exists before the constructor runs, so it is ready when the window is built
    // around it.
    std::shared_ptr<TestController> controller = std::make_shared<TestController>();
    std::shared_ptr<plat::Window> window;

    Shown()
    {
        controller->SetTitle("Test window");
        window = plat::Window::WindowWithContentViewController(controller);
        // The controller is also the window's delegate, so its windowWillClose counter sees every
        // close.
        window->SetDelegate(controller);
        window->SetStyleMask(plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable);
        window->Center();
        // The level test reads this level back from the toolkit as 1000 and expects the window to
        // stay on top.
        window->SetLevel(plat::kScreenSaverWindowLevel);
        window->MakeKeyAndOrderFront();
    }
    ~Shown()
    {
        // A test may already have closed or dropped the window, so only an open one is closed
        // here; ProcessEvents then lets the close complete.
        if (window && !window->IsClosed())
            window->PerformClose();
        UITestDriver::ProcessEvents();
    }
};

bool IsOpen(const std::shared_ptr<plat::Window>& window)
{
    // The comparison is by shared_ptr, so this very window object must be among the driver's open
    // windows.
    auto open = UITestDriver::OpenWindows();
    return std::find(open.begin(), open.end(), window) != open.end();
}

TEST(WindowTest, TheToolkitGetsTitleStyleLevelAndContentSize)
{
    Shown shown;
    const auto state = UITestDriver::ReadWindowState(*shown.window);
    EXPECT_EQ(state.title, "Test window");
    EXPECT_EQ(state.styleMask, plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable)
        << "no minimise button, not resizable";
    EXPECT_EQ(state.level, 1000);
    EXPECT_TRUE(state.staysOnTop);
    // The toolkit gets 121 for the 120.5 content height, while ContentSize still reports 120.5.
    EXPECT_EQ(state.contentSize, (plat::Size{300, 121}));
    EXPECT_EQ(shown.window->ContentSize(), (plat::Size{300, 120.5}));
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(shown.controller->appearances, 1);
    EXPECT_TRUE(IsOpen(shown.window));

    shown.window->SetLevel(plat::kNormalWindowLevel);
    const auto lowered = UITestDriver::ReadWindowState(*shown.window);
    // Back at the normal level the window no longer stays on top.
    EXPECT_FALSE(lowered.staysOnTop);
    EXPECT_TRUE(lowered.visible) << "a new level must not hide the window";
}

TEST(WindowTest, ClosingTellsTheDelegateOnceWhateverClosesIt)
{
    Shown shown;
    UITestDriver::ClickCloseBox(*shown.window);
    EXPECT_EQ(shown.controller->closings, 1);
    EXPECT_TRUE(shown.controller->visibleWhenClosing) << "told before the window goes";
    EXPECT_EQ(shown.controller->disappearances, 1);
    EXPECT_FALSE(shown.window->IsVisible());
    EXPECT_FALSE(IsOpen(shown.window));

    // Closing again and showing again must neither tell the delegate a second time nor reopen the
    // window.
    shown.window->PerformClose();
    shown.window->MakeKeyAndOrderFront();
    EXPECT_EQ(shown.controller->closings, 1);
    EXPECT_FALSE(shown.window->IsVisible()) << "a closed window stays closed";
}

TEST(WindowTest, AnOpenWindowLivesWithoutOtherOwnersUntilItCloses)
{
    std::weak_ptr<plat::Window> observed;
    {
        Shown shown;
        observed = shown.window;
        shown.window->PerformClose();
        // The test drops its own reference right after closing, so the window must keep itself
        // alive until the close event is over.
        shown.window.reset();
        EXPECT_FALSE(observed.expired()) << "kept until the close event is over";
    }
    UITestDriver::ProcessEvents();
    // Once the events are processed no owner is left, so the window is freed.
    EXPECT_TRUE(observed.expired());
}

TEST(WindowTest, ReturnPressesOnlyTheButtonWithThatKeyEquivalentAndEscapeNothing)
{
    Shown shown;
    auto& controller = *shown.controller;
    // With the field as first responder, the Return below is pressed while typing in the field.
    ASSERT_TRUE(shown.window->MakeFirstResponder(controller.field.get()));

    UITestDriver::PressKey(UITestDriver::Key::Return);
    EXPECT_EQ(controller.defaultPresses, 1) << "Return in a field presses the default button";
    UITestDriver::PressKey(UITestDriver::Key::Escape);
    // Escape presses neither button, so the total stays at one.
    EXPECT_EQ(controller.defaultPresses + controller.otherPresses, 1);

    shown.window->MakeFirstResponder(controller.otherButton.get());
    UITestDriver::PressKey(UITestDriver::Key::Return);
    EXPECT_EQ(controller.defaultPresses, 2) << "Return goes to the default button, not the focused one";
    EXPECT_EQ(controller.otherPresses, 0);
    UITestDriver::PressKey(UITestDriver::Key::Space);
    EXPECT_EQ(controller.otherPresses, 1) << "Space presses the focused button";

    // With its key equivalent cleared, the default button no longer answers Return, so its count
    // stays at 2.
    controller.defaultButton->SetKeyEquivalent("");
    UITestDriver::PressKey(UITestDriver::Key::Return);
    EXPECT_EQ(controller.defaultPresses, 2);
}

TEST(WindowTest, TheFirstResponderChosenBeforeShowingGetsTheKeyboard)
{
    auto controller = std::make_shared<TestController>();
    auto window = plat::Window::WindowWithContentViewController(controller);
    // The first responder is chosen before the window is shown and must still hold once the window
    // is key.
    window->MakeFirstResponder(controller->otherButton.get());
    window->MakeKeyAndOrderFront();
    EXPECT_EQ(window->FirstResponder(), controller->otherButton);
    // Typing into the field moves the first responder to it.
    UITestDriver::TypeText(*controller->field, "7");
    EXPECT_EQ(window->FirstResponder(), controller->field) << "typing happens in the focused field";
    window->PerformClose();
    UITestDriver::ProcessEvents();
}

TEST(WindowTest, AWindowMayBeDroppedOnAnotherThread)
{
    std::shared_ptr<plat::Window> window;
    {
        Shown shown;
        shown.window->PerformClose();
        window = shown.window;
    }
    UITestDriver::ProcessEvents();
    // The window is already closed and its events processed; its last reference then goes on
    // another thread, and ProcessEvents afterwards handles whatever that release queued.
    std::thread([window = std::move(window)]() mutable { window.reset(); }).join();
    UITestDriver::ProcessEvents();
}

TEST(WindowTest, TheLargestContentSizeLeavesRoomForTheFrameOnTheAvailableArea)
{
    const plat::Rect screen = UITestDriver::AvailableScreenArea();
    const plat::Size titled = plat::Window::LargestContentSize(plat::WindowStyleMaskTitled);
    // A style mask of 0 means no title bar, so the untitled size is the larger one.
    const plat::Size untitled = plat::Window::LargestContentSize(0);
    EXPECT_GT(titled.height, 0);
    EXPECT_LT(titled.height, untitled.height) << "the title bar takes its part";
    EXPECT_LT(untitled.width, screen.size.width);
    EXPECT_LT(untitled.height, screen.size.height);
}

TEST(WindowTest, AScrollViewShowsTheDocumentsUpperLeftCornerFirst)
{
    auto controller = std::make_shared<PlainViewController>(plat::Size{200, 100});
    auto window = ShowTestWindow(controller);
    auto document = plat::View::WithFrame({{0, 0}, {400, 300}});
    auto upperLeft = plat::Button::ButtonWithTitle("Upper left", [] {});
    // Frames have a lower-left origin, so y = 270 with height 30 puts this button at the top edge
    // of the 300-high document, and the next one at the bottom right.
    upperLeft->SetFrame({{0, 270}, {80, 30}});
    auto lowerRight = plat::Button::ButtonWithTitle("Lower right", [] {});
    lowerRight->SetFrame({{320, 0}, {80, 30}});
    document->AddSubview(upperLeft);
    document->AddSubview(lowerRight);
    auto scrollView = plat::ScrollView::WithFrame({{0, 0}, {200, 100}});
    scrollView->SetDocumentView(document);
    controller->GetView()->AddSubview(scrollView);
    UITestDriver::ProcessEvents();

    EXPECT_EQ(scrollView->DocumentView(), document);
    EXPECT_EQ(upperLeft->GetWindow(), window) << "the document is part of the window's views";
    const double scroller = plat::ScrollView::ScrollerWidth();
    const plat::Size shown = {200 - scroller, 100 - scroller};
    // Both scrollers take room, so the shown area is 200 - s by 100 - s, where s is the scroller
    // width. Its origin y of 300 - shown.height places the visible rect at the document's top.
    EXPECT_EQ(scrollView->DocumentVisibleRect(), (plat::Rect{{0, 300 - shown.height}, shown}));
    EXPECT_EQ(UITestDriver::VisibleScreenArea(*upperLeft).size, (plat::Size{80, 30}));
    // An empty rect means that no part of the view is on screen.
    EXPECT_EQ(UITestDriver::VisibleScreenArea(*lowerRight), plat::Rect{}) << "out of sight until scrolled to";

    document->SetFrameSize({150, 80});
    UITestDriver::ProcessEvents();
    // A document smaller than the scroll view fits entirely, so the visible rect is its whole
    // bounds with no room taken by scrollers.
    EXPECT_EQ(scrollView->DocumentVisibleRect(), (plat::Rect{{0, 0}, {150, 80}})) << "all of it, without scrollers";
    window->PerformClose();
    UITestDriver::ProcessEvents();
}

TEST(WindowTest, AScrollViewBringsTheFocusedElementIntoSightAndTakesNoFocusItself)
{
    auto controller = std::make_shared<PlainViewController>(plat::Size{200, 100});
    auto window = ShowTestWindow(controller);
    auto document = plat::View::WithFrame({{0, 0}, {400, 600}});
    auto lowerRight = plat::SecureTextField::Create();
    lowerRight->SetFrame({{300, 0}, {80, 30}});
    auto tall = plat::SecureTextField::Create();
    // This field spans y 200 to 500, taller than the visible area, so it cannot be shown whole.
    tall->SetFrame({{0, 200}, {120, 300}});
    document->AddSubview(lowerRight);
    document->AddSubview(tall);
    auto scrollView = plat::ScrollView::WithFrame({{0, 0}, {200, 100}});
    scrollView->SetDocumentView(document);
    controller->GetView()->AddSubview(scrollView);
    UITestDriver::ProcessEvents();

    window->MakeFirstResponder(tall.get());
    UITestDriver::ProcessEvents();
    const plat::Rect shown = scrollView->DocumentVisibleRect();
    // The middle of the tall field is 200 + 300 / 2 = 350, and the visible rect must be centred on
    // it to within one point.
    EXPECT_NEAR(shown.MinY() + shown.size.height / 2, 350, 1) << "the middle of what the area cannot hold";
    EXPECT_EQ(shown.MinX(), 0);
    EXPECT_EQ(UITestDriver::VisibleScreenArea(*lowerRight), plat::Rect{});

    UITestDriver::PressKey(UITestDriver::Key::Tab);
    // Tab moves from the tall field straight to lowerRight without stopping at the scroll view.
    EXPECT_EQ(window->FirstResponder(), lowerRight) << "Tab passes the scrolling area by";
    EXPECT_EQ(UITestDriver::VisibleScreenArea(*lowerRight).size, lowerRight->Frame().size) << "all of it";
    window->PerformClose();
    UITestDriver::ProcessEvents();
}

TEST(AlertTest, ButtonsStandRightToLeftWithTagsFrom1000)
{
    plat::Alert alert;
    alert.SetMessageText("Headline");
    alert.SetInformativeText("Details");
    alert.AddButtonWithTitle("First");
    alert.AddButtonWithTitle("Cancel");
    alert.AddButtonWithTitle("Third");
    // Tags follow the order of adding, starting at 1000. The first button gets Return, the one
    // titled Cancel (here the second) gets Escape, and the third gets no key equivalent.
    const auto& buttons = alert.Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->Tag(), 1000);
    EXPECT_EQ(buttons[2]->Tag(), 1002);
    EXPECT_EQ(buttons[0]->KeyEquivalent(), "\r");
    EXPECT_EQ(buttons[1]->KeyEquivalent(), "\x1b");
    EXPECT_EQ(buttons[2]->KeyEquivalent(), "");

    Shown shown;
    plat::ModalResponse answered = 0;
    // The handler stores the response so the test can read it after a click.
    alert.BeginSheetModalForWindow(*shown.window, [&](plat::ModalResponse response) { answered = response; });
    ASSERT_EQ(UITestDriver::ShownAlerts(), std::vector<plat::Alert*>{&alert});
    const double first = UITestDriver::ToolkitGeometry(*buttons[0]).MinX();
    const double second = UITestDriver::ToolkitGeometry(*buttons[1]).MinX();
    const double third = UITestDriver::ToolkitGeometry(*buttons[2]).MinX();
    // The first button added stands rightmost, so the x positions fall from the first button to
    // the third.
    EXPECT_GT(first, second);
    EXPECT_GT(second, third);

    UITestDriver::Click(*shown.controller->defaultButton);
    EXPECT_EQ(shown.controller->defaultPresses, 0) << "the window under the sheet takes no input";

    UITestDriver::Click(*buttons[1]);
    // Clicking Cancel gives its tag, 1001, as the response and removes the sheet.
    EXPECT_EQ(answered, 1001);
    EXPECT_TRUE(UITestDriver::ShownAlerts().empty());
}

TEST(AlertTest, TheModalLoopReturnsWhatTheSheetsHandlerStopsItWith)
{
    Shown shown;
    plat::Alert alert;
    plat::Button& yes = alert.AddButtonWithTitle("Yes");
    // A tag set by hand replaces the one assigned on adding and becomes the response.
    yes.SetTag(4);
    plat::Application& application = plat::Application::Shared();
    alert.BeginSheetModalForWindow(*shown.window,
                                   [&](plat::ModalResponse response) { application.StopModalWithCode(response); });
    // The click is queued on the main queue so that it runs inside the modal loop started below; a
    // direct click here would come before there is any loop to stop.
    plat::MainQueue::Async([] {
        ASSERT_EQ(UITestDriver::ShownAlerts().size(), 1u);
        UITestDriver::Click(*UITestDriver::ShownAlerts().front()->Buttons().front());
    });
    // RunModalForWindow returns the code that the sheet handler passed to StopModalWithCode, which
    // is the button's tag 4.
    EXPECT_EQ(application.RunModalForWindow(*shown.window), 4);
}

TEST(AlertTest, ByDefaultReturnPressesTheFirstButtonAndEscapeCancel)
{
    Shown shown;
    // A new alert is made for each key on the same window, so the second sheet begins after the
    // first has been answered and removed.
    for (auto key : {UITestDriver::Key::Return, UITestDriver::Key::Escape}) {
        plat::Alert alert;
        alert.AddButtonWithTitle("OK");
        alert.AddButtonWithTitle("Cancel");
        plat::ModalResponse answered = 0;
        alert.BeginSheetModalForWindow(*shown.window, [&](plat::ModalResponse response) { answered = response; });
        UITestDriver::PressKey(key);
        // Return gives the first button's tag, 1000; Escape gives the tag of Cancel, 1001.
        EXPECT_EQ(answered, key == UITestDriver::Key::Return ? 1000 : 1001);
        EXPECT_EQ(shown.controller->defaultPresses, 0) << "keys go to the sheet, not to the window below";
    }
}

TEST(AlertTest, AnAlertWithoutButtonsGetsOK)
{
    Shown shown;
    plat::Alert alert;
    plat::ModalResponse answered = 0;
    alert.BeginSheetModalForWindow(*shown.window, [&](plat::ModalResponse response) { answered = response; });
    // Beginning the sheet adds an OK button to an alert that had none.
    ASSERT_EQ(alert.Buttons().size(), 1u);
    EXPECT_EQ(alert.Buttons().front()->Title(), "OK");
    UITestDriver::Click(*alert.Buttons().front());
    // The added button is the first, so it gets tag 1000.
    EXPECT_EQ(answered, 1000);
}

} // namespace

int main(int argc, char** argv)
{
    // Runs the tests inside the application so that windows, sheets and modal loops can work.
    return RunTestsWithApplication(argc, argv);
}
