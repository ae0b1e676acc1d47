/*
 * Shows modal alerts as sheets on a window and blocks the caller until the user answers.
 * MACC_ShowMessageBox builds the alert from a mask of button codes, attaches it as a sheet and
 * runs a modal loop on the window that the sheet's handler ends. MACC_ShowPopover dims a view for
 * as long as such a box is open.
 */
#include "MACC_AlertSheet.h"

#include "Alert.h"
#include "MACC_CommonLocalization.h"
#include "MainQueue.h"

namespace {

enum ButtonCode : uint32_t {
    ButtonCodeOK = 1,
    ButtonCodeCancel = 2,
    ButtonCodeYes = 4,
    ButtonCodeNo = 8,
};

// Exactly 0.666 as a single-precision float (bits 3F2A7EFA).
constexpr float kOverlayOpacity = 0.666f;

void AddButton(plat::Alert& alert, const std::string& title, uint32_t code)
{
    plat::Button& button = alert.AddButtonWithTitle(title);
    // Neither Return nor Escape may answer for the user.
    button.SetKeyEquivalent("");
    button.SetTag(code);
}

} // namespace

plat::ModalResponse MACC_ShowMessageBox(const std::shared_ptr<plat::Window>& window,
                                        const std::string& informativeText, const std::string& messageText,
                                        bool informational, uint32_t buttonMask)
{
    plat::Alert alert;
    alert.SetAlertStyle(informational ? plat::AlertStyle::Informational : plat::AlertStyle::Critical);
    alert.SetMessageText(messageText);
    alert.SetInformativeText(informativeText);

    const std::shared_ptr<MACC_CommonLocalization> texts = MACC_CommonLocalization::GetInstance();
    // Buttons go in the order Cancel, No, then OK or Yes. A mask of 5 (OK | Yes) gets only OK, and
    // a mask of 0 adds no button.
    if (buttonMask & ButtonCodeCancel)
        AddButton(alert, texts->TEXT_CANCEL(), ButtonCodeCancel);
    if (buttonMask & ButtonCodeNo)
        AddButton(alert, texts->TEXT_NO(), ButtonCodeNo);
    if (buttonMask & ButtonCodeOK)
        AddButton(alert, "OK", ButtonCodeOK);
    else if (buttonMask & ButtonCodeYes)
        AddButton(alert, texts->TEXT_YES(), ButtonCodeYes);

    const int64_t level = window->Level();
    plat::Application& application = plat::Application::Shared();
    // The handler ends the modal loop started below, so the sheet's response becomes the loop's
    // result.
    alert.BeginSheetModalForWindow(*window, [&application](plat::ModalResponse response) {
        application.StopModalWithCode(response);
    });
    const plat::ModalResponse response = application.RunModalForWindow(*window);

    // Queued, so the level comes back only once the caller is back in the run loop.
    plat::MainQueue::Async([window, level] { window->SetLevel(level); });
    return response;
}

void MACC_ShowPopover(plat::ViewController& viewController, const std::string& title, const std::string& text,
                      bool error)
{
    const std::shared_ptr<plat::View>& view = viewController.GetView();
    std::shared_ptr<plat::Window> window = view->GetWindow();
    if (!window)
        return;

    // The overlay covers the view's whole bounds in its own coordinates, so the content stays
    // dimmed until the box closes.
    auto overlay = plat::View::WithFrame({{0, 0}, view->Frame().size});
    overlay->SetWantsLayer(true);
    overlay->SetLayerBackgroundColor(plat::Color::Black());
    overlay->SetLayerOpacity(kOverlayOpacity);
    view->AddSubview(overlay);

    // The title becomes the message text and the text becomes the informative text, with critical
    // style when error is set.
    MACC_ShowMessageBox(window, text, title, !error, ButtonCodeOK);

    overlay->RemoveFromSuperview();
}
