/*
 * Tests of views, labels, buttons and secure text fields against the toolkit underneath, read back
 * through UITestDriver. They cover frames given with a lower-left origin and their flipped toolkit
 * geometry, rounding of half points, superview ownership, label layout and line breaks, font
 * sizes, ampersands in button titles, delegate calls for user edits only, and releasing views on
 * another thread. main runs the tests through RunTestsWithApplication so that the toolkit has an
 * application.
 */
#include "Application.h"
#include "Button.h"
#include "Label.h"
#include "SecureTextField.h"
#include "UITestApplication.h"
#include "UITestDriver.h"
#include "View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::Rect;
using plat::UITestDriver;

TEST(ViewTest, FramesWithALowerLeftOriginAreFlippedForTheToolkit)
{
    auto parent = plat::View::WithFrame({{0, 0}, {200, 100}});
    auto child = plat::View::WithFrame({{10, 20}, {30, 40}});
    parent->AddSubview(child);

    // 100 - (20 + 40) = 40 from the top.
    EXPECT_EQ(UITestDriver::ToolkitGeometry(*child), (Rect{{10, 40}, {30, 40}}));
    EXPECT_EQ(child->Frame(), (Rect{{10, 20}, {30, 40}})) << "frames stay in points as given";

    parent->SetFrameSize({200, 150});
    // With the taller superview, the flipped y becomes 150 - (20 + 40) = 90.
    EXPECT_EQ(UITestDriver::ToolkitGeometry(*child), (Rect{{10, 90}, {30, 40}}))
        << "a taller superview keeps the child at the same distance from its bottom";
}

TEST(ViewTest, HalfPointsRoundEdgesSoThatNeighboursStayAdjacent)
{
    // Origins and the parent height end in .5, and the lower view's top edge and the upper view's
    // bottom edge both lie at 34.5. Both views must round that edge the same way, or a gap or
    // overlap appears between them.
    auto parent = plat::View::WithFrame({{0, 0}, {200, 152.5}});
    auto lower = plat::View::WithFrame({{2.5, 2.5}, {80, 32}});
    auto upper = plat::View::WithFrame({{2.5, 34.5}, {80, 10}});
    parent->AddSubview(lower);
    parent->AddSubview(upper);
    const Rect lowerGeometry = UITestDriver::ToolkitGeometry(*lower);
    const Rect upperGeometry = UITestDriver::ToolkitGeometry(*upper);
    EXPECT_EQ(upperGeometry.MaxY(), lowerGeometry.MinY());
    // The whole-number height of 32 survives, so rounding moves edges without stretching the view.
    EXPECT_EQ(lowerGeometry.size.height, 32);
}

TEST(ViewTest, SubviewsBelongToOneSuperviewAndAreOwnedByIt)
{
    auto first = plat::View::WithFrame({{0, 0}, {100, 100}});
    auto second = plat::View::WithFrame({{0, 0}, {100, 100}});
    std::weak_ptr<plat::View> child;
    {
        auto view = plat::View::WithFrame({{1, 1}, {10, 10}});
        child = view;
        first->AddSubview(view);
        // Adding the view to a second superview takes it out of the first, as the checks below
        // show.
        second->AddSubview(view);
    }
    // The local shared_ptr is gone by now, so only the superview's reference keeps the view alive.
    ASSERT_FALSE(child.expired()) << "the superview keeps its subview";
    EXPECT_TRUE(first->Subviews().empty());
    ASSERT_EQ(second->Subviews().size(), 1u);
    EXPECT_EQ(child.lock()->Superview(), second.get());

    child.lock()->RemoveFromSuperview();
    // Removing the view drops its last reference, so the weak_ptr expires at once.
    EXPECT_TRUE(child.expired());
}

