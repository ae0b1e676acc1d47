/*
 * Pins down the dialog's geometry with exact numbers: the band of icon and texts at the top, the
 * rows of labelled input fields, the right-aligned button row, the badge on the caution icon, and
 * scrolling when content outgrows the screen. It also checks which buttons a mask creates and
 * which is default, where focus lands, and the accessibility help text. Each test builds a dialog
 * with CRVN_Dialog::CreateWithDesc from MakeDesc, then reads its views through DialogElements.
 * SetUp fixes fitting sizes for every title used, and TearDown closes the windows and clears those
 * sizes.
 */
#include "Bundle.h"
#include "DialogTestSupport.h"
#include "FileSystemRoot.h"
#include "ScrollView.h"
#include "ScratchFolder.h"
#include "UITestApplication.h"

#include <gtest/gtest.h>

namespace {

using plat::Point;
using plat::Rect;
using plat::Size;
using plat::UITestDriver;

/// Every label and button fits to a size the test chooses, so the layout is
/// checked against exact numbers whatever fonts the machine has.
class DialogLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        UITestDriver::SetFittingSizeForTesting("Enter your PIN", {300, 20});
        UITestDriver::SetFittingSizeForTesting("It unlocks the signature key.", {454, 32});
        UITestDriver::SetFittingSizeForTesting("PIN:", {60, 22});
        UITestDriver::SetFittingSizeForTesting("OK", {50, 32});
        UITestDriver::SetFittingSizeForTesting("Cancel", {70, 32});
        UITestDriver::SetFittingSizeForTesting("Maybe", {64, 32});
        UITestDriver::SetFittingSizeForTesting("No", {40, 32});
        UITestDriver::SetFittingSizeForTesting("Yes", {44, 32});
    }
    void TearDown() override
    {
        CloseAllWindows();
        UITestDriver::ClearFittingSizesForTesting();
    }

    // Builds a dialog with fixed texts, so only the icon, the field names and the button mask
    // vary; the texts' fitting sizes come from SetUp unless a test overrides them.
    static std::shared_ptr<plat::Window> Show(int32_t iconType, const std::vector<std::string>& names, uint32_t mask)
    {
        return CRVN_Dialog::CreateWithDesc(
            MakeDesc("Title", iconType, "Enter your PIN", "It unlocks the signature key.", names, mask));
    }
};

TEST_F(DialogLayoutTest, TheWorkedExample)
{
    auto window = Show(DialogIconTypeLogo, {"PIN:"}, DialogButtonOK | DialogButtonCancel);
    DialogElements elements(*window);

    // The height is built bottom up: 2.5 under the buttons, 32 of buttons, 10, the 22 field row,
    // 10, the 66 icon band and 10 above it. 550 is the width whenever no label needs more.
    EXPECT_EQ(window->ContentSize(), (Size{550, 152.5})); // 66 + 10 + 10 + 22 + 10 + 32 + 2.5
    // The icon sits 10 from the left, with its bottom at 2.5 + 32 + 10 + 22 + 10 = 76.5.
    EXPECT_EQ(elements.icon->Frame(), (Rect{{10, 76.5}, {66, 66}}));
    EXPECT_FALSE(elements.badge);
    // Texts start at 10 + 66 + 10 = 86 and take the remaining 550 - 96 = 454. The primary text's
    // top is 10 below the band's top at 142.5, and the secondary text stacks directly under it.
    EXPECT_EQ(elements.primaryText->Frame(), (Rect{{86, 112.5}, {454, 20}}));
    EXPECT_EQ(elements.secondaryText->Frame(), (Rect{{86, 80.5}, {454, 32}}));
    EXPECT_EQ(elements.primaryText->PreferredMaxLayoutWidth(), 454);
    EXPECT_EQ(elements.primaryText->GetLineBreakMode(), plat::LineBreakMode::ByWordWrapping);
    ASSERT_EQ(elements.fields.size(), 1u);
    // The field ends 10 from the right edge, and its 60-wide label is right-aligned 10 before it,
    // hence x = 90 - 10 - 60 = 20.
    EXPECT_EQ(elements.fields[0]->Frame(), (Rect{{90, 44.5}, {450, 22}}));
    EXPECT_EQ(elements.inputLabels[0]->Frame(), (Rect{{20, 44.5}, {60, 22}}));
    ASSERT_EQ(elements.buttons.size(), 2u);
    EXPECT_EQ(elements.buttons[0]->Title(), "Cancel");
    // Buttons are 80 wide and laid out from the right, each 2.5 left of the previous one: Cancel
    // ends at 547.5 and OK at 465.
    EXPECT_EQ(elements.buttons[0]->Frame(), (Rect{{467.5, 2.5}, {80, 32}}));
    EXPECT_EQ(elements.buttons[1]->Title(), "OK");
    EXPECT_EQ(elements.buttons[1]->Frame(), (Rect{{385, 2.5}, {80, 32}}));

    EXPECT_EQ(elements.primaryText->GetFont(), plat::Font::BoldSystemFontOfSize(16));
    EXPECT_EQ(elements.secondaryText->GetFont(), plat::Font::SystemFontOfSize(12));
    EXPECT_EQ(elements.inputLabels[0]->GetFont(), plat::Font::SystemFontOfSize(16));

    const auto state = UITestDriver::ReadWindowState(*window);
    // The toolkit reports the content height of 152.5 as the whole number 153.
    EXPECT_EQ(state.contentSize, (Size{550, 153}));
    EXPECT_EQ(UITestDriver::ToolkitGeometry(*elements.buttons[0]).MaxY(), 150) << "2.5 above the bottom, rounded";
}

