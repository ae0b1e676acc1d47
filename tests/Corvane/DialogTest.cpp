/*
 * Tests CRVN_Dialog through the UI test driver. Each test builds a DialogDesc with MakeDesc and
 * shows it with CRVN_Dialog::CreateWithDesc. It finds the views with DialogElements, drives them
 * with typing, clicks and key presses, then reads finished(), clickedButton() and input() from the
 * controller that DialogOf returns. RecordingHandler takes a snapshot of that state at the moment
 * the dialog tells its handler of the closing. TearDown closes every window left open, so no
 * dialog carries over into the next test.
 */
#include "Bundle.h"
#include "DialogTestSupport.h"
#include "FileSystemRoot.h"
#include "ScratchFolder.h"
#include "UITestApplication.h"
#include "WrappedTextExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using plat::UITestDriver;

// One record per OnDialogClose call; finishedWhenTold and inputWhenTold hold what the dialog
// reported during that call, not afterwards.
struct Closing {
    uint32_t identifier;
    uint32_t clickedButton;
    bool finishedWhenTold;
    std::vector<std::string> inputWhenTold;
};

/// Records each closing notice and what the dialog showed at that moment.
class RecordingHandler : public CRVN_IDialogEventHandler {
public:
    void OnDialogClose(uint32_t identifier, uint32_t clickedButton) override
    {
        // Reads the dialog's state inside the notice, so a test can tell whether the result was
        // stored before the handler ran.
        auto dialog = DialogOf(*window.lock());
        closings.push_back({identifier, clickedButton, dialog->finished(), dialog->input()});
    }
    // Set by ShowWithHandler once CreateWithDesc has returned, since the window does not exist
    // before that; being weak, it does not keep the window alive.
    std::weak_ptr<plat::Window> window;
    std::vector<Closing> closings;
};

class DialogTest : public testing::Test {
protected:
    void TearDown() override { CloseAllWindows(); }

    /// A PIN dialog with two fields and every button, told to a recording handler.
    std::shared_ptr<plat::Window> ShowWithHandler(uint32_t identifier)
    {
        // A fresh handler on every call, so in the loop below each case sees only its own closings
        // and can expect exactly one.
        handler = std::make_shared<RecordingHandler>();
        // Button mask 31 is 1|2|4|8|16, every button, matching the codes in the cases table; the
        // identifier comes back unchanged in OnDialogClose.
        auto window = CRVN_Dialog::CreateWithDesc(
            MakeDesc("Change PIN", 0, "Change the PIN", "Type the old and the new PIN.", {"PIN:", "New PIN:"}, 31),
            identifier, handler);
        handler->window = window;
        return window;
    }

    std::shared_ptr<RecordingHandler> handler;
};

TEST_F(DialogTest, EachButtonAndTheCloseBoxEndTheDialogWithTheTextsTyped)
{
    const struct {
        std::string button; // empty: the close box
        uint32_t code;
    } cases[] = {{"OK", 1}, {"Cancel", 2}, {"Yes", 4}, {"No", 8}, {"Maybe", 16}, {"", 0}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.button);
        auto window = ShowWithHandler(1);
        auto dialog = DialogOf(*window);
        DialogElements elements(*window);
        UITestDriver::TypeText(*elements.fields[0], "1234");
        UITestDriver::TypeText(*elements.fields[1], "5678");
        EXPECT_FALSE(dialog->finished());

        if (testCase.button.empty())
            UITestDriver::ClickCloseBox(*window);
        else
            UITestDriver::Click(*elements.ButtonTitled(testCase.button));

        EXPECT_TRUE(dialog->finished());
        EXPECT_EQ(dialog->clickedButton(), testCase.code);
        EXPECT_EQ(dialog->input(), (std::vector<std::string>{"1234", "5678"}));
        EXPECT_FALSE(window->IsVisible());
        // ASSERT ends this case if the handler was told zero or several times, before closings[0]
        // is read.
        ASSERT_EQ(handler->closings.size(), 1u);
        const Closing& closing = handler->closings[0];
        EXPECT_EQ(closing.identifier, 1u);
        EXPECT_EQ(closing.clickedButton, testCase.code);
        EXPECT_TRUE(closing.finishedWhenTold) << "the handler runs last";
        EXPECT_EQ(closing.inputWhenTold, dialog->input());
    }
}