TEST(ViewTest, LabelsShowPlainTextAndWrapAtThePreferredWidth)
{
    auto markup = plat::Label::LabelWithString("<b>PIN</b>");
    auto plain = plat::Label::LabelWithString("PIN");
    EXPECT_EQ(markup->StringValue(), "<b>PIN</b>");
    // A label that parsed the markup would show only "PIN" and be no wider than the plain one.
    EXPECT_GT(markup->Frame().size.width, plain->Frame().size.width) << "markup must show as typed";

    const std::string words = "Please enter the PIN of your smart card to sign the document.";
    auto oneLine = plat::Label::LabelWithString(words);
    auto wrapped = plat::Label::LabelWithString(words);
    wrapped->SetFont(plat::Font::SystemFontOfSize(12));
    oneLine->SetFont(plat::Font::SystemFontOfSize(12));
    wrapped->SetLineBreakMode(plat::LineBreakMode::ByWordWrapping);
    wrapped->SetPreferredMaxLayoutWidth(120);
    const plat::Size wrappedSize = wrapped->FittingSize();
    EXPECT_LE(wrappedSize.width, 120);
    // At 120 points the sentence must take at least three lines, each at least as tall as the
    // single-line label.
    EXPECT_GE(wrappedSize.height, 3 * oneLine->FittingSize().height);

    auto twoLines = plat::Label::LabelWithString("first\nsecond");
    // The embedded newline must give a second line instead of being drawn as a space.
    EXPECT_GT(twoLines->FittingSize().height, plain->FittingSize().height) << "line breaks stay";
}

// A label that wraps at a width, as a dialog's and an alert's texts do.
std::shared_ptr<plat::Label> WrappingLabel(const std::string& text)
{
    // SizeToFit comes after wrapping is set, so the frame reflects the layout wrapped at 300
    // points.
    auto label = plat::Label::LabelWithString(text);
    label->SetFont(plat::Font::SystemFontOfSize(12));
    label->SetLineBreakMode(plat::LineBreakMode::ByWordWrapping);
    label->SetPreferredMaxLayoutWidth(300);
    label->SizeToFit();
    return label;
}

double LineWidth(const std::string& line)
{
    // This is the width of a text laid out on its own line, the reference for the same text
    // appearing as one line of a longer label.
    return UITestDriver::LayOutText(*WrappingLabel(line)).lines.at(0).width;
}

void ExpectShownInLines(const std::string& text, const std::vector<std::string>& lines)
{
    auto label = WrappingLabel(text);
    EXPECT_EQ(label->StringValue(), text) << "the label keeps the text as given";
    const UITestDriver::TextLayout layout = UITestDriver::LayOutText(*label);
    // The line count is asserted first, so the indexed checks below never read past either vector.
    ASSERT_EQ(layout.lines.size(), lines.size());
    double widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(layout.lines[i].text, lines[i]);
        // Equal widths show that the break character itself adds no width to the line it ends.
        EXPECT_EQ(layout.lines[i].width, LineWidth(lines[i])) << "a break draws nothing";
        widest = std::max(widest, layout.lines[i].width);
    }
    // The frame width is the widest line rounded up to a whole point.
    EXPECT_EQ(label->Frame().size.width, std::ceil(widest)) << "as wide as the widest line";
    // The layout height of a single "PIN" line serves as the height of one line, so the frame must
    // hold lines.size() of them.
    EXPECT_GE(label->Frame().size.height, lines.size() * UITestDriver::LayOutText(*WrappingLabel("PIN")).height)
        << "tall enough for every line";
}