TEST_F(DialogLayoutTest, TheCautionIconCarriesTheLogoAtItsLowerRightCorner)
{
    auto window = Show(DialogIconTypeCaution, {"PIN:"}, DialogButtonOK | DialogButtonCancel);
    DialogElements elements(*window);
    EXPECT_EQ(elements.icon->Frame(), (Rect{{10, 76.5}, {66, 66}}));
    ASSERT_TRUE(elements.badge);
    // The badge is half the icon's size and shares its bottom and right edges: x = 10 + 66 - 33 =
    // 43.
    EXPECT_EQ(elements.badge->Frame(), (Rect{{43, 76.5}, {33, 33}}));
    EXPECT_TRUE(elements.badge->GetImage()->HasPixels()) << "the bundle's logo";

    // Icon types 0, 2 and -1 all get the full-size icon and no badge, so of the types tried only
    // the caution type adds one.
    for (int32_t iconType : {0, 2, -1}) {
        auto other = Show(iconType, {}, DialogButtonOK);
        DialogElements otherElements(*other);
        EXPECT_EQ(otherElements.icon->Frame().size, (Size{66, 66})) << iconType;
        EXPECT_FALSE(otherElements.badge) << iconType;
    }
}

TEST_F(DialogLayoutTest, WithoutInputFieldsTheButtonsFollowTheBandAfter10)
{
    auto window = Show(DialogIconTypeLogo, {}, DialogButtonOK);
    DialogElements elements(*window);
    EXPECT_TRUE(elements.fields.empty());
    // With no fields, the 22 row and its 10 gap drop out, leaving 120.5.
    EXPECT_EQ(window->ContentSize(), (Size{550, 66 + 10 + 10 + 32 + 2.5}));
    EXPECT_EQ(elements.buttons[0]->Frame(), (Rect{{467.5, 2.5}, {80, 32}}));
    // The button row's top is exactly 10 below the band: 120.5 - 10 - 66 - 10 = 34.5, which equals
    // 2.5 + 32.
    EXPECT_EQ(elements.buttons[0]->Frame().MaxY(), window->ContentSize().height - 10 - 66 - 10);
}

TEST_F(DialogLayoutTest, WithNeitherFieldsNorButtonsTheBandHas10AboveAndBelow)
{
    // Mask 0 and a mask with only bits 32, 64 and 0x80000000 set both give no buttons, so those
    // bits create none.
    for (uint32_t mask : {0u, 32u | 64u | 0x80000000u}) {
        auto window = Show(DialogIconTypeLogo, {}, mask);
        DialogElements elements(*window);
        EXPECT_TRUE(elements.buttons.empty()) << mask;
        // Without buttons or fields, the height is just the band with 10 above and below: 10 + 66
        // + 10 = 86.
        EXPECT_EQ(window->ContentSize(), (Size{550, 86})) << mask;
        EXPECT_EQ(window->FirstResponder(), nullptr);
        EXPECT_EQ(elements.icon->AccessibilityHelp(), "");
    }
}

