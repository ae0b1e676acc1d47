/*
 * Builds and lays out one dialog window from a DialogDesc and publishes its result. The
 * constructor copies and bounds the record's texts. loadView then creates the input rows, the
 * icon, the wrapped texts and the buttons, sums their heights, and picks one of two layouts: a
 * plain one, or one where only the icon and texts scroll above fixed rows and buttons. As a last
 * resort, ScrollWhatPassesTheScreen scrolls everything above the buttons. A button click stores
 * its code and closes the window. windowWillClose then stores the field texts, sets `finished`,
 * wakes the waiting request and tells the handler. Coordinates grow upward from the bottom edge.
 */
#include "CRVN_Dialog.h"

#include "Application.h"
#include "Button.h"
#include "CRVN_RequestWakeUp.h"
#include "CharacterSet.h"
#include "Format.h"
#include "Image.h"
#include "MACC_CommonLocalization.h"
#include "MACC_Config.h"
#include "MACC_TextFieldVerifier.h"
#include "ScrollView.h"
#include "UTF8.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr double kInitialDialogWidth = 550;
constexpr double kGap = 10;
constexpr double kIconSide = 66;
constexpr double kTextWidthReserve = 30; // beside the icon's width: 10 before the texts, 20 around
constexpr double kPrimaryFontSize = 16;
constexpr double kSecondaryFontSize = 12;
constexpr double kInputLabelFontSize = 16;
constexpr double kInputFieldWidth = 450;
constexpr double kButtonGap = 2.5;
// Texts scroll alone only where their area keeps at least the icon in sight,
// with its margin above and the gap below.
constexpr double kSmallestScrollingTextArea = kGap + kIconSide + kGap;
constexpr double kMinimumButtonWidth = 80;
constexpr size_t kButtonCount = 5;
constexpr uint64_t kDialogStyleMask = plat::WindowStyleMaskTitled | plat::WindowStyleMaskClosable;
constexpr const char* kLogoResource = "Logo_128x128.png";
constexpr std::string_view kClosingPunctuation = ".,!?;:";
constexpr const char* kHelpSeparator = " . ";

/// A text of a DialogDesc: up to its first zero byte, never past its field.
template <size_t N>
std::string TextOf(const char (&field)[N])
{
    // strnlen stops at the field's size, so a field with no zero byte gives all N bytes.
    // Ill-formed UTF-8 is then repaired.
    return plat::MakeValidUTF8(std::string_view(field, strnlen(field, N)));
}

std::string ReplacingLineFeeds(const std::string& text, const std::string& replacement)
{
    std::string result;
    for (char character : text) {
        if (character == '\n')
            result += replacement;
        else
            result += character;
    }
    return result;
}

std::shared_ptr<plat::Label> MakeWrappedLabel(const std::string& text, const plat::Font& font, double width)
{
    // The width is fixed and the height is whatever the wrapped text needs at that width, so a
    // longer text gives a taller label, never a wider one.
    auto label = plat::Label::LabelWithString(text);
    label->SetFont(font);
    label->SetLineBreakMode(plat::LineBreakMode::ByWordWrapping);
    label->SetPreferredMaxLayoutWidth(width);
    label->SetFrameSize({width, label->FittingSize().height});
    return label;
}

bool IsOneOf(const std::shared_ptr<plat::View>& view, const std::vector<std::shared_ptr<plat::Button>>& buttons)
{
    // This compares pointers, so only the very button objects count, not equal-looking ones.
    return std::any_of(buttons.begin(), buttons.end(), [&](const auto& button) { return button == view; });
}

