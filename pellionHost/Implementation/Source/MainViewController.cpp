/*
 * Builds the host window's content in code. A bold, centred label, a spinner and a button are made
 * and sized, then stacked from top to bottom in a view whose size is derived from their frames and
 * 10-point margins. The button first reads Cancel; clicking it closes the window, and the view
 * disappearing terminates the application. OnTokenDriverRegistered swaps in the registered texts
 * in place.
 */
#include "PLNX_MainViewController.h"

#include "Application.h"
#include "MACC_CommonLocalization.h"
#include "Window.h"

namespace {

constexpr double kMargin = 10.0;
constexpr const char* kWindowTitle = "pellionHost";
constexpr const char* kRegisteredButtonTitle = "OK";

} // namespace

void PLNX_MainViewController::loadView()
{
    // Drops the controls of any earlier load before new ones are made.
    textField.reset();
    progressIndicator.reset();
    button.reset();

    cmnLoc = MACC_CommonLocalization::GetInstance();

    CreateTextField();
    CreateProgressIndicator();
    CreateButton();

    const plat::Size labelSize = textField->Frame().size;
    const plat::Size spinnerSize = progressIndicator->Frame().size;
    const plat::Size buttonSize = button->Frame().size;
    // With a 300x20 label, a 32-high spinner and a 24-high button, the view is 320 wide and
    // 20+10+10+32+10+24+10 = 116 high.
    const double width = labelSize.width + kMargin + kMargin;
    const double height = labelSize.height + kMargin + kMargin + spinnerSize.height + kMargin + buttonSize.height
                          + kMargin;

    SetTitle(kWindowTitle);
    std::shared_ptr<plat::View> view = plat::View::WithFrame({ { 0, 0 }, { width, height } });
    SetView(view);

    // Origins count from the view's bottom. With the numbers above, the label is at 86, the
    // spinner at 86-10-32 = 44 and the button at 44-10-24 = 10, which is the bottom margin.
    const double labelY = height - kMargin - labelSize.height;
    textField->SetFrameOrigin({ kMargin, labelY });
    const double spinnerY = labelY - kMargin - spinnerSize.height;
    // The spinner is centred horizontally; the button is right-aligned at the margin.
    progressIndicator->SetFrameOrigin({ width * 0.5 - spinnerSize.width * 0.5, spinnerY });
    const double buttonY = spinnerY - kMargin - buttonSize.height;
    button->SetFrameOrigin({ width - kMargin - buttonSize.width, buttonY });

    view->AddSubview(textField);
    view->AddSubview(progressIndicator);
    view->AddSubview(button);

    progressIndicator->StartAnimation();
}

void PLNX_MainViewController::CreateTextField()
{
    textField = plat::Label::LabelWithString(cmnLoc->TEXT_REGISTERING_PEL_TOKEN_DRIVER());
    textField->SetFont(plat::Font::BoldSystemFontOfSize(16.0));
    textField->SetAlignment(plat::TextAlignment::Center);
    // Twice the width the first text needs, so the registered text has room
    // beside it without a new layout.
    const plat::Size fitting = textField->FittingSize();
    textField->SetFrameSize({ fitting.width * 2, fitting.height });
}

void PLNX_MainViewController::CreateProgressIndicator()
{
    progressIndicator = plat::ProgressIndicator::SpinningIndicator();
    progressIndicator->SizeToFit();
}

void PLNX_MainViewController::CreateButton()
{
    // The button lives inside this controller's view, so it never outlives it.
    button = plat::Button::ButtonWithTitle(cmnLoc->TEXT_CANCEL(), [this] { OnButtonClick(); });
    button->SizeToFit();
    button->Highlight(true);
}

void PLNX_MainViewController::OnButtonClick()
{
    // A view that is not in a window makes the click do nothing.
    if (std::shared_ptr<plat::Window> window = GetView()->GetWindow())
        window->PerformClose();
}

void PLNX_MainViewController::viewDidDisappear()
{
    plat::Application::Shared().Terminate();
}

void PLNX_MainViewController::OnTokenDriverRegistered()
{
    textField->SetStringValue(cmnLoc->TEXT_PEL_TOKEN_DRIVER_REGISTERED());
    progressIndicator->SetHidden(true);
    button->SetTitle(kRegisteredButtonTitle);
}