TEST_F(DialogTest, AfterClosingNothingChangesAnyMore)
{
    auto window = ShowWithHandler(0);
    auto dialog = DialogOf(*window);
    DialogElements elements(*window);
    UITestDriver::TypeText(*elements.fields[0], "1");
    UITestDriver::Click(*elements.ButtonTitled("No"));

    // After No ended the dialog, a second close and a direct PerformClick, which bypasses the
    // driver, must change neither the stored code 8 nor the handler's one closing.
    window->PerformClose();
    elements.ButtonTitled("OK")->PerformClick();
    EXPECT_EQ(dialog->clickedButton(), 8u) << "a closed window stores no second code";
    EXPECT_TRUE(dialog->finished());
    // The second field was never typed in, so it answers with an empty string rather than being
    // left out.
    EXPECT_EQ(dialog->input(), (std::vector<std::string>{"1", ""}));
    EXPECT_EQ(handler->closings.size(), 1u);
}

TEST_F(DialogTest, ARequestDialogHasNoHandlerAndNoInputWithoutFields)
{
    // No handler and mask OK only; Return presses OK, giving code 1, and with zero fields input()
    // is empty.
    auto window = CRVN_Dialog::CreateWithDesc(MakeDesc("Info", 0, "Card removed.", "", {}, DialogButtonOK));
    auto dialog = DialogOf(*window);
    UITestDriver::PressKey(UITestDriver::Key::Return);
    EXPECT_TRUE(dialog->finished());
    EXPECT_EQ(dialog->clickedButton(), 1u);
    EXPECT_TRUE(dialog->input().empty());
}

TEST_F(DialogTest, TheWindowIsTitledClosableCentredAndOnTop)
{
    // Mask 3 is OK|Cancel, icon type 1; the expected level 1000 and stays-on-top flag keep the
    // dialog above other windows.
    auto window = CRVN_Dialog::CreateWithDesc(MakeDesc("Smart card", 1, "PIN", "", {"PIN:"}, 3));
    const auto state = UITestDriver::ReadWindowState(*window);
    EXPECT_EQ(state.title, "Smart card");
    EXPECT_EQ(state.styleMask, plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable);
    EXPECT_EQ(state.level, 1000);
    EXPECT_TRUE(state.staysOnTop);
    EXPECT_TRUE(state.visible);
    const auto open = UITestDriver::OpenWindows();
    EXPECT_NE(std::find(open.begin(), open.end(), window), open.end());

    auto untitled = CRVN_Dialog::CreateWithDesc(MakeDesc("", 0, "", "", {}, 1));
    EXPECT_EQ(UITestDriver::ReadWindowState(*untitled).title, "");

    // Brackets, asterisk and ampersand reach the title bar unchanged.
    auto marked = CRVN_Dialog::CreateWithDesc(MakeDesc("Card [*] & PIN", 0, "", "", {}, 1));
    EXPECT_EQ(UITestDriver::ReadWindowState(*marked).title, "Card [*] & PIN") << "shown as sent";
}

TEST_F(DialogTest, TypingThenReturnAnswersWithTheDefaultButtonAndEscapeDoesNothing)
{
    auto window = CRVN_Dialog::CreateWithDesc(MakeDesc("PIN", 0, "Enter your PIN", "", {"PIN:"}, 3));
    auto dialog = DialogOf(*window);
    DialogElements elements(*window);
    // The first field starts focused, so typed text and Return go to the dialog without a click.
    EXPECT_EQ(window->FirstResponder(), elements.fields[0]);
    UITestDriver::TypeText(*elements.fields[0], "4711");
    UITestDriver::PressKey(UITestDriver::Key::Escape);
    EXPECT_FALSE(dialog->finished()) << "Cancel has no key equivalent";
    UITestDriver::PressKey(UITestDriver::Key::Return);
    EXPECT_TRUE(dialog->finished());
    EXPECT_EQ(dialog->clickedButton(), 1u);
    EXPECT_EQ(dialog->input(), std::vector<std::string>{"4711"});
}

