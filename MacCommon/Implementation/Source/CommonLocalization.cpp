/*
 * Provides one process-wide set of the common user-facing texts, each held in a string member. The
 * first GetInstance call builds it under std::call_once. The constructor fills every member in two
 * passes over kTextProperties. The first pass looks up the main bundle's string table, keyed by
 * the English text. The second looks up the gettext catalog of the Common domain, and a
 * translation found there replaces the first result.
 */
#include "MACC_CommonLocalization.h"

#include "Bundle.h"
#include "MACC_Localizer.h"

#include <mutex>

namespace {

// The gettext domain of the common texts; its message ids are the English texts.
constexpr const char* kCommonDomain = "Common";

} // namespace

// Each entry binds a member pointer to the English text used as its key. Both passes walk every
// entry, so a new text needs an entry here, and the bound of 35 must stay equal to the entry
// count.
const MACC_CommonLocalization::TextProperty MACC_CommonLocalization::kTextProperties[35] = {
    { &MACC_CommonLocalization::_TEXT_CANCEL, "Cancel" },
    { &MACC_CommonLocalization::_TEXT_NO, "No" },
    { &MACC_CommonLocalization::_TEXT_YES, "Yes" },
    { &MACC_CommonLocalization::_TEXT_INVALID_INPUT, "Invalid Input" },
    { &MACC_CommonLocalization::_FORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns, "Input for: \"%@\" is not allowed to match the input of: \"%@\"." },
    { &MACC_CommonLocalization::_FORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS, "Input for: \"%@\" can only consist of digits (0-9)." },
    { &MACC_CommonLocalization::_FORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS, "Input for: \"%@\" is not allowed to exceed %i characters." },
    { &MACC_CommonLocalization::_TEXT_LOCALIZED, "Localized" },
    { &MACC_CommonLocalization::_TEXT_YOUR_ENTERED_TRANSPORT_PIN_IS_WRONG_TRY_AGAIN, "Your entered Transport PIN is wrong, please try again" },
    { &MACC_CommonLocalization::_TEXT_CAN_REQUIRED, "CAN required" },
    { &MACC_CommonLocalization::_TEXT_ENTER_CAN_TO_UNLOCK_SMART_CARD, "Please enter your CAN in order to unlock the inserted smart card" },
    { &MACC_CommonLocalization::_TEXT_ENTERED_CAN_WRONG, "The entered CAN is wrong, please try again" },
    { &MACC_CommonLocalization::_TEXT_REGISTERING_PEL_TOKEN_DRIVER, "Registering the pellion token driver..." },
    { &MACC_CommonLocalization::_TEXT_PEL_TOKEN_DRIVER_REGISTERED, "The pellion token driver was registered successfully" },
    { &MACC_CommonLocalization::_FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns_ADDITIONAL_INFO_s, "Authentication of %s has failed (Tries remaining: %@; Additional info: \"%s\")" },
    { &MACC_CommonLocalization::_FORMAT_AUTHENTICATION_OF_s_FAILED_TRIES_REMAINING_ns, "Authentication of %s has failed (Tries remaining: %@)" },
    { &MACC_CommonLocalization::_FORMAT_PIN_WITH_AUTH_ID_s_NOT_EXIST, "PIN with auth id %s does not exist" },
    { &MACC_CommonLocalization::_FORMAT_YOUR_ENTERED_s_INVALID_LENGTH_TRY_AGAIN, "Your entered %s has an invalid length, please try again" },
    { &MACC_CommonLocalization::_FORMAT_YOUR_s_CONFIRMATION_IS_WRONG_TRY_AGAIN, "Your %s confirmation is wrong, please try again" },
    { &MACC_CommonLocalization::_FORMAT_YOUR_ENTERED_s_INVALID_FORMAT_TRY_AGAIN, "Your entered %s has an invalid format, please try again" },
    { &MACC_CommonLocalization::_FORMAT_YOUR_s_NEEDS_TO_BE_INITIALIZED_TYPE_IN_TRANSPORT_PIN_AS_WELL_AS_NEW_s, "Your %s needs to be initialized. Please type in your Transport PIN as well as the new %s" },
    { &MACC_CommonLocalization::_FORMAT_s_INITIALIZATION, "%s Initialization" },
    { &MACC_CommonLocalization::_FORMAT_NEW_s, "New %s:" },
    { &MACC_CommonLocalization::_FORMAT_CONFIRM_s, "Confirm %s:" },
    { &MACC_CommonLocalization::_FORMAT_s_REQUIRED, "%s required" },
    { &MACC_CommonLocalization::_FORMAT_PLEASE_ENTER_YOUR_s, "Please enter your %s" },
    { &MACC_CommonLocalization::_FORMAT_YOU_ENTERED_INCORRECT_s_TRY_AGAIN, "You entered an incorrect %s, please try again" },
    { &MACC_CommonLocalization::_FORMAT_s_LOCKED, "%s locked" },
    { &MACC_CommonLocalization::_FORMAT_YOUR_s_IS_LOCKED, "Your %s is locked" },
    { &MACC_CommonLocalization::_FORMAT_YOU_NEED_TO_UNLOCK_s_BEFORE_USING_AGAIN, "You need to unlock your %s first before using it again" },
    { &MACC_CommonLocalization::_TEXT_ABOUT, "About" },
    { &MACC_CommonLocalization::_TEXT_QUIT, "Quit" },
    { &MACC_CommonLocalization::_TEXT_PLEASE_CONFIRM, "Please confirm" },
    { &MACC_CommonLocalization::_TEXT_DO_YOU_REALLY_WANT_TO_QUIT, "Do you really want to quit?" },
    { &MACC_CommonLocalization::_TEXT_CONSEQUENCES_OF_QUIT, "After quitting Corvane, your inserted smart cards may behave unexpectedly." },
};