TEST(ViewTest, EveryKindOfLineBreakBreaksAWrappingLabelsLine)
{
    // CR LF counts as a single break, so two of them in a row leave exactly one empty line between
    // the texts.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"no break", "PIN locked", {"PIN locked"}},
        {"line feed", "PIN\nlocked", {"PIN", "locked"}},
        {"carriage return", "PIN\rlocked", {"PIN", "locked"}},
        {"CR LF, one break", "PIN\r\nlocked", {"PIN", "locked"}},
        {"CR LF twice, an empty line between", "PIN\r\n\r\nlocked", {"PIN", "", "locked"}},
        {"line separator", "PIN\xE2\x80\xA8locked", {"PIN", "locked"}},
        {"paragraph separator", "PIN\xE2\x80\xA9locked", {"PIN", "locked"}},
        {"next line", "PIN\xC2\x85locked", {"PIN", "locked"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectShownInLines(c.text, c.lines);
    }
}

TEST(ViewTest, BoldAndLargerFontsNeedMoreRoom)
{
    auto label = plat::Label::LabelWithString("Smart card");
    label->SetFont(plat::Font::SystemFontOfSize(12));
    const plat::Size regular12 = label->FittingSize();
    label->SetFont(plat::Font::SystemFontOfSize(16));
    const plat::Size regular16 = label->FittingSize();
    label->SetFont(plat::Font::BoldSystemFontOfSize(16));
    const plat::Size bold16 = label->FittingSize();
    EXPECT_GT(regular16.height, regular12.height);
    EXPECT_GT(bold16.width, regular16.width);
}

TEST(ViewTest, ButtonTitlesShowAmpersandsAsGiven)
{
    auto withAmpersands = plat::Button::ButtonWithTitle("Save & Keep & Close & Go", nullptr);
    auto without = plat::Button::ButtonWithTitle("Save  Keep  Close  Go", nullptr);
    EXPECT_EQ(withAmpersands->Title(), "Save & Keep & Close & Go");
    EXPECT_GT(withAmpersands->Frame().size.width, without->Frame().size.width)
        << "an ampersand must be drawn, not turned into a keyboard shortcut";
}

struct CountingDelegate : plat::TextFieldDelegate {
    // Counts every change notification the field sends.
    void controlTextDidChange() override { ++calls; }
    int calls = 0;
};

TEST(ViewTest, SecureTextFieldsTellTheirDelegateAboutUserEditsOnly)
{
    auto parent = plat::View::WithFrame({{0, 0}, {300, 100}});
    auto field = plat::SecureTextField::Create();
    parent->AddSubview(field);
    auto delegate = std::make_shared<CountingDelegate>();
    field->SetDelegate(delegate);

    UITestDriver::TypeText(*field, "12\xF0\x9F\x94\x91");
    EXPECT_EQ(field->StringValue(), "12\xF0\x9F\x94\x91");
    // Two digits and one character outside the BMP make three typed characters, even though that
    // last character is two UTF-16 units.
    EXPECT_EQ(delegate->calls, 3) << "one edit per character, also outside the BMP";

    // Backspace is a user edit, so it counts once.
    UITestDriver::PressBackspace(*field);
    EXPECT_EQ(delegate->calls, 4);
    field->SetStringValue("");
    EXPECT_EQ(delegate->calls, 4) << "the program's own change is no user edit";

    std::weak_ptr<CountingDelegate> observed = delegate;
    // The test held the only strong reference, so reset must destroy the delegate; typing
    // afterwards must still work with the delegate gone.
    delegate.reset();
    EXPECT_TRUE(observed.expired()) << "the field must not keep its delegate alive";
    UITestDriver::TypeText(*field, "3");
    EXPECT_EQ(field->StringValue(), "3");
}

TEST(ViewTest, TheLastReferenceMayGoOnAnotherThread)
{
    auto parent = plat::View::WithFrame({{0, 0}, {300, 100}});
    auto field = plat::SecureTextField::Create();
    auto label = plat::Label::LabelWithString("PIN");
    parent->AddSubview(field);
    parent->AddSubview(label);
    // All three references move into the thread, so the last release of each view happens off the
    // main thread.
    std::thread([view = std::move(parent), field = std::move(field), label = std::move(label)]() mutable {
        view.reset();
        label.reset();
        field.reset();
    }).join();
    // The toolkit's side goes on the main thread; nothing must be left behind.
    UITestDriver::ProcessEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // Runs the tests inside the application so that toolkit events can be processed.
    return RunTestsWithApplication(argc, argv);
}