// Mask Cancel|No leaves no default button, so Return and Escape do nothing, and Space presses the
// focused button, which is No, the last.
TEST_F(DialogTest, WithoutFieldsOnlySpacePressesTheFocusedLastButton)
{
    // No default button: neither Return nor Escape has a button to press.
    auto window = CRVN_Dialog::CreateWithDesc(
        MakeDesc("Card", 0, "Keep the card?", "", {}, DialogButtonCancel | DialogButtonNo));
    auto dialog = DialogOf(*window);
    UITestDriver::PressKey(UITestDriver::Key::Return);
    UITestDriver::PressKey(UITestDriver::Key::Escape);
    EXPECT_FALSE(dialog->finished());
    UITestDriver::PressKey(UITestDriver::Key::Space);
    EXPECT_TRUE(dialog->finished());
    EXPECT_EQ(dialog->clickedButton(), uint32_t{DialogButtonNo});
}

TEST_F(DialogTest, AnotherThreadSeesTheResultsOnceItSeesFinished)
{
    auto window = CRVN_Dialog::CreateWithDesc(MakeDesc("PIN", 0, "Enter your PIN", "", {"PIN:"}, 3));
    std::shared_ptr<CRVN_Dialog> dialog = DialogOf(*window);
    std::atomic<bool> workerDone = false;
    // 99 matches no button code, so a read made before the result was stored would show.
    uint32_t seenButton = 99;
    std::vector<std::string> seenInput;
    // The dialog is captured by value so the worker's copy of the shared_ptr keeps the controller
    // alive while it polls every millisecond; the test expects the button and input to be readable
    // as soon as finished() turns true.
    std::thread worker([&, dialog] {
        while (!dialog->finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seenButton = dialog->clickedButton();
        seenInput = dialog->input();
        workerDone = true;
    });
    DialogElements elements(*window);
    UITestDriver::TypeText(*elements.fields[0], "2468");
    UITestDriver::Click(*elements.ButtonTitled("Cancel"));
    worker.join();
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(seenButton, 2u);
    EXPECT_EQ(seenInput, std::vector<std::string>{"2468"});
}

TEST_F(DialogTest, TheDescriptionIsCopiedAndBadUTF8ShowsReplacementCharacters)
{
    DialogDesc desc = MakeDesc("", 0, "", "", {"", ""}, 1);
    // Each cut multi-byte sequence must show as one U+FFFD, bytes EF BF BD.
    std::memcpy(desc.title, "Gr\xC3", 4);                 // cut inside "ü"
    std::memcpy(desc.primaryText, "PIN \xE2\x82", 7);      // cut inside "€"
    std::memcpy(desc.inputFieldNames[0], "\xFF:", 3);
    // Fills the whole array with no terminating zero; the expected label is exactly sizeof
    // secondaryText characters.
    std::memset(desc.secondaryText, 'x', sizeof desc.secondaryText); // no terminating zero
    auto window = CRVN_Dialog::CreateWithDesc(desc);
    // Zeroing the description after creation shows the dialog kept copies of its texts, not
    // pointers into desc.
    std::memset(&desc, 0, sizeof desc);

    DialogElements elements(*window);
    EXPECT_EQ(window->Title(), "Gr\xEF\xBF\xBD");
    EXPECT_EQ(elements.primaryText->StringValue(), "PIN \xEF\xBF\xBD");
    EXPECT_EQ(elements.secondaryText->StringValue(), std::string(sizeof desc.secondaryText, 'x'))
        << "never read past the field";
    EXPECT_EQ(elements.fields[0]->AccessibilityTitle(), "\xEF\xBF\xBD:");
}

TEST_F(DialogTest, ACountBeyondThreeFieldsMakesThree)
{
    DialogDesc desc = MakeDesc("", 0, "", "", {"A:", "B:", "C:"}, 1);
    // 200 fields are asked for but only three names exist; the dialog makes three.
    desc.inputFieldCount = 200;
    auto window = CRVN_Dialog::CreateWithDesc(desc);
    EXPECT_EQ(DialogElements(*window).fields.size(), 3u);
}

// A drawn dialog's screenshot matches the window's content size and has over 100 distinct colours;
// the PNG goes under the build's docs folder.
void ExpectDrawn(const plat::UITestDriver::Screenshot& screenshot, const plat::Window& window, const std::string& name)
{
    EXPECT_EQ(screenshot.width, UITestDriver::ReadWindowState(window).contentSize.width);
    EXPECT_EQ(screenshot.height, UITestDriver::ReadWindowState(window).contentSize.height);
    EXPECT_GT(screenshot.DistinctColors(), 100u) << "texts, icon and buttons are drawn";
    const std::string path = ScreenshotPath(name);
    EXPECT_TRUE(screenshot.SavePNG(path));
}

TEST_F(DialogTest, ScreenshotsOfAPinDialogAndACautionDialog)
{
    auto pin = CRVN_Dialog::CreateWithDesc(MakeDesc(
        "Smart card", 0, "Please enter your PIN",
        "The PIN protects the signature key on your smart card. It is never stored.", {"PIN:"}, 3));
    DialogElements elements(*pin);
    UITestDriver::TypeText(*elements.fields[0], "123456");
    // Lets the typed PIN be drawn before the screenshot is taken.
    UITestDriver::ProcessEvents();
    ExpectDrawn(UITestDriver::TakeScreenshot(*pin), *pin, "dialog-pin.png");

    auto caution = CRVN_Dialog::CreateWithDesc(MakeDesc(
        "Smart card", 1, "Your PIN is locked",
        "You entered a wrong PIN too often.\nUnlock it with your PUK before using the card again.", {}, 1));
    UITestDriver::ProcessEvents();
    ExpectDrawn(UITestDriver::TakeScreenshot(*caution), *caution, "dialog-caution.png");
}

TEST_F(DialogTest, AWordWiderThanTheLineBreaksInsideAndTheDialogGrowsToShowIt)
{
    // 120 W characters with no space, wider than any line, so the text can only wrap inside the
    // word.
    const std::string primary = "Please enter " + std::string(120, 'W');
    const std::string secondary = "Token: " + LongToken(400) + " was refused.";
    auto window = CRVN_Dialog::CreateWithDesc(MakeDesc("Smart card", 0, primary, secondary, {"PIN:"}, 3));
    DialogElements elements(*window);
    UITestDriver::ProcessEvents();
    {
        SCOPED_TRACE("primary text");
        ExpectEveryCharacterShown(UITestDriver::LayOutText(*elements.primaryText), primary);
    }
    {
        SCOPED_TRACE("secondary text");
        ExpectEveryCharacterShown(UITestDriver::LayOutText(*elements.secondaryText), secondary);
    }
    // The secondary text's lowest y is at least 10 above the field's top, so the grown texts moved
    // the field down instead of overlapping it.
    EXPECT_GE(elements.secondaryText->Frame().MinY(), elements.fields[0]->Frame().MaxY() + 10)
        << "the texts push the field down";
    ExpectDrawn(UITestDriver::TakeScreenshot(*window), *window, "dialog-long-words.png");
}

} // namespace

int main(int argc, char** argv)
{
    // Lives until main returns, so the file-system root it provides exists for the whole run.
    ScratchFolder root;
    plat::FileSystemRoot::SetForTesting(root.Path());
    // Points the main bundle at the source tree's resources, where the dialog's images are loaded
    // from.
    plat::Bundle::SetMainForTesting(CorvaneResources());
    return RunTestsWithApplication(argc, argv);
}
