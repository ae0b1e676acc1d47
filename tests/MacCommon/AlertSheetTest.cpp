/*
 * Drives MACC_ShowMessageBox and MACC_ShowPopover against a test window and checks the alert
 * sheets they raise. Each test first queues a callback with AnswerNextAlert, which inspects the
 * shown plat::Alert and then has the button at the given index pressed. Only after that does it
 * call the function under test, which returns once that button has answered. The fixture builds a
 * 420 by 180 view controller and a window for it per test, and closes the window in TearDown. main
 * points the file-system root at an empty scratch folder before any test runs.
 */
#include "Alert.h"
#include "AlertAnswering.h"
#include "FileSystemRoot.h"
#include "Format.h"
#include "MACC_AlertSheet.h"
#include "MACC_CommonLocalization.h"
#include "ScratchFolder.h"
#include "UITestApplication.h"
#include "UITestDriver.h"
#include "UITestWindow.h"
#include "WrappedTextExpectations.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using plat::UITestDriver;

class AlertSheetTest : public testing::Test {
protected:
    // Events are processed after the close so that it completes before the next test creates its
    // own window.
    void TearDown() override
    {
        window->PerformClose();
        UITestDriver::ProcessEvents();
    }

    std::shared_ptr<PlainViewController> controller = std::make_shared<PlainViewController>(plat::Size{420, 180});
    // This member is declared after controller, so controller is already built when ShowTestWindow
    // receives it.
    std::shared_ptr<plat::Window> window = ShowTestWindow(controller);
};

// Collects button titles in the order Buttons() yields them, so tests can compare them with whole
// expected lists.
std::vector<std::string> Titles(const plat::Alert& alert)
{
    std::vector<std::string> titles;
    for (const auto& button : alert.Buttons())
        titles.push_back(button->Title());
    return titles;
}

TEST_F(AlertSheetTest, TheMaskChoosesTheButtonsAndThePressedOneIsReturned)
{
    const auto texts = MACC_CommonLocalization::GetInstance();
    // Each case gives a mask, the expected titles and tags in Buttons() order, the index to press
    // and the value the call must return. For 1|2|4|8 the sheet shows Cancel, No and OK, tagged 2,
    // 8 and 1, and pressing index 1 picks No, so 8 comes back. With 4|16 only Yes appears, so bit
    // 16 adds no button here.
    const struct {
        uint32_t mask;
        std::vector<std::string> titles;
        std::vector<int64_t> tags;
        size_t pressed;
        plat::ModalResponse expected;
    } cases[] = {
        {1 | 2 | 4 | 8, {texts->TEXT_CANCEL(), texts->TEXT_NO(), "OK"}, {2, 8, 1}, 1, 8},
        {2 | 4, {texts->TEXT_CANCEL(), texts->TEXT_YES()}, {2, 4}, 0, 2},
        {1, {"OK"}, {1}, 0, 1},
        {4 | 16, {texts->TEXT_YES()}, {4}, 0, 4},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.mask);
        AnswerNextAlert(
            [&](plat::Alert& alert) {
                EXPECT_EQ(Titles(alert), testCase.titles);
                std::vector<int64_t> tags;
                // Starts far to the right so the first button always passes, and each later button
                // must lie further left than the one before it.
                double previousLeft = 1e9;
                for (const auto& button : alert.Buttons()) {
                    tags.push_back(button->Tag());
                    // No button has a key equivalent, which the next test relies on when it
                    // presses keys.
                    EXPECT_EQ(button->KeyEquivalent(), "");
                    const double left = UITestDriver::ToolkitGeometry(*button).MinX();
                    EXPECT_LT(left, previousLeft) << "each button stands left of the one added before";
                    previousLeft = left;
                }
                EXPECT_EQ(tags, testCase.tags);
            },
            testCase.pressed);
        EXPECT_EQ(MACC_ShowMessageBox(window, "informative", "message", true, testCase.mask), testCase.expected);
    }
}