/// Keeps a dialog within the screen's available area where its fields do not
/// fit below scrolling texts (a field's name wider or taller than the screen
/// allows): everything above the buttons moves into a scrolling area of the
/// size that is left, beside a scroller, and the buttons stay in sight below
/// it, from the right edge as before. Gives back the size of the content.
plat::Size ScrollWhatPassesTheScreen(plat::View& content, const std::vector<std::shared_ptr<plat::Button>>& buttons)
{
    const plat::Size whole = content.Frame().size;
    const plat::Size room = plat::Window::LargestContentSize(kDialogStyleMask);
    // A dialog that fits the screen's largest content area comes back unchanged, which is the
    // usual case.
    if (whole.width <= room.width && whole.height <= room.height)
        return whole;

    const double scroller = plat::ScrollView::ScrollerWidth();
    const double buttonStrip = buttons.empty() ? 0 : buttons.front()->Frame().size.height + kButtonGap;
    const bool tall = whole.height > room.height;
    // A tall dialog needs a vertical scroller beside it. Example: whole 600×1200, room 800×900,
    // scroller 15 gives width 615 and wide false, so shown is 615×900.
    const double width = std::min(whole.width + (tall ? scroller : 0), room.width);
    // Being wide adds a horizontal scroller, which takes height in the same way.
    const bool wide = width < whole.width + (tall ? scroller : 0);
    const plat::Size shown = {width, std::min(whole.height + (wide ? scroller : 0), room.height)};

    // The document has every view but the buttons, so it is shorter by the button strip. Each view
    // moves down by that strip to keep its place relative to the top.
    auto document = plat::View::WithFrame({{0, 0}, {whole.width, whole.height - buttonStrip}});
    for (const auto& view : std::vector(content.Subviews())) {
        if (IsOneOf(view, buttons))
            continue;
        const plat::Point origin = view->Frame().origin;
        view->SetFrameOrigin({origin.x, origin.y - buttonStrip});
        document->AddSubview(view);
    }
    content.SetFrameSize(shown);
    for (const auto& button : buttons) {
        const plat::Point origin = button->Frame().origin;
        // Buttons shift by the change in width, so they keep their distance from the right edge.
        // The shift is negative when the content got narrower.
        button->SetFrameOrigin({origin.x + shown.width - whole.width, origin.y});
    }
    // The scroll area starts above the button strip and fills the rest of the shown height.
    auto scrollView = plat::ScrollView::WithFrame({{0, buttonStrip}, {shown.width, shown.height - buttonStrip}});
    scrollView->SetDocumentView(document);
    content.AddSubview(scrollView);
    return shown;
}

} // namespace

std::shared_ptr<plat::Window> CRVN_Dialog::CreateWithDesc(const DialogDesc& desc)
{
    // Request dialogs have identifier 0 and no handler, so their results are only read through the
    // getters.
    return CreateWithDesc(desc, 0, nullptr);
}

std::shared_ptr<plat::Window> CRVN_Dialog::CreateWithDesc(const DialogDesc& desc, uint32_t identifier,
                                                          std::shared_ptr<CRVN_IDialogEventHandler> eventHandler)
{
    auto dialog = std::make_shared<CRVN_Dialog>(desc, identifier, std::move(eventHandler));
    // Activating while ignoring other apps, plus the screen-saver level, puts the dialog in front
    // even when another application is active.
    plat::Application::Shared().ActivateIgnoringOtherApps(true);
    auto window = plat::Window::WindowWithContentViewController(dialog);
    // The dialog is the window's delegate so that windowWillClose reaches it, including when the
    // close box is used.
    window->SetDelegate(dialog);
    window->SetStyleMask(kDialogStyleMask);
    window->Center();
    window->SetLevel(plat::kScreenSaverWindowLevel);
    window->MakeKeyAndOrderFront();
    return window;
}

CRVN_Dialog::CRVN_Dialog(const DialogDesc& desc, uint32_t identifier,
                         std::shared_ptr<CRVN_IDialogEventHandler> eventHandler)
    : identifier(identifier), eventHandler(std::move(eventHandler)), iconType(desc.iconType),
      primaryText(TextOf(desc.primaryText)), secondaryText(TextOf(desc.secondaryText)),
      buttonMask(desc.buttonMask), dialogWidth(kInitialDialogWidth), dialogHeight(0), imageAreaHeight(0),
      inputAreaWidth(0), inputAreaHeight(0), _finished(false), _clickedButton(0)
{
    // Reserving for the record's maximum means StoreInput's push_back calls never reallocate for a
    // bounded field count.
    _input.reserve(kDialogMaxInputFields);
    // The record holds three names; a larger count must not read past them.
    const size_t fieldCount = std::min<size_t>(desc.inputFieldCount, kDialogMaxInputFields);
    for (size_t i = 0; i < fieldCount; ++i)
        inputFieldNames.push_back(TextOf(desc.inputFieldNames[i]));
    buttons.reserve(kButtonCount);
    // The title is bounded and repaired like every other text of the record.
    SetTitle(TextOf(desc.title));
}

CRVN_Dialog::~CRVN_Dialog() = default;