TEST_F(DialogLayoutTest, EveryFieldTakesTheTallestLabelsHeightAndShortLabelsSitCentred)
{
    UITestDriver::SetFittingSizeForTesting("Transport PIN:", {100, 22});
    UITestDriver::SetFittingSizeForTesting("New PIN:", {64, 40});
    UITestDriver::SetFittingSizeForTesting("Again:", {50, 22});
    auto window = Show(DialogIconTypeLogo, {"Transport PIN:", "New PIN:", "Again:"}, DialogButtonOK);
    DialogElements elements(*window);
    ASSERT_EQ(elements.fields.size(), 3u);

    // A row needs the label's width plus 480 (10 left, 10 gap, the 450 field and 10 right), so the
    // 100-wide label gives 580.
    const double width = 100 + 480; // the widest row widens the dialog
    // Every row takes the tallest label's height of 40, and three rows with two 10 gaps make 3 *
    // 40 + 20 = 140.
    const double height = 66 + 10 + 10 + (3 * 40 + 20) + 10 + 32 + 2.5;
    EXPECT_EQ(window->ContentSize(), (Size{width, height}));
    double top = height - 10 - 66 - 10;
    for (size_t i = 0; i < 3; ++i) {
        const Rect field = elements.fields[i]->Frame();
        const Rect label = elements.inputLabels[i]->Frame();
        EXPECT_EQ(field, (Rect{{width - 460, top - 40}, {450, 40}})) << i;
        EXPECT_EQ(label.MaxX(), field.MinX() - 10) << i;
        // A 22-high label in a 40-high row sits (40 - 22) / 2 = 9 above the field's bottom.
        EXPECT_EQ(label.MinY(), field.MinY() + (40 - label.size.height) * 0.5) << i;
        top = field.MinY() - 10;
    }
    EXPECT_EQ(elements.inputLabels[0]->Frame().MinX(), 10) << "the widest label starts 10 from the left edge";
    EXPECT_EQ(elements.buttons[0]->Frame().MaxY(), top);
    // width - 96 keeps the texts between the 86 left offset and the 10 right margin.
    EXPECT_EQ(elements.primaryText->Frame().size.width, width - 96) << "texts wrap to the widened dialog";
}

TEST_F(DialogLayoutTest, ALabelOf70PointsOrLessKeepsTheWidthAt550)
{
    UITestDriver::SetFittingSizeForTesting("Code:", {70, 22});
    UITestDriver::SetFittingSizeForTesting("Code2:", {71, 22});
    EXPECT_EQ(Show(DialogIconTypeLogo, {"Code:"}, DialogButtonOK)->ContentSize().width, 550);
    // 70 + 480 = 550 keeps the minimum width, and one point more widens the dialog by one.
    EXPECT_EQ(Show(DialogIconTypeLogo, {"Code2:"}, DialogButtonOK)->ContentSize().width, 551);
}

TEST_F(DialogLayoutTest, TallTextsRaiseTheBand)
{
    UITestDriver::SetFittingSizeForTesting("It unlocks the signature key.", {454, 60});
    auto window = Show(DialogIconTypeLogo, {}, DialogButtonOK);
    DialogElements elements(*window);
    // A 60-high secondary text makes 10 + 20 + 60 = 90, which exceeds the icon's 66, so the band
    // grows to 90 and the height to 144.5.
    EXPECT_EQ(window->ContentSize().height, (20 + 10 + 60) + 10 + 10 + 32 + 2.5);
    EXPECT_EQ(elements.secondaryText->Frame().MinY(), elements.buttons[0]->Frame().MaxY() + 10);
}

// Checks that inner lies fully inside outer, edge by edge, so a failure names the edge that sticks
// out.
void ExpectWithin(const Rect& inner, const Rect& outer)
{
    EXPECT_GE(inner.MinX(), outer.MinX());
    EXPECT_GE(inner.MinY(), outer.MinY());
    EXPECT_LE(inner.MaxX(), outer.MaxX());
    EXPECT_LE(inner.MaxY(), outer.MaxY());
}