std::shared_ptr<MACC_CommonLocalization> MACC_CommonLocalization::GetInstance()
{
    // These are function-local statics, so every caller on any thread gets the same instance. A
    // caller that arrives during the first construction waits for it to finish.
    static std::once_flag doOncePredicate;
    static std::shared_ptr<MACC_CommonLocalization> commonLocalization;
    std::call_once(doOncePredicate, [] {
        commonLocalization = std::shared_ptr<MACC_CommonLocalization>(new MACC_CommonLocalization());
    });
    return commonLocalization;
}

MACC_CommonLocalization::MACC_CommonLocalization()
{
    // The order matters: LocalizeStrings reads the members as its lookup keys, so they must
    // already hold the bundle's strings.
    SetDefaultStrings();
    LocalizeStrings();
}

void MACC_CommonLocalization::SetDefaultStrings()
{
    // The English text is the key into the main bundle's string table, and the result becomes the
    // member's default.
    const plat::Bundle& bundle = plat::Bundle::Main();
    for (const auto& property : kTextProperties)
        this->*property.variable = bundle.LocalizedString(property.englishText);
}

void MACC_CommonLocalization::LocalizeStrings()
{
    // One localizer serves all 35 lookups. Its locale comes from the user's preferred language and
    // country, as MACC_Localizer sets it up.
    auto localizer = MACC_Localizer::WithDomain(kCommonDomain);
    // The key given to gettext is the member's current value, not englishText. A catalog keyed by
    // English therefore matches a text only when the bundle left it in English. For example, if
    // the bundle turned "Quit" into another language's word, the catalog is searched for that word
    // instead.
    for (const auto& property : kTextProperties) {
        // A translation that is not valid UTF-8 comes back absent; every reader
        // expects a text, so the text keeps what the string table gave.
        if (auto translated = localizer->localizeStr(this->*property.variable))
            this->*property.variable = *std::move(translated);
    }
}