void CRVN_Dialog::StoreInput()
{
    // Existing entries are overwritten and missing ones appended. With 2 fields, _input ends with
    // 2 texts in field order.
    for (size_t i = 0; i < inputFields.size(); ++i) {
        std::string text = inputFields[i]->StringValue();
        if (i < _input.size())
            _input[i] = std::move(text);
        else
            _input.push_back(std::move(text));
    }
}

void CRVN_Dialog::OnOK()
{
    CloseWithButton(DialogButtonOK);
}

void CRVN_Dialog::OnCancel()
{
    CloseWithButton(DialogButtonCancel);
}

void CRVN_Dialog::OnYes()
{
    CloseWithButton(DialogButtonYes);
}

void CRVN_Dialog::OnNo()
{
    CloseWithButton(DialogButtonNo);
}

void CRVN_Dialog::OnMaybe()
{
    CloseWithButton(DialogButtonMaybe);
}

void CRVN_Dialog::CloseWithButton(uint32_t code)
{
    // Published results stay final: the worker may be reading them by now.
    if (finished())
        return;
    // The code is stored before closing, because windowWillClose reports _clickedButton. The close
    // box never passes through here, so its code stays 0.
    _clickedButton = code;
    // A view that is not in a window has nothing to close, and then the code is only recorded.
    if (std::shared_ptr<plat::Window> window = GetView()->GetWindow())
        window->PerformClose();
}

// The order publishes the results: whoever sees `finished` set finds the
// texts and the button final, and the handler, which may end the agent, runs last.
void CRVN_Dialog::windowWillClose()
{
    StoreInput();
    // The release store pairs with the acquire in finished(). Texts and button written before it
    // are visible to a thread that sees true.
    _finished.store(true, std::memory_order_release);
    CRVN_RequestWakeUp::Signal();
    // The handler is copied first, so it stays alive for the call even if the handler's reaction
    // releases this dialog.
    if (std::shared_ptr<CRVN_IDialogEventHandler> handler = eventHandler)
        handler->OnDialogClose(identifier, _clickedButton);
}

void CRVN_Dialog::loadView()
{
    CreateInputFields();
    // The input rows can widen the dialog. Example: a 120-point label gives 120+10+10+450+10 =
    // 600, which replaces the initial 550.
    dialogWidth = std::max(dialogWidth, inputAreaWidth);
    CreateImageView();
    CreatePrimaryAndSecondaryTextFields();
    CreateButtons();
    // The total is the icon-and-text band plus everything below it. The text width used for
    // wrapping already reflects the final width.
    dialogHeight = IconAndTextsHeight() + HeightBelowTexts();

    const plat::Size room = plat::Window::LargestContentSize(kDialogStyleMask);
    // Scrolling only the texts is tried first. ScrollWhatPassesTheScreen handles whatever still
    // does not fit after this.
    if (OnlyTheTextsNeedToScroll(room)) {
        MakeTheTextsScroll(room.height);
        SetSubviewPositionsBesideScrollingTexts();
    } else {
        SetSubviewPositionsByParentSize({dialogWidth, dialogHeight});
    }
    // The content view is created after positioning, at the size chosen by the branch above.
    SetView(plat::View::WithFrame({{0, 0}, {dialogWidth, dialogHeight}}));
    AddSubviews();

    // The window's size follows the view, so the kept sizes are updated to what is actually shown.
    const plat::Size shown = ScrollWhatPassesTheScreen(*GetView(), buttons);
    dialogWidth = shown.width;
    dialogHeight = shown.height;
}

// The view is in no window while it is built, so the focus waits for the window.
void CRVN_Dialog::viewWillAppear()
{
    std::shared_ptr<plat::View> focus = focusElement.lock();
    std::shared_ptr<plat::Window> window = GetView()->GetWindow();
    // Without a window there is nothing to give the focus to, and the element stays unfocused.
    if (focus && window)
        window->MakeFirstResponder(focus.get());
}