TEST_F(DialogLayoutTest, ContentLargerThanTheScreenScrollsAndTheButtonsStayOnScreen)
{
    const Rect screen = UITestDriver::AvailableScreenArea();
    // The screen here is fixed at 800 x 800, so neither a 7000-high text nor a 1500-wide label can
    // fit.
    ASSERT_EQ(screen, (Rect{{0, 0}, {800, 800}})) << "the offscreen screen";
    UITestDriver::SetFittingSizeForTesting("Many lines", {454, 7000});
    UITestDriver::SetFittingSizeForTesting("A very wide name:", {1500, 22});
    const struct {
        const char* name;
        std::string secondary;
        double secondaryHeight;
        std::string field;
        bool topInSight; // beside the field with the focus
    } cases[] = {
        {"taller", "Many lines", 7000, "PIN:", true},
        {"wider", "It unlocks the signature key.", 32, "A very wide name:", true},
        {"taller and wider", "Many lines", 7000, "A very wide name:", false},
    };
    // In each case the window must fit the screen, the secondary text must keep its fitted size,
    // and the focused field and both buttons must stay whole in sight. Only when content is both
    // taller and wider does the top text leave sight.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto window = CRVN_Dialog::CreateWithDesc(MakeDesc("Title", DialogIconTypeLogo, "Enter your PIN",
                                                           testCase.secondary, {testCase.field}, 3));
        UITestDriver::ProcessEvents(); // the window gets the keyboard
        DialogElements elements(*window);
        ExpectWithin(UITestDriver::ScreenFrame(*window), screen);
        EXPECT_EQ(elements.secondaryText->Frame().size.height, testCase.secondaryHeight) << "it keeps its size";
        EXPECT_EQ(UITestDriver::VisibleScreenArea(*elements.primaryText) != Rect{}, testCase.topInSight);
        EXPECT_EQ(window->FirstResponder(), elements.fields[0]);
        EXPECT_EQ(UITestDriver::VisibleScreenArea(*elements.fields[0]).size, elements.fields[0]->Frame().size)
            << "the field with the focus is whole in sight";
        ASSERT_EQ(elements.buttons.size(), 2u);
        for (const auto& button : elements.buttons) {
            const Rect shown = UITestDriver::VisibleScreenArea(*button);
            EXPECT_EQ(shown.size, button->Frame().size) << "the whole " << button->Title() << " button is in sight";
            ExpectWithin(shown, screen);
        }
        // Clicking OK must still report DialogButtonOK and close the window while the content
        // scrolls.
        UITestDriver::Click(*elements.ButtonTitled("OK"));
        EXPECT_EQ(DialogOf(*window)->clickedButton(), DialogButtonOK);
        EXPECT_TRUE(window->IsClosed());
    }
}

// Returns the first scroll view among the content view's direct subviews, or nullptr when there is
// none.
std::shared_ptr<plat::ScrollView> ScrollViewOf(const plat::Window& window)
{
    for (const auto& view : window.ContentViewController()->GetView()->Subviews()) {
        if (auto scrollView = std::dynamic_pointer_cast<plat::ScrollView>(view))
            return scrollView;
    }
    return nullptr;
}

