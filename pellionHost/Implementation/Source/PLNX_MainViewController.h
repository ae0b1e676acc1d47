#pragma once

#include "Button.h"
#include "Label.h"
#include "ProgressIndicator.h"
#include "ViewController.h"

#include <memory>

class MACC_CommonLocalization;

/// Content of the host's only window: a status label, a spinner and a button,
/// built in code. Shows that the token driver is being registered until
/// OnTokenDriverRegistered; closing the window ends the application. Main
/// thread only.
class PLNX_MainViewController : public plat::ViewController {
public:
    PLNX_MainViewController() = default;

    void loadView() override;
    /// The window has gone: the application terminates.
    void viewDidDisappear() override;

    /// Switches once to the registered state: new label text, spinner hidden,
    /// button "OK"; nothing is resized.
    void OnTokenDriverRegistered();

private:
    void CreateTextField();
    void CreateProgressIndicator();
    void CreateButton();
    void OnButtonClick();

    std::shared_ptr<plat::Label> textField;
    std::shared_ptr<plat::ProgressIndicator> progressIndicator;
    std::shared_ptr<plat::Button> button;
    std::shared_ptr<MACC_CommonLocalization> cmnLoc;
};