void CRVN_Dialog::CreateInputFields()
{
    inputDescFields.clear();
    inputFields.clear();
    textFieldVerifiers.clear();

    double tallest = 0;
    for (const std::string& name : inputFieldNames) {
        auto label = plat::Label::LabelWithString(name);
        label->SetFont(plat::Font::SystemFontOfSize(kInputLabelFontSize));
        // Each label gets its natural size, and the tallest one sets the height of every field.
        label->SizeToFit();
        tallest = std::max(tallest, label->Frame().size.height);
        inputDescFields.push_back(label);

        auto field = plat::SecureTextField::Create();
        field->SetAccessibilityTitle(name);
        if (!MACC_Config::AllowAlphaNumericPIN()) {
            // Characters outside the alphanumeric set are trimmed from both ends of the field's
            // name to form the verifier's description.
            const std::string desc = plat::CharacterSet::Alphanumeric().Inverted().Trim(name);
            // A verifier is attached only when alphanumeric PINs are not allowed by the
            // configuration.
            auto verifier = MACC_TextFieldVerifier::WithTextField(field, desc, {}, {}, false, -1, shared_from_this());
            field->SetDelegate(verifier);
            textFieldVerifiers.push_back(verifier);
        }
        inputFields.push_back(field);
    }
    if (inputFields.empty())
        return;

    for (size_t i = 0; i < inputFields.size(); ++i) {
        inputFields[i]->SetFrameSize({kInputFieldWidth, tallest});
        const double rowWidth = inputDescFields[i]->Frame().size.width + kGap + kGap +
                                inputFields[i]->Frame().size.width + kGap;
        inputAreaWidth = std::max(inputAreaWidth, rowWidth);
        inputAreaHeight += tallest;
        // Gaps go only between rows. Three rows 20 high give 20·3 + 10·2 = 80.
        if (i + 1 < inputFields.size())
            inputAreaHeight += kGap;
    }
}

void CRVN_Dialog::CreateImageView()
{
    auto logo = plat::Image::Named(kLogoResource);
    secondaryImageView.reset();
    if (iconType == DialogIconTypeCaution) {
        auto caution = plat::Image::Caution();
        caution->SetSize({kIconSide, kIconSide});
        // For a caution dialog the logo becomes a badge at half the caution icon's size (33×33 for
        // 66×66). PlaceIconAndTexts puts it at the icon's lower right corner.
        logo->SetSize({caution->GetSize().width / 2, caution->GetSize().height / 2});
        primaryImageView = plat::ImageView::ImageViewWithImage(caution);
        secondaryImageView = plat::ImageView::ImageViewWithImage(logo);
    } else {
        logo->SetSize({kIconSide, kIconSide});
        primaryImageView = plat::ImageView::ImageViewWithImage(logo);
    }
    primaryImageView->SetFrameSize(primaryImageView->GetImage()->GetSize());
    if (secondaryImageView)
        secondaryImageView->SetFrameSize(secondaryImageView->GetImage()->GetSize());
    // This is the icon's height only. WrapTexts raises it when the texts are taller.
    imageAreaHeight = primaryImageView->Frame().size.height;
}

void CRVN_Dialog::CreatePrimaryAndSecondaryTextFields()
{
    // At the initial width this is 550 − 66 − 30 = 454 points of text width.
    WrapTexts(dialogWidth - primaryImageView->Frame().size.width - kTextWidthReserve);
}

// imageAreaHeight becomes the icon's height, or the texts' where they are taller.
void CRVN_Dialog::WrapTexts(double textWidth)
{
    primaryTextField = MakeWrappedLabel(primaryText, plat::Font::BoldSystemFontOfSize(kPrimaryFontSize), textWidth);
    secondaryTextField = MakeWrappedLabel(secondaryText, plat::Font::SystemFontOfSize(kSecondaryFontSize), textWidth);
    const double textsHeight =
        primaryTextField->Frame().size.height + kGap + secondaryTextField->Frame().size.height;
    imageAreaHeight = std::max(primaryImageView->Frame().size.height, textsHeight);
}