TEST_F(DialogLayoutTest, TextsTallerThanTheScreenScrollAloneAboveTheFieldsAndButtons)
{
    UITestDriver::SetFittingSizeForTesting("Many lines", {454, 7000});
    UITestDriver::SetFittingSizeForTesting("New PIN:", {64, 22});
    auto window = CRVN_Dialog::CreateWithDesc(
        MakeDesc("Title", DialogIconTypeLogo, "Enter your PIN", "Many lines", {"PIN:", "New PIN:"}, 3));
    DialogElements elements(*window);
    // The largest content size a titled, closable window can have on this screen; the dialog's
    // height is capped at it.
    const Size room = plat::Window::LargestContentSize(plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable);
    EXPECT_EQ(window->ContentSize(), (Size{550, room.height})) << "as wide as a short dialog";

    // The rows and the buttons stand where a short dialog has them.
    ASSERT_EQ(elements.fields.size(), 2u);
    EXPECT_EQ(elements.fields[0]->Frame(), (Rect{{90, 76.5}, {450, 22}}));
    EXPECT_EQ(elements.inputLabels[0]->Frame(), (Rect{{20, 76.5}, {60, 22}}));
    EXPECT_EQ(elements.fields[1]->Frame(), (Rect{{90, 44.5}, {450, 22}}));
    EXPECT_EQ(elements.buttons[0]->Frame(), (Rect{{467.5, 2.5}, {80, 32}}));

    // The height kept out of the scroller: two 22 rows and 32 of buttons with 10 gaps between
    // them, plus 2.5 below, 98.5 in all.
    const double belowTexts = 22 + 10 + 22 + 10 + 32 + 2.5;
    const double scroller = plat::ScrollView::ScrollerWidth();
    auto scrollView = ScrollViewOf(*window);
    ASSERT_TRUE(scrollView);
    // The scroller starts 10 above that, at 108.5, and fills the rest of the capped height across
    // the full 550.
    EXPECT_EQ(scrollView->Frame(), (Rect{{0, belowTexts + 10}, {550, room.height - belowTexts - 10}}));
    // The text loses the scroller's width, so it wraps narrower while keeping its 7000 height.
    EXPECT_EQ(elements.secondaryText->Frame().size, (Size{454 - scroller, 7000}));
    EXPECT_EQ(elements.secondaryText->PreferredMaxLayoutWidth(), 454 - scroller) << "wrapped beside the scroller";
    // The 10 right margin is kept inside the scrolled document.
    EXPECT_EQ(scrollView->DocumentView()->Frame().size.width - elements.secondaryText->Frame().MaxX(), 10);

    const Rect texts = UITestDriver::VisibleScreenArea(*scrollView);
    EXPECT_NE(UITestDriver::VisibleScreenArea(*elements.primaryText), Rect{}) << "the top shows first";
    std::vector<std::shared_ptr<plat::View>> belowTheTexts(elements.fields.begin(), elements.fields.end());
    belowTheTexts.insert(belowTheTexts.end(), elements.inputLabels.begin(), elements.inputLabels.end());
    belowTheTexts.insert(belowTheTexts.end(), elements.buttons.begin(), elements.buttons.end());
    for (const auto& view : belowTheTexts) {
        const Rect shown = UITestDriver::VisibleScreenArea(*view);
        EXPECT_EQ(shown.size, view->Frame().size) << "whole in sight";
        EXPECT_LE(texts.MaxY(), shown.MinY()) << "below the scrolling texts";
    }

    EXPECT_EQ(window->FirstResponder(), elements.fields[0]);
    UITestDriver::PressKey(UITestDriver::Key::Tab);
    EXPECT_EQ(window->FirstResponder(), elements.fields[1]);
    UITestDriver::PressKey(UITestDriver::Key::Tab);
    EXPECT_EQ(window->FirstResponder(), elements.fields[0]) << "Tab moves between the fields only";
    UITestDriver::TypeText(*elements.fields[0], "4711");
    UITestDriver::Click(*elements.ButtonTitled("OK"));
    // Only the first field was typed into, so the second comes back empty.
    EXPECT_EQ(DialogOf(*window)->input(), (std::vector<std::string>{"4711", ""}));
}

TEST_F(DialogLayoutTest, TheMaskChoosesButtonsTheirOrderAndTheDefault)
{
    // Bits 1, 2, 4, 8 and 16 give OK, Cancel, Yes, No and Maybe, as masks 3, 10, 12 and 18 show.
    // Yes is the default when present, otherwise OK; masks 10 and 18 have neither, so no button is
    // default, and bit 256 adds nothing.
    const struct {
        uint32_t mask;
        std::vector<std::string> titles; // in creation order, right to left
        std::string defaultTitle;
    } cases[] = {
        {31, {"Cancel", "Maybe", "No", "Yes", "OK"}, "Yes"},
        {3, {"Cancel", "OK"}, "OK"},
        {12, {"No", "Yes"}, "Yes"},
        {1, {"OK"}, "OK"},
        {10, {"Cancel", "No"}, ""},
        {18, {"Cancel", "Maybe"}, ""},
        {1 | 256, {"OK"}, "OK"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.mask);
        auto window = Show(DialogIconTypeLogo, {}, testCase.mask);
        DialogElements elements(*window);
        std::vector<std::string> titles;
        double right = window->ContentSize().width;
        for (const auto& button : elements.buttons) {
            titles.push_back(button->Title());
            EXPECT_EQ(button->Frame().size, (Size{80, 32}));
            // Each button ends 2.5 left of the previous button's left edge, and the first ends 2.5
            // from the dialog's right edge.
            EXPECT_EQ(button->Frame().MaxX(), right - 2.5);
            right = button->Frame().MinX();
            const bool isDefault = button->Title() == testCase.defaultTitle;
            // The default button answers Return and is drawn highlighted; every other button does
            // neither.
            EXPECT_EQ(button->KeyEquivalent(), isDefault ? "\r" : "") << button->Title();
            EXPECT_EQ(button->IsHighlighted(), isDefault) << button->Title();
        }
        EXPECT_EQ(titles, testCase.titles);
        EXPECT_EQ(window->FirstResponder(), elements.buttons.back()) << "no fields: the last button";
    }
}