TEST_F(AlertSheetTest, NoKeyPressesAButton)
{
    using Key = UITestDriver::Key;
    // Each listed key is pressed while the sheet is up, and the sheet must still be shown
    // afterwards. The call then returns only the tag of the button clicked at index 1.
    const struct {
        Key key;
        const char* name;
    } keys[] = {{Key::Return, "Return"}, {Key::Escape, "Escape"}, {Key::Space, "Space"}, {Key::Select, "Select"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        bool stillShown = false;
        AnswerNextAlert([&](plat::Alert& alert) {
            UITestDriver::PressKey(key.key);
            UITestDriver::ProcessEvents();
            stillShown = alert.IsSheetShown();
        }, 1);
        EXPECT_EQ(MACC_ShowMessageBox(window, "", "", false, 1 | 2), 1) << "only the click answers";
        EXPECT_TRUE(stillShown);
    }
}

TEST_F(AlertSheetTest, TextsAndStyleFollowTheArguments)
{
    // Passing false asks for a Critical alert and true for an Informational one. The informative
    // text is the second argument and the message text the third.
    AnswerNextAlert([](plat::Alert& alert) {
        EXPECT_EQ(alert.Style(), plat::AlertStyle::Critical);
        EXPECT_EQ(alert.MessageText(), "Headline");
        EXPECT_EQ(alert.InformativeText(), "Below");
    });
    MACC_ShowMessageBox(window, "Below", "Headline", false, 1);

    AnswerNextAlert([](plat::Alert& alert) { EXPECT_EQ(alert.Style(), plat::AlertStyle::Informational); });
    MACC_ShowMessageBox(window, "Below", "Headline", true, 1);
}

TEST_F(AlertSheetTest, AWordWiderThanTheLineBreaksInsideAndTheSheetGrowsToShowIt)
{
    const std::string message = "Card " + std::string(120, 'W');
    const std::string informative = "Token: " + LongToken(400) + " was refused.";
    // Index 0 of the laid-out texts is the message and index 1 the informative text. Both hold
    // words longer than a line, and every character of each must appear in its layout.
    AnswerNextAlert([&](plat::Alert&) {
        const auto layouts = UITestDriver::LayOutSheetTexts(*window);
        ASSERT_EQ(layouts.size(), 2u);
        {
            SCOPED_TRACE("message text");
            ExpectEveryCharacterShown(layouts[0], message);
        }
        {
            SCOPED_TRACE("informative text");
            ExpectEveryCharacterShown(layouts[1], informative);
        }
    });
    MACC_ShowMessageBox(window, informative, message, true, 1);
}

// The bounds are inclusive, so a frame that touches an edge of outer still passes.
void ExpectWithin(const plat::Rect& inner, const plat::Rect& outer)
{
    EXPECT_GE(inner.MinX(), outer.MinX());
    EXPECT_GE(inner.MinY(), outer.MinY());
    EXPECT_LE(inner.MaxX(), outer.MaxX());
    EXPECT_LE(inner.MaxY(), outer.MaxY());
}

// The digits-only check names a field "a", 125 line feeds, "b" in its reason.
TEST_F(AlertSheetTest, ATextTallerThanTheScreenScrollsInsideTheSheetAndItsButtonStaysOnScreen)
{
    // The size checks below depend on this 800 by 800 offscreen screen.
    const plat::Rect screen = UITestDriver::AvailableScreenArea();
    ASSERT_EQ(screen, (plat::Rect{{0, 0}, {800, 800}})) << "the offscreen screen";
    const std::string reason = plat::Format(MACC_CommonLocalization::GetInstance()->FORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS(),
                                            "a" + std::string(125, '\n') + "b");
    AnswerNextAlert([&](plat::Alert& alert) {
        const auto texts = UITestDriver::LayOutSheetTexts(*window);
        ASSERT_EQ(texts.size(), 2u);
        ASSERT_GT(texts[1].labelSize.height, screen.size.height) << "the reason alone is taller than the screen";
        ExpectWithin(UITestDriver::SheetScreenFrame(*window), screen);
        // The popover's alert has OK as its only button, as the dimming test checks, so front() is
        // that button.
        const plat::Button& ok = *alert.Buttons().front();
        const plat::Rect button = UITestDriver::VisibleScreenArea(ok);
        EXPECT_EQ(button.size, UITestDriver::ToolkitGeometry(ok).size) << "the whole button is in sight";
        ExpectWithin(button, screen);
    });
    MACC_ShowPopover(*controller, "Invalid Input", reason, true);
    EXPECT_TRUE(UITestDriver::ShownAlerts().empty()) << "its button answered it";
}

TEST_F(AlertSheetTest, TheLevelComesBackFromTheMainQueueAfterTheCall)
{
    // The callback lowers the level while the sheet is shown. The call itself leaves it lowered,
    // and only work queued on the main queue raises the window back to screen-saver level and
    // keeps it on top once events are processed.
    AnswerNextAlert([this](plat::Alert&) { window->SetLevel(plat::kNormalWindowLevel); });
    MACC_ShowMessageBox(window, "", "", true, 1);
    EXPECT_EQ(window->Level(), plat::kNormalWindowLevel) << "not before the caller is back in the run loop";
    UITestDriver::ProcessEvents();
    EXPECT_EQ(window->Level(), plat::kScreenSaverWindowLevel);
    EXPECT_TRUE(UITestDriver::ReadWindowState(*window).staysOnTop);
}

TEST_F(AlertSheetTest, ThePopoverDimsTheViewOnlyWhileItsAlertIsShown)
{
    // The overlay is detected by counting subviews: there is one more while the alert shows, and
    // the count is back to its start afterwards.
    const auto& view = controller->GetView();
    const size_t subviewsBefore = view->Subviews().size();
    AnswerNextAlert([&](plat::Alert& alert) {
        EXPECT_EQ(Titles(alert), std::vector<std::string>{"OK"});
        EXPECT_EQ(alert.Style(), plat::AlertStyle::Critical);
        EXPECT_EQ(alert.MessageText(), "Invalid Input");
        EXPECT_EQ(alert.InformativeText(), "The reason.");
        ASSERT_EQ(view->Subviews().size(), subviewsBefore + 1);
        const auto& overlay = view->Subviews().back();
        // The overlay covers the whole 420 by 180 view with a black layer whose opacity is
        // compared bit for bit.
        EXPECT_EQ(overlay->Frame(), (plat::Rect{{0, 0}, {420, 180}}));
        EXPECT_TRUE(overlay->WantsLayer());
        EXPECT_EQ(overlay->LayerBackgroundColor(), plat::Color::Black());
        EXPECT_EQ(std::bit_cast<uint32_t>(overlay->LayerOpacity()), 0x3F2A7EFAu);

        // Samples a pixel five rows above the bottom in the middle column. In ARGB the low byte is
        // blue, and under the dark overlay it must fall below half intensity.
        const auto screenshot = UITestDriver::TakeScreenshot(*window);
        ASSERT_GT(screenshot.width, 0);
        const uint32_t centre = screenshot.argb[static_cast<size_t>(screenshot.height - 5) * screenshot.width +
                                                static_cast<size_t>(screenshot.width / 2)];
        EXPECT_LT(centre & 0xFF, 0x80u) << "the window's background is dimmed";
    });
    MACC_ShowPopover(*controller, "Invalid Input", "The reason.", true);
    EXPECT_EQ(view->Subviews().size(), subviewsBefore);

    // Passing false gives an Informational popover alert too.
    AnswerNextAlert([](plat::Alert& alert) { EXPECT_EQ(alert.Style(), plat::AlertStyle::Informational); });
    MACC_ShowPopover(*controller, "Note", "Text.", false);
}

// Without a window no alert is raised and no overlay is left behind, so nothing has to answer the
// call.
TEST(AlertSheetWithoutWindowTest, APopoverForAViewOutsideAnyWindowShowsNothing)
{
    PlainViewController controller({100, 100});
    MACC_ShowPopover(controller, "Invalid Input", "The reason.", true);
    EXPECT_TRUE(UITestDriver::ShownAlerts().empty());
    EXPECT_TRUE(controller.GetView()->Subviews().empty());
}

} // namespace

int main(int argc, char** argv)
{
    // No catalogs under the root: the common texts stay English.
    ScratchFolder root;
    // The root must be set before RunTestsWithApplication runs the tests that read the common
    // texts through it.
    plat::FileSystemRoot::SetForTesting(root.Path());
    return RunTestsWithApplication(argc, argv);
}
