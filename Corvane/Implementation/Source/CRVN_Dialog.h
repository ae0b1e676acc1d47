#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CRVN_IDialogEventHandler.h"
#include "DialogMessages.h"
#include "ImageView.h"
#include "Label.h"
#include "SecureTextField.h"
#include "ViewController.h"
#include "Window.h"
#include "WindowDelegate.h"

class MACC_TextFieldVerifier;
namespace plat {
class Button;
class ScrollView;
}

/// The controller of one dialog window: builds the dialog's content from a
/// DialogDesc, records the button that ended it and the texts typed into its
/// fields, and announces its end through `finished` and the optional event
/// handler. It is the window's content view controller and its delegate.
///
/// Everything runs on the main thread, except the three result getters: the
/// request worker reads them from its own thread, `input` and `clickedButton`
/// only after it has seen `finished`.
class CRVN_Dialog : public plat::ViewController, public plat::WindowDelegate {
public:
    /// A request dialog: identifier 0, no event handler.
    static std::shared_ptr<plat::Window> CreateWithDesc(const DialogDesc& desc);
    /// Builds the dialog, activates the agent and shows the dialog's window:
    /// titled and closable only, centred, at level 1000, key and in front.
    /// The window owns the dialog, its content view controller.
    static std::shared_ptr<plat::Window> CreateWithDesc(const DialogDesc& desc, uint32_t identifier,
                                                        std::shared_ptr<CRVN_IDialogEventHandler> eventHandler);

    /// Copies every text out of `desc`; builds no view yet. Texts that are not
    /// valid UTF-8 (such as one cut inside a character) show U+FFFD in place
    /// of each ill-formed sequence.
    CRVN_Dialog(const DialogDesc& desc, uint32_t identifier, std::shared_ptr<CRVN_IDialogEventHandler> eventHandler);
    ~CRVN_Dialog() override;

    /// False until the window closes, then true for good. Any thread.
    bool finished() const { return _finished.load(std::memory_order_acquire); }
    /// After closing: the text of each input field, in field order.
    std::vector<std::string> input() const { return _input; }
    /// After closing: the DialogButton code that ended the dialog; 0 for the close box.
    uint32_t clickedButton() const { return _clickedButton; }

    void StoreInput();

    void OnOK();
    void OnCancel();
    void OnYes();
    void OnNo();
    void OnMaybe();

    void loadView() override;
    void viewWillAppear() override;
    void windowWillClose() override;

private:
    void CreateInputFields();
    void CreateImageView();
    void CreatePrimaryAndSecondaryTextFields();
    void WrapTexts(double textWidth);
    void CreateButtons();
    void SetUpAccessibilityHelpTextForElement(plat::View& element);
    /// The band of icon and texts with its margins above and below.
    double IconAndTextsHeight() const;
    /// The input rows and the buttons with their gaps.
    double HeightBelowTexts() const;
    bool OnlyTheTextsNeedToScroll(const plat::Size& room) const;
    void MakeTheTextsScroll(double shownHeight);
    void SetSubviewPositionsByParentSize(const plat::Size& parentSize);
    void SetSubviewPositionsBesideScrollingTexts();
    void PlaceIconAndTexts(double top);
    void PlaceInputRowsAndButtons(double width, double cursor);
    void AddSubviews();
    void CloseWithButton(uint32_t code);

    uint32_t identifier;
    std::shared_ptr<CRVN_IDialogEventHandler> eventHandler;
    int32_t iconType;
    std::string primaryText;
    std::string secondaryText;
    uint32_t buttonMask;
    std::vector<std::string> inputFieldNames;
    std::shared_ptr<plat::ImageView> primaryImageView;
    std::shared_ptr<plat::ImageView> secondaryImageView;
    std::shared_ptr<plat::Label> primaryTextField;
    std::shared_ptr<plat::Label> secondaryTextField;
    std::vector<std::shared_ptr<plat::Label>> inputDescFields;
    std::vector<std::shared_ptr<plat::SecureTextField>> inputFields;
    std::vector<std::shared_ptr<MACC_TextFieldVerifier>> textFieldVerifiers;
    double dialogWidth;
    double dialogHeight;
    double imageAreaHeight;
    double inputAreaWidth;
    double inputAreaHeight;
    std::vector<std::shared_ptr<plat::Button>> buttons;
    /// Holds the icon and the texts when they are taller than the screen
    /// allows above the fields and the buttons; absent otherwise.
    std::shared_ptr<plat::ScrollView> textScroller;
    /// The element that gets the keyboard once the window is shown.
    std::weak_ptr<plat::View> focusElement;
    std::atomic<bool> _finished;
    uint32_t _clickedButton;
    std::vector<std::string> _input;
};
