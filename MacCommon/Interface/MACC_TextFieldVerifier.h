#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SecureTextField.h"
#include "TextFieldDelegate.h"
#include "ViewController.h"

class MACC_CommonLocalization;

/// Checks a text field's whole text after every edit by the user. At the
/// first broken rule (not equal to certain other fields, digits 0 to 9 only,
/// at most a number of UTF-16 code units) it shows the "Invalid Input" alert
/// over the parent controller's dimmed view and then empties the field. The
/// optional callback follows every check.
///
/// The creator makes the verifier the field's delegate and keeps it as long
/// as the field can be edited; the verifier only observes the field and the
/// parent controller. Main thread only.
class MACC_TextFieldVerifier : public plat::TextFieldDelegate {
public:
    using TextFieldList = std::vector<std::shared_ptr<plat::SecureTextField>>;

    static std::shared_ptr<MACC_TextFieldVerifier> WithTextField(
        const std::shared_ptr<plat::SecureTextField>& textField, std::string textFieldDesc,
        TextFieldList inequalityTextFields, std::string inequalityTextFieldsDesc, bool allowAlphaNumeric,
        int32_t inputLenLimit, const std::shared_ptr<plat::ViewController>& parentViewController);
    static std::shared_ptr<MACC_TextFieldVerifier> WithTextField(
        const std::shared_ptr<plat::SecureTextField>& textField, std::string textFieldDesc,
        TextFieldList inequalityTextFields, std::string inequalityTextFieldsDesc, bool allowAlphaNumeric,
        int32_t inputLenLimit, const std::shared_ptr<plat::ViewController>& parentViewController,
        std::function<void()> textChangeCallback);

    /// `inequalityTextFields` empty: no such rule. `inputLenLimit` 0 or less: no length rule.
    MACC_TextFieldVerifier(const std::shared_ptr<plat::SecureTextField>& textField, std::string textFieldDesc,
                           TextFieldList inequalityTextFields, std::string inequalityTextFieldsDesc,
                           bool allowAlphaNumeric, int32_t inputLenLimit,
                           const std::shared_ptr<plat::ViewController>& parentViewController,
                           std::function<void()> textChangeCallback);

    /// The check.
    void controlTextDidChange() override;

    void UpdateTextFieldDesc(std::string textFieldDesc) { this->textFieldDesc = std::move(textFieldDesc); }
    void UpdateInequalityTextFieldsDesc(std::string desc) { inequalityTextFieldsDesc = std::move(desc); }
    void UpdateInputLenLimit(int32_t limit) { inputLenLimit = limit; }

private:
    /// The message of the first rule that `text` breaks; nothing when it passes.
    std::optional<std::string> BrokenRuleMessage(const std::string& text) const;
    void ReportInvalidInput(const std::string& message);

    std::weak_ptr<plat::SecureTextField> textField;
    std::weak_ptr<plat::ViewController> parentViewController;
    std::shared_ptr<MACC_CommonLocalization> cmnLocalization;
    std::string textFieldDesc;
    TextFieldList inequalityTextFields;
    std::string inequalityTextFieldsDesc;
    bool allowAlphaNumeric;
    int32_t inputLenLimit;
    std::function<void()> textChangeCallback;
};
