/*
 * Holds one process-wide set of texts, each a string field with a getter that returns a reference
 * to it and a setter that replaces it. The static property table pairs every field except
 * TEXT_MAYBE with its English text through a member pointer, so one pass can fill and translate
 * all of them. Construction is private and copying is deleted: GetInstance hands out shared
 * pointers to the single instance, so every holder sees a setter's change. TEXT_MAYBE alone is an
 * optional and has no setter.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

/// The user-visible texts both programs share, localised once per process:
/// first through the program's own string table, then through the gettext
/// domain "Common". TEXT_ names are plain texts; FORMAT_ names are formats
/// whose lower-case parts spell their placeholders (ns "%@", s "%s", i "%i").
class MACC_CommonLocalization {
public:
    /// The one instance of the process, created and localised on first use.
    static std::shared_ptr<MACC_CommonLocalization> GetInstance();

    // Deleted so that no caller can make a second set of texts, which setter calls on the instance
    // would not reach.
    MACC_CommonLocalization(const MACC_CommonLocalization&) = delete;
    MACC_CommonLocalization& operator=(const MACC_CommonLocalization&) = delete;

    // Getters return references into the shared instance. These stay valid while any shared_ptr
    // from GetInstance keeps it alive, and they show any later setter call at once.
    const std::string& TEXT_CANCEL() const { return _TEXT_CANCEL; }
    // Setters take the text by value and move it in, so passing a temporary costs no copy. They do
    // not check placeholders, so a replacement format must keep the ones its name spells.
    void setTEXT_CANCEL(std::string text) { _TEXT_CANCEL = std::move(text); }
    const std::string& TEXT_NO() const { return _TEXT_NO; }
    void setTEXT_NO(std::string text) { _TEXT_NO = std::move(text); }
    const std::string& TEXT_YES() const { return _TEXT_YES; }
    void setTEXT_YES(std::string text) { _TEXT_YES = std::move(text); }
    const std::string& TEXT_INVALID_INPUT() const { return _TEXT_INVALID_INPUT; }
    void setTEXT_INVALID_INPUT(std::string text) { _TEXT_INVALID_INPUT = std::move(text); }
    // Two %@ placeholders: MACC_TextFieldVerifier fills them with the edited field's description
    // and then the description of the fields it must differ from.
    const std::string& FORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns() const { return _FORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns; }
    void setFORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns(std::string text) { _FORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns = std::move(text); }
    // One %@, which the verifier fills with the edited field's description when a text holds
    // anything but the digits 0 to 9.
    const std::string& FORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS() const { return _FORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS; }
    void setFORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS(std::string text) { _FORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS = std::move(text); }
    // A %@ and a %i: the verifier passes the field's description and its int32_t limit, so a limit
    // of 6 fills the %i with 6.
    const std::string& FORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS() const { return _FORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS; }
    void setFORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS(std::string text) { _FORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS = std::move(text); }
    const std::string& TEXT_LOCALIZED() const { return _TEXT_LOCALIZED; }
    void setTEXT_LOCALIZED(std::string text) { _TEXT_LOCALIZED = std::move(text); }
    const std::string& TEXT_YOUR_ENTERED_TRANSPORT_PIN_IS_WRONG_TRY_AGAIN() const { return _TEXT_YOUR_ENTERED_TRANSPORT_PIN_IS_WRONG_TRY_AGAIN; }
    void setTEXT_YOUR_ENTERED_TRANSPORT_PIN_IS_WRONG_TRY_AGAIN(std::string text) { _TEXT_YOUR_ENTERED_TRANSPORT_PIN_IS_WRONG_TRY_AGAIN = std::move(text); }
    const std::string& TEXT_CAN_REQUIRED() const { return _TEXT_CAN_REQUIRED; }
    void setTEXT_CAN_REQUIRED(std::string text) { _TEXT_CAN_REQUIRED = std::move(text); }
    const std::string& TEXT_ENTER_CAN_TO_UNLOCK_SMART_CARD() const { return _TEXT_ENTER_CAN_TO_UNLOCK_SMART_CARD; }
    void setTEXT_ENTER_CAN_TO_UNLOCK_SMART_CARD(std::string text) { _TEXT_ENTER_CAN_TO_UNLOCK_SMART_CARD = std::move(text); }
    const std::string& TEXT_ENTERED_CAN_WRONG() const { return _TEXT_ENTERED_CAN_WRONG; }
    void setTEXT_ENTERED_CAN_WRONG(std::string text) { _TEXT_ENTERED_CAN_WRONG = std::move(text); }
    const std::string& TEXT_REGISTERING_PEL_TOKEN_DRIVER() const { return _TEXT_REGISTERING_PEL_TOKEN_DRIVER; }
    void setTEXT_REGISTERING_PEL_TOKEN_DRIVER(std::string text) { _TEXT_REGISTERING_PEL_TOKEN_DRIVER = std::move(text); }
    const std::string& TEXT_PEL_TOKEN_DRIVER_REGISTERED() const { return _TEXT_PEL_TOKEN_DRIVER_REGISTERED; }
    void setTEXT_PEL_TOKEN_DRIVER_REGISTERED(std::string text) { _TEXT_PEL_TOKEN_DRIVER_REGISTERED = std::move(text); }
    // Its name spells a %s, a %@ and a second %s; the next format is the same without the last %s.
    const std::string& FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns_ADDITIONAL_INFO_s() const { return _FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns_ADDITIONAL_INFO_s; }
    void setFORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns_ADDITIONAL_INFO_s(std::string text) { _FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns_ADDITIONAL_INFO_s = std::move(text); }
    const std::string& FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns() const { return _FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns; }
    void setFORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns(std::string text) { _FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns = std::move(text); }
    const std::string& FORMAT_PIN_WITH_AUTH_ID_s_NOT_EXIST() const { return _FORMAT_PIN_WITH_AUTH_ID_s_NOT_EXIST; }
    void setFORMAT_PIN_WITH_AUTH_ID_s_NOT_EXIST(std::string text) { _FORMAT_PIN_WITH_AUTH_ID_s_NOT_EXIST = std::move(text); }
    const std::string& FORMAT_YOUR_ENTERED_s_INVALID_LENGTH_TRY_AGAIN() const { return _FORMAT_YOUR_ENTERED_s_INVALID_LENGTH_TRY_AGAIN; }
    void setFORMAT_YOUR_ENTERED_s_INVALID_LENGTH_TRY_AGAIN(std::string text) { _FORMAT_YOUR_ENTERED_s_INVALID_LENGTH_TRY_AGAIN = std::move(text); }
    const std::string& FORMAT_YOUR_s_CONFIRMATION_IS_WRONG_TRY_AGAIN() const { return _FORMAT_YOUR_s_CONFIRMATION_IS_WRONG_TRY_AGAIN; }
    void setFORMAT_YOUR_s_CONFIRMATION_IS_WRONG_TRY_AGAIN(std::string text) { _FORMAT_YOUR_s_CONFIRMATION_IS_WRONG_TRY_AGAIN = std::move(text); }
    const std::string& FORMAT_YOUR_ENTERED_s_INVALID_FORMAT_TRY_AGAIN() const { return _FORMAT_YOUR_ENTERED_s_INVALID_FORMAT_TRY_AGAIN; }
    void setFORMAT_YOUR_ENTERED_s_INVALID_FORMAT_TRY_AGAIN(std::string text) { _FORMAT_YOUR_ENTERED_s_INVALID_FORMAT_TRY_AGAIN = std::move(text); }
    // Two %s placeholders. Like every FORMAT_ text it is a printf-style format, so a literal
    // percent sign in a translation must be doubled.
    const std::string& FORMAT_YOUR_s_NEEDS_TO_BE_INITIALIZED_TYPE_IN_TRANSPORT_PIN_AS_WELL_AS_NEW_s() const { return _FORMAT_YOUR_s_NEEDS_TO_BE_INITIALIZED_TYPE_IN_TRANSPORT_PIN_AS_WELL_AS_NEW_s; }
    void setFORMAT_YOUR_s_NEEDS_TO_BE_INITIALIZED_TYPE_IN_TRANSPORT_PIN_AS_WELL_AS_NEW_s(std::string text) { _FORMAT_YOUR_s_NEEDS_TO_BE_INITIALIZED_TYPE_IN_TRANSPORT_PIN_AS_WELL_AS_NEW_s = std::move(text); }
    const std::string& FORMAT_s_INITIALIZATION() const { return _FORMAT_s_INITIALIZATION; }
    void setFORMAT_s_INITIALIZATION(std::string text) { _FORMAT_s_INITIALIZATION = std::move(text); }
    const std::string& FORMAT_NEW_s() const { return _FORMAT_NEW_s; }
    void setFORMAT_NEW_s(std::string text) { _FORMAT_NEW_s = std::move(text); }
    const std::string& FORMAT_CONFIRM_s() const { return _FORMAT_CONFIRM_s; }
    void setFORMAT_CONFIRM_s(std::string text) { _FORMAT_CONFIRM_s = std::move(text); }
    const std::string& FORMAT_s_REQUIRED() const { return _FORMAT_s_REQUIRED; }
    void setFORMAT_s_REQUIRED(std::string text) { _FORMAT_s_REQUIRED = std::move(text); }
    const std::string& FORMAT_PLEASE_ENTER_YOUR_s() const { return _FORMAT_PLEASE_ENTER_YOUR_s; }
    void setFORMAT_PLEASE_ENTER_YOUR_s(std::string text) { _FORMAT_PLEASE_ENTER_YOUR_s = std::move(text); }
    const std::string& FORMAT_YOU_ENTERED_INCORRECT_s_TRY_AGAIN() const { return _FORMAT_YOU_ENTERED_INCORRECT_s_TRY_AGAIN; }
    void setFORMAT_YOU_ENTERED_INCORRECT_s_TRY_AGAIN(std::string text) { _FORMAT_YOU_ENTERED_INCORRECT_s_TRY_AGAIN = std::move(text); }
    const std::string& FORMAT_s_LOCKED() const { return _FORMAT_s_LOCKED; }
    void setFORMAT_s_LOCKED(std::string text) { _FORMAT_s_LOCKED = std::move(text); }
    const std::string& FORMAT_YOUR_s_IS_LOCKED() const { return _FORMAT_YOUR_s_IS_LOCKED; }
    void setFORMAT_YOUR_s_IS_LOCKED(std::string text) { _FORMAT_YOUR_s_IS_LOCKED = std::move(text); }
    const std::string& FORMAT_YOU_NEED_TO_UNLOCK_s_BEFORE_USING_AGAIN() const { return _FORMAT_YOU_NEED_TO_UNLOCK_s_BEFORE_USING_AGAIN; }
    void setFORMAT_YOU_NEED_TO_UNLOCK_s_BEFORE_USING_AGAIN(std::string text) { _FORMAT_YOU_NEED_TO_UNLOCK_s_BEFORE_USING_AGAIN = std::move(text); }
    /// Never given a value: the Maybe button has a fixed title.
    std::optional<std::string> TEXT_MAYBE() const { return _TEXT_MAYBE; }
    // TEXT_ABOUT through TEXT_CONSEQUENCES_OF_QUIT are plain texts with no placeholders, so they
    // are shown as given.
    const std::string& TEXT_ABOUT() const { return _TEXT_ABOUT; }
    void setTEXT_ABOUT(std::string text) { _TEXT_ABOUT = std::move(text); }
    const std::string& TEXT_QUIT() const { return _TEXT_QUIT; }
    void setTEXT_QUIT(std::string text) { _TEXT_QUIT = std::move(text); }
    const std::string& TEXT_PLEASE_CONFIRM() const { return _TEXT_PLEASE_CONFIRM; }
    void setTEXT_PLEASE_CONFIRM(std::string text) { _TEXT_PLEASE_CONFIRM = std::move(text); }
    const std::string& TEXT_DO_YOU_REALLY_WANT_TO_QUIT() const { return _TEXT_DO_YOU_REALLY_WANT_TO_QUIT; }
    void setTEXT_DO_YOU_REALLY_WANT_TO_QUIT(std::string text) { _TEXT_DO_YOU_REALLY_WANT_TO_QUIT = std::move(text); }
    const std::string& TEXT_CONSEQUENCES_OF_QUIT() const { return _TEXT_CONSEQUENCES_OF_QUIT; }
    void setTEXT_CONSEQUENCES_OF_QUIT(std::string text) { _TEXT_CONSEQUENCES_OF_QUIT = std::move(text); }

    /// A text property: its variable and its English text, the key of both steps.
    struct TextProperty {
        // A member pointer into the class: applying it to an object (object.*variable) reaches
        // that object's field, so the static table serves any instance. Only std::string members
        // fit, so the optional _TEXT_MAYBE cannot appear in the table.
        std::string MACC_CommonLocalization::*variable;
        // Not owned by the table: it must outlive every use, as a string literal does.
        const char* englishText;
    };
    /// The 35 texts that are localised, in their declared order (all but TEXT_MAYBE).
    static const TextProperty kTextProperties[35];

private:
    // Private, so instances come only from GetInstance, which keeps the single one.
    MACC_CommonLocalization();
    void SetDefaultStrings();
    void LocalizeStrings();

    // The fields follow the getters' order, which kTextProperties also keeps. A new text needs a
    // field, a getter and setter, a table entry and a larger array bound, since a 36th initializer
    // for a 35-element array does not compile.
    std::string _TEXT_CANCEL;
    std::string _TEXT_NO;
    std::string _TEXT_YES;
    std::string _TEXT_INVALID_INPUT;
    std::string _FORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns;
    std::string _FORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS;
    std::string _FORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS;
    std::string _TEXT_LOCALIZED;
    std::string _TEXT_YOUR_ENTERED_TRANSPORT_PIN_IS_WRONG_TRY_AGAIN;
    std::string _TEXT_CAN_REQUIRED;
    std::string _TEXT_ENTER_CAN_TO_UNLOCK_SMART_CARD;
    std::string _TEXT_ENTERED_CAN_WRONG;
    std::string _TEXT_REGISTERING_PEL_TOKEN_DRIVER;
    std::string _TEXT_PEL_TOKEN_DRIVER_REGISTERED;
    std::string _FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns_ADDITIONAL_INFO_s;
    std::string _FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns;
    std::string _FORMAT_PIN_WITH_AUTH_ID_s_NOT_EXIST;
    std::string _FORMAT_YOUR_ENTERED_s_INVALID_LENGTH_TRY_AGAIN;
    std::string _FORMAT_YOUR_s_CONFIRMATION_IS_WRONG_TRY_AGAIN;
    std::string _FORMAT_YOUR_ENTERED_s_INVALID_FORMAT_TRY_AGAIN;
    std::string _FORMAT_YOUR_s_NEEDS_TO_BE_INITIALIZED_TYPE_IN_TRANSPORT_PIN_AS_WELL_AS_NEW_s;
    std::string _FORMAT_s_INITIALIZATION;
    std::string _FORMAT_NEW_s;
    std::string _FORMAT_CONFIRM_s;
    std::string _FORMAT_s_REQUIRED;
    std::string _FORMAT_PLEASE_ENTER_YOUR_s;
    std::string _FORMAT_YOU_ENTERED_INCORRECT_s_TRY_AGAIN;
    std::string _FORMAT_s_LOCKED;
    std::string _FORMAT_YOUR_s_IS_LOCKED;
    std::string _FORMAT_YOU_NEED_TO_UNLOCK_s_BEFORE_USING_AGAIN;
    // The getter returns this optional by value, a copy on each call, and callers must test it
    // before dereferencing.
    std::optional<std::string> _TEXT_MAYBE;
    std::string _TEXT_ABOUT;
    std::string _TEXT_QUIT;
    std::string _TEXT_PLEASE_CONFIRM;
    std::string _TEXT_DO_YOU_REALLY_WANT_TO_QUIT;
    // The last of the 35 localised fields, so its table entry is kTextProperties[34].
    std::string _TEXT_CONSEQUENCES_OF_QUIT;
};