TEST_F(DialogLayoutTest, AWideTitleWidensEveryButtonAndButtonsMayPassTheLeftEdge)
{
    UITestDriver::SetFittingSizeForTesting("Maybe", {130, 34});
    auto window = Show(DialogIconTypeLogo, {}, 31);
    DialogElements elements(*window);
    for (const auto& button : elements.buttons)
        EXPECT_EQ(button->Frame().size, (Size{130, 34})) << button->Title();
    EXPECT_EQ(window->ContentSize().width, 550) << "buttons never widen the dialog";
    // Five 130-wide buttons with 2.5 gaps put the last one's left edge at 550 - 5 * (130 + 2.5) =
    // -112.5.
    EXPECT_LT(elements.buttons.back()->Frame().MinX(), 0);
    EXPECT_EQ(window->ContentSize().height, 66 + 10 + 10 + 34 + 2.5) << "the first button's height counts";
}

TEST_F(DialogLayoutTest, TheFirstFieldGetsFocusAndHelpAndEveryFieldItsName)
{
    auto window = CRVN_Dialog::CreateWithDesc(
        MakeDesc("Title", 0, "Enter your PIN", "Line one\nLine two\r\nLine three", {"PIN:", " New PIN "}, 3));
    DialogElements elements(*window);
    EXPECT_EQ(window->FirstResponder(), elements.fields[0]);
    // The help joins the primary text and the secondary text's lines with " . ". The primary lacks
    // closing punctuation, so an empty part follows it. A CR LF ending splits only at the line
    // feed, leaving the carriage return on the line.
    EXPECT_EQ(elements.fields[0]->AccessibilityHelp(), "Enter your PIN .  . Line one . Line two\r . Line three");
    // Only the first field carries the help; the second field and the buttons have none.
    EXPECT_EQ(elements.fields[1]->AccessibilityHelp(), "");
    for (const auto& button : elements.buttons)
        EXPECT_EQ(button->AccessibilityHelp(), "");
    EXPECT_EQ(elements.fields[0]->AccessibilityTitle(), "PIN:");
    // The accessibility title keeps the name exactly as given, spaces included.
    EXPECT_EQ(elements.fields[1]->AccessibilityTitle(), " New PIN ");
    EXPECT_EQ(elements.fields[0]->Delegate(), nullptr) << "letters allowed by default: no check";
}

TEST_F(DialogLayoutTest, TheHelpTextSeparatesThePrimaryTextOnlyWhenItLacksClosingPunctuation)
{
    // A primary ending in ?, : or ! is followed by one separator, while any other primary, even an
    // empty one, gets an extra empty part. Blank lines in the secondary text become empty parts.
    const struct {
        std::string primary;
        std::string secondary;
        std::string help;
    } cases[] = {
        {"Quit?", "Cards may misbehave.", "Quit? . Cards may misbehave."},
        {"Note:", "", "Note: . "},
        {"", "Text", " .  . Text"},
        {"Done!", "a\n\nb", "Done! . a .  . b"},
        {"Hello", "", "Hello .  . "},
    };
    for (const auto& testCase : cases) {
        auto window = CRVN_Dialog::CreateWithDesc(MakeDesc("", 0, testCase.primary, testCase.secondary, {}, 1));
        DialogElements elements(*window);
        // Without fields, the help goes to the last button created.
        EXPECT_EQ(elements.buttons.back()->AccessibilityHelp(), testCase.help) << testCase.primary;
    }
}

} // namespace

int main(int argc, char** argv)
{
    ScratchFolder root;
    plat::FileSystemRoot::SetForTesting(root.Path());
    plat::Bundle::SetMainForTesting(CorvaneResources());
    return RunTestsWithApplication(argc, argv);
}
