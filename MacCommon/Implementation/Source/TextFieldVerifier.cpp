/*
 * Checks a secure text field after each edit: the delegate hook reads the whole text, tests it
 * against the equality, digit and length rules in that order, and on the first failure shows an
 * alert and empties the field. The field and the parent controller are held weakly, so a verifier
 * that outlives either just skips the check or the alert. Messages come from the shared
 * localization object taken at construction. Descriptions and the limit may change through the
 * Update methods and are read afresh at each check.
 */
#include "MACC_TextFieldVerifier.h"

#include "Format.h"
#include "MACC_AlertSheet.h"
#include "MACC_CommonLocalization.h"
#include "UTF8.h"

#include <algorithm>

namespace {

// Only the ten ASCII digits: other scripts' digits and full-width digits are
// no PIN digits. ASCII bytes never occur inside a multi-byte UTF-8 character.
bool IsDigitsOnly(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char byte) { return byte >= '0' && byte <= '9'; });
}

} // namespace

// No callback: a null std::function is skipped after each check.
std::shared_ptr<MACC_TextFieldVerifier> MACC_TextFieldVerifier::WithTextField(
    const std::shared_ptr<plat::SecureTextField>& textField, std::string textFieldDesc,
    TextFieldList inequalityTextFields, std::string inequalityTextFieldsDesc, bool allowAlphaNumeric,
    int32_t inputLenLimit, const std::shared_ptr<plat::ViewController>& parentViewController)
{
    return WithTextField(textField, std::move(textFieldDesc), std::move(inequalityTextFields),
                         std::move(inequalityTextFieldsDesc), allowAlphaNumeric, inputLenLimit, parentViewController,
                         nullptr);
}

std::shared_ptr<MACC_TextFieldVerifier> MACC_TextFieldVerifier::WithTextField(
    const std::shared_ptr<plat::SecureTextField>& textField, std::string textFieldDesc,
    TextFieldList inequalityTextFields, std::string inequalityTextFieldsDesc, bool allowAlphaNumeric,
    int32_t inputLenLimit, const std::shared_ptr<plat::ViewController>& parentViewController,
    std::function<void()> textChangeCallback)
{
    // All strings and the list are moved in; the constructor turns the two shared pointers into
    // weak references.
    return std::make_shared<MACC_TextFieldVerifier>(textField, std::move(textFieldDesc),
                                                    std::move(inequalityTextFields),
                                                    std::move(inequalityTextFieldsDesc), allowAlphaNumeric,
                                                    inputLenLimit, parentViewController,
                                                    std::move(textChangeCallback));
}

// Holding the localization strongly keeps its texts alive for the verifier's whole life.
MACC_TextFieldVerifier::MACC_TextFieldVerifier(const std::shared_ptr<plat::SecureTextField>& textField,
                                               std::string textFieldDesc, TextFieldList inequalityTextFields,
                                               std::string inequalityTextFieldsDesc, bool allowAlphaNumeric,
                                               int32_t inputLenLimit,
                                               const std::shared_ptr<plat::ViewController>& parentViewController,
                                               std::function<void()> textChangeCallback)
    : textField(textField), parentViewController(parentViewController),
      cmnLocalization(MACC_CommonLocalization::GetInstance()), textFieldDesc(std::move(textFieldDesc)),
      inequalityTextFields(std::move(inequalityTextFields)),
      inequalityTextFieldsDesc(std::move(inequalityTextFieldsDesc)), allowAlphaNumeric(allowAlphaNumeric),
      inputLenLimit(inputLenLimit), textChangeCallback(std::move(textChangeCallback))
{
}

void MACC_TextFieldVerifier::controlTextDidChange()
{
    // A destroyed field is not checked, but the callback below still runs.
    if (std::shared_ptr<plat::SecureTextField> field = textField.lock()) {
        // A rule is broken whatever its message says, an empty translation included.
        if (const std::optional<std::string> message = BrokenRuleMessage(field->StringValue())) {
            ReportInvalidInput(*message);
            // The whole text goes, not only the offending part.
            field->SetStringValue("");
        }
    }
    // Runs after every edit, whether the text passed or was cleared.
    if (textChangeCallback)
        textChangeCallback();
}

std::optional<std::string> MACC_TextFieldVerifier::BrokenRuleMessage(const std::string& text) const
{
    // An empty text breaks no rule, even when a partner field is empty too.
    if (text.empty())
        return std::nullopt;
    // Equal UTF-8 bytes are equal UTF-16 code units: exact, case counts, no normalisation.
    for (const auto& other : inequalityTextFields) {
        // Null entries are skipped; a text that breaks several rules gets only the first message.
        if (other && other->StringValue() == text)
            return plat::Format(cmnLocalization->FORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns(), textFieldDesc,
                                inequalityTextFieldsDesc);
    }
    // Without allowAlphaNumeric, "12a4" fails here at the byte 'a'.
    if (!allowAlphaNumeric && !IsDigitsOnly(text))
        return plat::Format(cmnLocalization->FORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS(), textFieldDesc);
    // Counted in UTF-16 code units, not bytes: with limit 4, "12345" (5 units) fails, but four
    // two-byte UTF-8 letters (8 bytes, 4 units) pass.
    if (inputLenLimit > 0 && plat::UTF16Length(text) > static_cast<size_t>(inputLenLimit))
        return plat::Format(cmnLocalization->FORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS(), textFieldDesc,
                            inputLenLimit);
    return std::nullopt;
}

// Without the parent controller there is nothing to show the alert on; the
// field is emptied all the same.
void MACC_TextFieldVerifier::ReportInvalidInput(const std::string& message)
{
    if (std::shared_ptr<plat::ViewController> parent = parentViewController.lock())
        MACC_ShowPopover(*parent, cmnLocalization->TEXT_INVALID_INPUT(), message, true);
}
