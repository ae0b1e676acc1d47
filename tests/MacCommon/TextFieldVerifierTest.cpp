/*
 * Checks a verifier that, set as a secure field's delegate, checks the field's whole text after
 * each user edit. It holds the text to three rules: digits only unless letters are allowed, no
 * match with a listed other field, and a length limit. When a rule is broken, a critical "Invalid
 * Input" alert shows the first broken rule's message and the field is emptied. The optional
 * callback runs once per edit, after any alert. Each test gets a fresh window of three fields,
 * closed in TearDown; TranslatedMessages swaps the three message formats for a scope.
 */
#include "Alert.h"
#include "AlertAnswering.h"
#include "FileSystemRoot.h"
#include "MACC_CommonLocalization.h"
#include "MACC_TextFieldVerifier.h"
#include "ScratchFolder.h"
#include "UITestApplication.h"
#include "UITestDriver.h"
#include "UITestWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using plat::UITestDriver;

/// A window with the watched field and two others to differ from.
class FieldsController : public plat::ViewController {
public:
    void loadView() override
    {
        // The view holds all three fields; watched is the one checked, and first and second are
        // the other fields it may not match.
        SetView(plat::View::WithFrame({{0, 0}, {400, 120}}));
        for (auto* field : {&watched, &first, &second}) {
            *field = plat::SecureTextField::Create();
            GetView()->AddSubview(*field);
        }
    }
    std::shared_ptr<plat::SecureTextField> watched;
    std::shared_ptr<plat::SecureTextField> first;
    std::shared_ptr<plat::SecureTextField> second;
};

struct Case {
    const char* name;
    bool allowAlphaNumeric;
    // Per the cases, 0 or a negative value means no limit.
    int32_t inputLenLimit;
    std::string firstOther;
    std::string secondOther;
    std::string before; ///< the field's text before the user's keystroke
    std::string typed;  ///< one character
    std::optional<std::string> message; ///< the alert's text, if one is shown
};

const std::string kDigits = "Input for: \"PIN\" can only consist of digits (0-9).";
const std::string kMatch = "Input for: \"PIN\" is not allowed to match the input of: \"Old PIN\".";

std::string Exceeds(int limit)
{
    return "Input for: \"PIN\" is not allowed to exceed " + std::to_string(limit) + " characters.";
}

/// Stands in for a catalog: gives the three messages of the rules the texts
/// given, and the English ones back at the end of the scope.
class TranslatedMessages {
public:
    // The current, English formats are read before they are replaced, so the destructor can put
    // them back.
    TranslatedMessages(const std::string& match, const std::string& digits, const std::string& exceeds)
        : texts(MACC_CommonLocalization::GetInstance()),
          english{texts->FORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns(), texts->FORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS(),
                  texts->FORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS()}
    {
        Set(match, digits, exceeds);
    }
    // Restoring in the destructor brings the English texts back even when an ASSERT leaves the
    // test early.
    ~TranslatedMessages() { Set(english[0], english[1], english[2]); }

private:
    void Set(const std::string& match, const std::string& digits, const std::string& exceeds)
    {
        texts->setFORMAT_INPUT_ns_NOT_ALLOWED_TO_MATCH_ns(match);
        texts->setFORMAT_INPUT_ns_CAN_ONLY_CONTAIN_DIGITS(digits);
        texts->setFORMAT_INPUT_ns_NOT_ALLOWED_TO_EXCEED_i_CHARS(exceeds);
    }

    std::shared_ptr<MACC_CommonLocalization> texts;
    const std::string english[3];
};

class TextFieldVerifierTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Closing the window and processing events leaves nothing on screen for the next test.
        window->PerformClose();
        UITestDriver::ProcessEvents();
    }

    /// Puts `before` in place, then types `typed`: one user edit, which
    /// checks the whole text.
    void TypeAfter(const std::string& before, const std::string& typed)
    {
        // Setting the text in code runs no check; only the typed character does, and it checks
        // before+typed as a whole.
        controller->watched->SetStringValue(before);
        UITestDriver::TypeText(*controller->watched, typed);
    }

    /// Breaks one rule in an empty watched field, `other` being the first
    /// field's text: the message of the alert that comes up, if one does.
    std::optional<std::string> MessageOfBrokenRule(const std::string& other, bool allowAlphaNumeric,
                                                   const std::string& typed)
    {
        controller->watched->SetStringValue("");
        controller->first->SetStringValue(other);
        // A limit of 4 and only the first field as the other field; "12345" breaks the limit, and
        // typing the first field's text breaks the match rule.
        auto verifier = MACC_TextFieldVerifier::WithTextField(controller->watched, "PIN", {controller->first}, "Old PIN",
                                                              allowAlphaNumeric, 4, controller);
        controller->watched->SetDelegate(verifier);
        std::optional<std::string> shownMessage;
        // If no alert comes up, the result stays nullopt.
        AnswerNextAlert([&](plat::Alert& alert) { shownMessage = alert.InformativeText(); });
        UITestDriver::TypeText(*controller->watched, typed);
        return shownMessage;
    }

    std::shared_ptr<FieldsController> controller = std::make_shared<FieldsController>();
    std::shared_ptr<plat::Window> window = ShowTestWindow(controller);
};

