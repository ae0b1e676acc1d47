/*
 * Checks that, with alphanumeric PINs switched off, the dialog gives every input field a digit
 * check, rejects a non-digit entry with an alert and clears that field, and still returns typed
 * digits once OK is pressed. AnswerNextAlert registers a callback that runs while the alert is up.
 * For that reason, expectations about the alert and the dimmed dialog behind it sit inside the
 * callback, and their results are read after the typing call returns. main points the file system
 * at a scratch folder and writes the preference file before MACC_Config::Load reads it.
 */
#include "Alert.h"
#include "AlertAnswering.h"
#include "Bundle.h"
#include "DialogTestSupport.h"
#include "FileSystemRoot.h"
#include "MACC_Config.h"
#include "ScratchFolder.h"
#include "UITestApplication.h"

#include <gtest/gtest.h>

#include <fstream>

// This program runs with the preference allowAlphaNumericPIN set to NO, as a
// preference file that is read once per process says.

namespace {

using plat::UITestDriver;

class DialogDigitsOnlyTest : public testing::Test {
protected:
    void TearDown() override { CloseAllWindows(); }
};

TEST_F(DialogDigitsOnlyTest, EveryFieldGetsACheckThatAcceptsDigitsOnly)
{
    // Guards every later expectation: the layout tests show that with letters allowed a field gets
    // no check at all.
    ASSERT_FALSE(MACC_Config::AllowAlphaNumericPIN());
    auto window = CRVN_Dialog::CreateWithDesc(
        MakeDesc("Smart card", 0, "Change your PIN", "", {"PIN:", "\"New PIN\":", "Again"}, 3));
    DialogElements elements(*window);
    for (const auto& field : elements.fields)
        EXPECT_NE(field->Delegate(), nullptr);

    std::string message;
    AnswerNextAlert([&](plat::Alert& alert) {
        EXPECT_EQ(alert.MessageText(), "Invalid Input");
        message = alert.InformativeText();
    });
    // Field 1 is the one whose name has quotes and a colon, so the alert text shows how the name
    // is trimmed.
    UITestDriver::TypeText(*elements.fields[1], "12a");
    EXPECT_EQ(message, "Input for: \"New PIN\" can only consist of digits (0-9).")
        << "the name without its leading and trailing punctuation";
    EXPECT_EQ(elements.fields[1]->StringValue(), "");

    UITestDriver::TypeText(*elements.fields[0], "0815");
    UITestDriver::TypeText(*elements.fields[1], "4711");
    UITestDriver::PressKey(UITestDriver::Key::Return);
    auto dialog = DialogOf(*window);
    // Mask 3 gives OK and Cancel, and Return presses the default OK, reported as 1. The third
    // field was never typed into, so it comes back empty.
    EXPECT_EQ(dialog->clickedButton(), 1u);
    EXPECT_EQ(dialog->input(), (std::vector<std::string>{"0815", "4711", ""}));
}

TEST_F(DialogDigitsOnlyTest, ScreenshotOfTheInvalidInputAlertOverTheDimmedDialog)
{
    auto window = CRVN_Dialog::CreateWithDesc(MakeDesc(
        "Smart card", 0, "Please enter your PIN",
        "The PIN protects the signature key on your smart card. It is never stored.", {"PIN:"}, 3));
    DialogElements elements(*window);
    UITestDriver::Screenshot screenshot;
    AnswerNextAlert([&](plat::Alert&) {
        // The last subview of the content view is the layer that dims the dialog while the alert
        // is shown.
        EXPECT_EQ(window->ContentViewController()->GetView()->Subviews().back()->LayerOpacity(), 0.666f);
        screenshot = UITestDriver::TakeScreenshot(*window);
    });
    UITestDriver::TypeText(*elements.fields[0], "12x");

    // More than 100 colours shows that the screenshot holds a drawn image and not a blank one.
    EXPECT_GT(screenshot.DistinctColors(), 100u);
    EXPECT_GE(screenshot.width, UITestDriver::ReadWindowState(*window).contentSize.width);
    const std::string path = ScreenshotPath("dialog-invalid-input.png");
    EXPECT_TRUE(screenshot.SavePNG(path));
}

} // namespace

int main(int argc, char** argv)
{
    ScratchFolder root;
    plat::FileSystemRoot::SetForTesting(root.Path());
    plat::Bundle::SetMainForTesting(CorvaneResources());
    const std::string preferences = root.Join("preferences.plist");
    std::ofstream(preferences) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<plist version=\"1.0\"><dict>"
                                  "<key>allowAlphaNumericPIN</key><false/>"
                                  "</dict></plist>\n";
    MACC_Config::Load(preferences.c_str());
    return RunTestsWithApplication(argc, argv);
}