void CRVN_Dialog::CreateButtons()
{
    const std::shared_ptr<MACC_CommonLocalization> texts = MACC_CommonLocalization::GetInstance();
    struct Entry {
        uint32_t code;
        std::string title;
        void (CRVN_Dialog::*action)();
    };
    // The order of creation; the layout places them from the right edge in this order.
    const Entry table[kButtonCount] = {
        {DialogButtonCancel, texts->TEXT_CANCEL(), &CRVN_Dialog::OnCancel},
        {DialogButtonMaybe, "Maybe", &CRVN_Dialog::OnMaybe},
        {DialogButtonNo, texts->TEXT_NO(), &CRVN_Dialog::OnNo},
        {DialogButtonYes, texts->TEXT_YES(), &CRVN_Dialog::OnYes},
        {DialogButtonOK, "OK", &CRVN_Dialog::OnOK},
    };

    bool hasDefaultButton = false;
    double widest = 0;
    double tallest = 0;
    for (const Entry& entry : table) {
        // Only buttons whose bit is in the mask are made. An empty mask gives no buttons and no
        // button row.
        if ((buttonMask & entry.code) == 0)
            continue;
        std::weak_ptr<plat::ViewController> weakSelf = weak_from_this();
        auto button = plat::Button::ButtonWithTitle(entry.title, [weakSelf, action = entry.action] {
            // The weak pointer keeps a button's action from keeping its own dialog alive. After
            // the dialog is gone, a click does nothing.
            if (std::shared_ptr<plat::ViewController> self = weakSelf.lock())
                (static_cast<CRVN_Dialog&>(*self).*action)();
        });
        button->SizeToFit();
        // Yes comes before OK in the table, so Yes wins when both are shown.
        if (!hasDefaultButton && (entry.code == DialogButtonYes || entry.code == DialogButtonOK)) {
            hasDefaultButton = true;
            button->Highlight(true);
            // Return triggers the default button, and it is drawn highlighted.
            button->SetKeyEquivalent("\r");
        }
        buttons.push_back(button);
        widest = std::max(widest, button->Frame().size.width);
        tallest = std::max(tallest, button->Frame().size.height);
    }
    for (const auto& button : buttons)
        button->SetFrameSize({std::max(kMinimumButtonWidth, widest), tallest});
}

void CRVN_Dialog::SetUpAccessibilityHelpTextForElement(plat::View& element)
{
    std::string primary = primaryText;
    // A separator is added after the primary text when it is empty or does not end in one of
    // ".,!?;:". Line feeds in the secondary text also become separators, so a screen reader pauses
    // at them.
    if (primary.empty() || kClosingPunctuation.find(primary.back()) == std::string_view::npos)
        primary += kHelpSeparator;
    const std::string secondary = ReplacingLineFeeds(secondaryText, kHelpSeparator);
    element.SetAccessibilityHelp(plat::Format("%@ . %@", primary, secondary));
}

double CRVN_Dialog::IconAndTextsHeight() const
{
    // This is the band plus a kGap margin above and below it.
    return imageAreaHeight + kGap + kGap;
}

double CRVN_Dialog::HeightBelowTexts() const
{
    double height = inputAreaHeight;
    // With no fields there is no gap above the buttons. Rows of 80 plus 32-point buttons give 80 +
    // 10 + 32 + 2.5 = 124.5.
    if (inputAreaHeight > 0)
        height += kGap;
    if (!buttons.empty())
        height += buttons.front()->Frame().size.height + kButtonGap;
    return height;
}

// Where the fields leave too little room, or are too wide, they scroll with
// the texts instead (ScrollWhatPassesTheScreen).
bool CRVN_Dialog::OnlyTheTextsNeedToScroll(const plat::Size& room) const
{
    // The fields and buttons must fit in width and must leave at least 86 points of height for the
    // texts. Example: room height 700 − 124.5 = 575.5, so the texts can scroll.
    return dialogHeight > room.height && dialogWidth <= room.width &&
           room.height - HeightBelowTexts() >= kSmallestScrollingTextArea;
}

// The dialog keeps its width: the texts wrap narrower to leave room for the
// scroller. The gap under the texts stays below the area, so that a line cut
// off at its edge keeps its distance from the first row.
void CRVN_Dialog::MakeTheTextsScroll(double shownHeight)
{
    const double scroller = plat::ScrollView::ScrollerWidth();
    // Rewrapping narrows the texts by the scroller's width, for example 454 − 15 = 439, which can
    // make imageAreaHeight taller.
    WrapTexts(primaryTextField->Frame().size.width - scroller);
    const double areaBottom = HeightBelowTexts() + kGap;
    // Example: with 124.5 below the texts, the area starts at 134.5 and is 700 − 134.5 = 565.5
    // high.
    textScroller = plat::ScrollView::WithFrame({{0, areaBottom}, {dialogWidth, shownHeight - areaBottom}});
    textScroller->SetDocumentView(
        plat::View::WithFrame({{0, 0}, {dialogWidth - scroller, IconAndTextsHeight() - kGap}}));
    // The dialog takes exactly the largest height the screen allows.
    dialogHeight = shownHeight;
}