TEST_F(TextFieldVerifierTest, TheFirstBrokenRuleIsReportedAndTheFieldEmptied)
{
    // "ab1" with letters not allowed breaks both the match and digits rules, yet only kMatch is
    // shown, so the match rule is checked first. With a limit of 4, "12" plus the character
    // outside the BMP is 4 and passes, while "123" plus it is 5 and fails. Limits of 0 and -1 let
    // 12 characters through.
    const Case cases[] = {
        {"digits pass", false, -1, "", "", "012345678", "9", std::nullopt},
        {"a letter", false, -1, "", "", "12", "a", kDigits},
        {"a space", false, -1, "", "", "12", " ", kDigits},
        {"an Arabic-Indic digit", false, -1, "", "", "12", "\xD9\xA3", kDigits},
        {"a full-width digit", false, -1, "", "", "12", "\xEF\xBC\x93", kDigits},
        {"letters allowed", true, -1, "", "", "PIN a", "1", std::nullopt},
        {"equal to a field, only that rule is told", false, -1, "ab1", "", "ab", "1", kMatch},
        {"equal to the second field", true, -1, "x", "1234", "123", "4", kMatch},
        {"case counts", true, -1, "abc", "", "AB", "C", std::nullopt},
        {"no normalisation", true, -1, "\xC3\xA9", "", "e", "\xCC\x81", std::nullopt},
        {"at the limit", false, 4, "", "", "123", "4", std::nullopt},
        {"beyond the limit", false, 4, "", "", "1234", "5", Exceeds(4)},
        {"limit 0 is none", false, 0, "", "", "12345678901", "2", std::nullopt},
        {"limit -1 is none", false, -1, "", "", "12345678901", "2", std::nullopt},
        {"outside the BMP counts two, at the limit", true, 4, "", "", "12", "\xF0\x9F\x94\x91", std::nullopt},
        {"outside the BMP counts two, beyond", true, 4, "", "", "123", "\xF0\x9F\x94\x91", Exceeds(4)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        controller->first->SetStringValue(testCase.firstOther);
        controller->second->SetStringValue(testCase.secondOther);
        int callbacks = 0;
        int callbacksDuringAlert = -1;
        auto verifier = MACC_TextFieldVerifier::WithTextField(
            controller->watched, "PIN", {controller->first, controller->second}, "Old PIN",
            testCase.allowAlphaNumeric, testCase.inputLenLimit, controller, [&] { ++callbacks; });
        controller->watched->SetDelegate(verifier);

        std::optional<std::string> shownMessage;
        if (testCase.message) {
            AnswerNextAlert([&](plat::Alert& alert) {
                EXPECT_EQ(alert.MessageText(), "Invalid Input");
                EXPECT_EQ(alert.Style(), plat::AlertStyle::Critical);
                shownMessage = alert.InformativeText();
                // Records the callback count while the alert is up; 0 shows the callback runs
                // after the alert.
                callbacksDuringAlert = callbacks;
            });
        }
        TypeAfter(testCase.before, testCase.typed);

        EXPECT_EQ(shownMessage, testCase.message);
        // A broken rule leaves the field empty; otherwise it holds before+typed.
        EXPECT_EQ(controller->watched->StringValue(), testCase.message ? "" : testCase.before + testCase.typed);
        EXPECT_EQ(callbacks, 1);
        if (testCase.message) {
            EXPECT_EQ(callbacksDuringAlert, 0) << "the callback follows the alert";
        }
    }
}

TEST_F(TextFieldVerifierTest, ABrokenRuleIsReportedEvenWhenItsTranslatedMessageIsEmpty)
{
    // All three formats are set empty; an alert still comes up, with an empty text, and the field
    // is still emptied.
    const TranslatedMessages empty("", "", "");

    const struct {
        const char* name;
        std::string other;
        bool allowAlphaNumeric;
        std::string typed;
    } cases[] = {
        {"equal to a field", "7", true, "7"},
        {"not a digit", "", false, "a"},
        {"beyond the limit", "", true, "12345"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(MessageOfBrokenRule(testCase.other, testCase.allowAlphaNumeric, testCase.typed), "");
        EXPECT_EQ(controller->watched->StringValue(), "");
    }
}

TEST_F(TextFieldVerifierTest, ATranslatedMessageWithAHugeFieldWidthIsShownAsItStands)
{
    // Each would make a text of 200 million characters for the alert.
    const std::string match = "Eingabe \"%@\" gleicht \"%199999999s\".";
    const std::string digits = "%199999999s";
    const std::string exceeds = "Eingabe \"%@\": mehr als %.199999999i Zeichen.";
    const TranslatedMessages huge(match, digits, exceeds);

    const struct {
        const char* name;
        std::string other;
        bool allowAlphaNumeric;
        std::string typed;
        std::string message;
    } cases[] = {
        {"not a digit", "", false, "a", digits},
        {"equal to a field", "7", true, "7", match},
        {"beyond the limit", "", true, "12345", exceeds},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::optional<std::string> shown =
            MessageOfBrokenRule(testCase.other, testCase.allowAlphaNumeric, testCase.typed);
        ASSERT_TRUE(shown.has_value());
        // Compared by length first: a failure must not print a huge text.
        EXPECT_EQ(shown->size(), testCase.message.size());
        // Every message is under 100 characters, so this compares it whole while keeping failure
        // output short.
        EXPECT_EQ(shown->substr(0, 100), testCase.message);
        EXPECT_EQ(controller->watched->StringValue(), "");
    }
}

TEST_F(TextFieldVerifierTest, AnEmptiedFieldIsNotCheckedButTheCallbackRuns)
{
    int callbacks = 0;
    auto verifier = MACC_TextFieldVerifier::WithTextField(controller->watched, "PIN", {controller->first}, "Old PIN",
                                                          false, 4, controller, [&] { ++callbacks; });
    controller->watched->SetDelegate(verifier);
    UITestDriver::TypeText(*controller->watched, "1");
    // Backspace empties the field: no alert and no check, yet the callback runs for both edits,
    // giving 2.
    UITestDriver::PressBackspace(*controller->watched);
    EXPECT_EQ(controller->watched->StringValue(), "");
    EXPECT_EQ(callbacks, 2);
    EXPECT_TRUE(UITestDriver::ShownAlerts().empty());
}

TEST_F(TextFieldVerifierTest, UpdatesApplyToLaterChecks)
{
    auto verifier = MACC_TextFieldVerifier::WithTextField(controller->watched, "PIN", {}, "", true, 2, controller);
    controller->watched->SetDelegate(verifier);
    // Both updates must reach later checks: with the limit still 2, "123" would already fail and
    // name 2 and "PIN".
    verifier->UpdateInputLenLimit(3);
    verifier->UpdateTextFieldDesc("CAN");
    std::string message;
    AnswerNextAlert([&](plat::Alert& alert) { message = alert.InformativeText(); });
    UITestDriver::TypeText(*controller->watched, "1234");
    EXPECT_EQ(message, "Input for: \"CAN\" is not allowed to exceed 3 characters.");
}

TEST_F(TextFieldVerifierTest, WithoutItsParentTheFieldIsStillEmptied)
{
    auto orphanParent = std::make_shared<PlainViewController>(plat::Size{10, 10});
    auto verifier =
        MACC_TextFieldVerifier::WithTextField(controller->watched, "PIN", {}, "", false, -1, orphanParent);
    // The parent controller is gone before typing; the field is still emptied, but no alert is
    // shown.
    orphanParent.reset();
    controller->watched->SetDelegate(verifier);
    UITestDriver::TypeText(*controller->watched, "x");
    EXPECT_EQ(controller->watched->StringValue(), "");
    EXPECT_TRUE(UITestDriver::ShownAlerts().empty());
}

} // namespace

int main(int argc, char** argv)
{
    // No catalogs under the root: the common texts stay English.
    ScratchFolder root;
    // The root must be set before the application runs, so no catalog is found and the common
    // texts stay English.
    plat::FileSystemRoot::SetForTesting(root.Path());
    return RunTestsWithApplication(argc, argv);
}