void CRVN_Dialog::SetSubviewPositionsByParentSize(const plat::Size& parentSize)
{
    const double top = parentSize.height - kGap;
    PlaceIconAndTexts(top);
    // The first row starts one kGap below the icon-and-text band.
    PlaceInputRowsAndButtons(parentSize.width, top - (imageAreaHeight + kGap));
}

// The rows and the buttons stand where a short dialog has them, below the
// scrolling area; the icon and the texts lie in its document.
void CRVN_Dialog::SetSubviewPositionsBesideScrollingTexts()
{
    // Inside the document, the top margin leaves exactly imageAreaHeight for the icon and texts.
    PlaceIconAndTexts(textScroller->DocumentView()->Frame().size.height - kGap);
    // Starting at HeightBelowTexts, the rows and buttons descend to the bottom. Example: 124.5 −
    // 80 − 10 = 34.5 for the button row's top, so its bottom is 2.5.
    PlaceInputRowsAndButtons(dialogWidth, HeightBelowTexts());
}

void CRVN_Dialog::PlaceIconAndTexts(double top)
{
    const plat::Rect icon = {{kGap, top - primaryImageView->Frame().size.height}, primaryImageView->Frame().size};
    primaryImageView->SetFrameOrigin(icon.origin);
    if (secondaryImageView) {
        const plat::Size badge = secondaryImageView->Frame().size;
        secondaryImageView->SetFrameOrigin({icon.MaxX() - badge.width, icon.MinY()});
    }
    const plat::Point primaryOrigin = {icon.MaxX() + kGap, top - kGap - primaryTextField->Frame().size.height};
    primaryTextField->SetFrameOrigin(primaryOrigin);
    // The secondary text sits directly under the primary text's bottom edge.
    secondaryTextField->SetFrameOrigin({primaryOrigin.x, primaryOrigin.y - secondaryTextField->Frame().size.height});
}

// From `cursor`, the top of the first row, down; the field column and the
// buttons end at the right edge of `width`.
void CRVN_Dialog::PlaceInputRowsAndButtons(double width, double cursor)
{
    for (size_t i = 0; i < inputFields.size(); ++i) {
        plat::SecureTextField& field = *inputFields[i];
        plat::Label& label = *inputDescFields[i];
        const plat::Size fieldSize = field.Frame().size;
        const plat::Size labelSize = label.Frame().size;
        // Fields line up in one column ending kGap from the right edge. Example: width 600 puts
        // each field at x 140.
        const plat::Point fieldOrigin = {width - kGap - kInputFieldWidth, cursor - fieldSize.height};
        field.SetFrameOrigin(fieldOrigin);
        label.SetFrameOrigin({fieldOrigin.x - kGap - labelSize.width,
                              fieldOrigin.y + (fieldSize.height - labelSize.height) * 0.5});
        cursor = fieldOrigin.y - kGap;
    }

    double x = width;
    for (const auto& button : buttons) {
        const plat::Size size = button->Frame().size;
        // The first button in the list lands rightmost. With Yes and No shown, No is on the right
        // and Yes to its left.
        x -= kButtonGap + size.width;
        button->SetFrameOrigin({x, cursor - size.height});
    }
}

void CRVN_Dialog::AddSubviews()
{
    const std::shared_ptr<plat::View>& view = GetView();
    // The scroller goes in first, so the rows and buttons added afterwards lie above it.
    if (textScroller)
        view->AddSubview(textScroller);
    // The icon and texts go into the scrolling document when there is one. The rows and buttons
    // always stay in the content view.
    plat::View& textArea = textScroller ? *textScroller->DocumentView() : *view;
    textArea.AddSubview(primaryImageView);
    if (secondaryImageView)
        textArea.AddSubview(secondaryImageView);
    textArea.AddSubview(primaryTextField);
    textArea.AddSubview(secondaryTextField);
    for (size_t i = 0; i < inputFields.size(); ++i) {
        view->AddSubview(inputDescFields[i]);
        view->AddSubview(inputFields[i]);
    }
    for (const auto& button : buttons)
        view->AddSubview(button);

    std::shared_ptr<plat::View> focus;
    if (!inputFields.empty())
        focus = inputFields.front();
    else if (!buttons.empty())
        focus = buttons.back();
    if (!focus)
        return;
    // Only the focused element gets the help text, so that it is read with whatever the keyboard
    // lands on first.
    SetUpAccessibilityHelpTextForElement(*focus);
    focusElement = focus;
}
