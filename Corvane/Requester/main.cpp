// corvane-request: sends one DialogRequest, built from the command line, to
// the running agent's port and prints its reply. It speaks to the agent
// exactly as a token driver does.

#include "CRVN_IPCServer.h"
#include "DialogMessages.h"
#include "RemoteMessagePort.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Exit statuses as the usage text lists them; --help also ends with status 0.
constexpr int kExitReplied = 0;
constexpr int kExitNoAnswer = 1;
constexpr int kExitUsage = 2;
// Seconds the request waits for a reply when --timeout is not given.
constexpr double kDefaultTimeoutSeconds = 300;
// One day, 86400 seconds; larger --timeout values are refused.
constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;

constexpr const char* kUsage =
    "usage: corvane-request [options]\n"
    "Asks the running Corvane agent for one dialog and prints the reply.\n"
    "\n"
    "  --title TEXT        window title (at most 127 bytes)\n"
    "  --icon ICON         logo (default), caution, or a number\n"
    "  --primary TEXT      the main message, in bold (at most 511 bytes)\n"
    "  --secondary TEXT    further explanation (at most 511 bytes)\n"
    "  --field NAME        one PIN field with this label (at most 127 bytes);\n"
    "                      up to 3 times\n"
    "  --buttons BUTTONS   ok, cancel, yes, no, maybe joined by commas, or a\n"
    "                      button mask as a number (default ok,cancel)\n"
    "  --timeout SECONDS   how long to wait for the user (default 300, at most 86400)\n"
    "  --help              this text\n"
    "\n"
    "The reply is printed as \"button: CODE (NAME)\" and one line\n"
    "\"text N: TEXT\" per field, or as \"no reply data\" when the agent gave none\n"
    "(Quit was confirmed while this dialog was open). When the agent goes away\n"
    "before it replies (it quits, or is shut down), that is said on standard error.\n"
    "Exit status: 0 for an answer (also \"no reply data\"), 1 when no agent\n"
    "answered (none running, the runtime folder refused, no reply within the\n"
    "time-out, the agent went away), 2 for a usage error.\n";

// Everything the command line can set, with the defaults used when an option is absent: logo icon,
// OK and Cancel (mask 3), 300 seconds.
struct Options {
    std::string title;
    int32_t iconType = DialogIconTypeLogo;
    std::string primaryText;
    std::string secondaryText;
    std::vector<std::string> fieldNames;
    uint32_t buttonMask = DialogButtonOK | DialogButtonCancel;
    double timeoutSeconds = kDefaultTimeoutSeconds;
};

struct ButtonName {
    DialogButton code;
    const char* name;
};

// Names accepted by --buttons, each mapped to its own bit.
constexpr ButtonName kButtonNames[] = {
    {DialogButtonOK, "ok"},   {DialogButtonCancel, "cancel"}, {DialogButtonYes, "yes"},
    {DialogButtonNo, "no"},   {DialogButtonMaybe, "maybe"},
};

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    Number value{};
    // from_chars must consume the whole text: "12x" stops at x and is refused, as are an empty
    // text, a value out of range for Number, and "-1" for an unsigned type.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The words map to 0 and 1; any other int32 is passed on unchanged, and the agent shows the logo
// for every value but 1.
std::optional<int32_t> ParseIcon(std::string_view text)
{
    if (text == "logo")
        return DialogIconTypeLogo;
    if (text == "caution")
        return DialogIconTypeCaution;
    return ParseNumber<int32_t>(text);
}

std::optional<uint32_t> ParseButtons(std::string_view text)
{
    // A plain number is taken as the whole mask, any bits included: "12" gives Yes and No, 4 | 8.
    if (auto mask = ParseNumber<uint32_t>(text))
        return mask;
    uint32_t mask = 0;
    // Splits on commas: "ok,yes" gives 1 | 4 = 5. An empty text skips the loop and gives mask 0;
    // an empty name before or between commas refuses the text, while one trailing comma just ends
    // the loop.
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        bool known = false;
        for (const auto& button : kButtonNames) {
            if (name == button.name) {
                // Repeating a name sets the same bit again, so "ok,ok" is just 1.
                mask |= button.code;
                known = true;
            }
        }
        if (!known)
            return std::nullopt;
        // No comma left means this was the last name.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return mask;
}

// Single codes only: a reply code with several bits, such as 3, prints as unknown.
const char* ButtonTitle(uint32_t code)
{
    switch (code) {
    case DialogButtonNone: return "closed";
    case DialogButtonOK: return "OK";
    case DialogButtonCancel: return "Cancel";
    case DialogButtonYes: return "Yes";
    case DialogButtonNo: return "No";
    case DialogButtonMaybe: return "Maybe";
    default: return "unknown";
    }
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "corvane-request: %s\n(corvane-request --help lists the options)\n", message.c_str());
    return kExitUsage;
}

// Every option but --help takes the following argument as its value.
bool IsOptionWithValue(std::string_view option)
{
    for (const char* known : {"--title", "--icon", "--primary", "--secondary", "--field", "--buttons", "--timeout"}) {
        if (option == known)
            return true;
    }
    return false;
}

/// Reads the options; on a usage error gives the exit status instead.
std::optional<int> ParseOptions(int argc, char** argv, Options& options)
{
    // Options come in any order; a repeated --title, --primary, --secondary, --icon, --buttons or
    // --timeout keeps its last value, while --field accumulates.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // --help ends with status 0 unless an earlier option has already failed; nothing after it
        // is read.
        if (option == "--help") {
            std::fputs(kUsage, stdout);
            return kExitReplied;
        }
        if (!IsOptionWithValue(option))
            return UsageError("unknown option: " + std::string(option));
        // A last option with no value is a usage error rather than a read past argv.
        if (i + 1 >= argc)
            return UsageError(std::string(option) + " needs a value");
        // The value is taken as is even when it starts with --, so "--title --field" sets the
        // title to "--field".
        const std::string_view value = argv[++i];
        if (option == "--title") {
            options.title = value;
        } else if (option == "--primary") {
            options.primaryText = value;
        } else if (option == "--secondary") {
            options.secondaryText = value;
        } else if (option == "--field") {
            // A fourth --field is refused here, so the one-byte inputFieldCount never gets more
            // than 3.
            if (options.fieldNames.size() == kDialogMaxInputFields)
                return UsageError("at most 3 fields");
            options.fieldNames.emplace_back(value);
        } else if (option == "--icon") {
            auto icon = ParseIcon(value);
            if (!icon)
                return UsageError("--icon takes logo, caution or a number");
            options.iconType = *icon;
        } else if (option == "--buttons") {
            auto mask = ParseButtons(value);
            if (!mask)
                return UsageError("--buttons takes ok, cancel, yes, no, maybe joined by commas, or a number");
            options.buttonMask = *mask;
        } else {
            // Only --timeout is left; the checks refuse NaN, infinity, zero, negatives and
            // anything over a day.
            auto seconds = ParseNumber<double>(value);
            if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds > kMaxTimeoutSeconds)
                return UsageError("--timeout takes a number of seconds above 0 and at most a day (86400)");
            options.timeoutSeconds = *seconds;
        }
    }
    // nullopt means go on: every option was valid and no exit status is due.
    return std::nullopt;
}

/// A text that does not fit its field is refused rather than cut unseen.
std::optional<int> CheckLengths(const Options& options)
{
    // Holds references into options, valid while options lives.
    struct Text {
        const char* what;
        const std::string& text;
        size_t fieldSize;
    };
    std::vector<Text> texts = {
        {"--title", options.title, kDialogTitleSize},
        {"--primary", options.primaryText, kDialogTextSize},
        {"--secondary", options.secondaryText, kDialogTextSize},
    };
    for (const auto& name : options.fieldNames)
        texts.push_back({"--field", name, kDialogInputFieldNameSize});
    for (const auto& text : texts) {
        // A text needs room for its ending zero byte: in a 128-byte field 127 bytes pass and 128
        // are refused.
        if (text.text.size() >= text.fieldSize)
            return UsageError(std::string(text.what) + " is longer than " + std::to_string(text.fieldSize - 1) +
                              " bytes");
    }
    return std::nullopt;
}

MessageData BuildRequest(const Options& options)
{
    // Value-initialised, so messageId and unused field-name slots go out as zeros.
    DialogRequest request{};
    request.messageId = 0;
    // Lengths were checked beforehand and argv strings hold no embedded zero byte, so
    // CopyDialogText cuts nothing here.
    CopyDialogText(request.title, options.title);
    request.iconType = options.iconType;
    CopyDialogText(request.primaryText, options.primaryText);
    CopyDialogText(request.secondaryText, options.secondaryText);
    // At most 3 after ParseOptions, so the cast loses nothing.
    request.inputFieldCount = static_cast<uint8_t>(options.fieldNames.size());
    for (size_t i = 0; i < options.fieldNames.size(); ++i)
        CopyDialogText(request.inputFieldNames[i], options.fieldNames[i]);
    request.buttonMask = options.buttonMask;
    // The packed 1549-byte struct is sent as its raw bytes, the layout IsDialogRequest checks on
    // the agent's side.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    return MessageData(bytes, bytes + sizeof request);
}

int PrintResponse(std::span<const uint8_t> data, size_t fieldCount)
{
    // Anything but exactly 772 bytes is reported and counted as no answer rather than read as a
    // reply.
    if (data.size() != sizeof(DialogResponse)) {
        std::fprintf(stderr, "corvane-request: the reply has %zu bytes instead of %zu\n", data.size(),
                     sizeof(DialogResponse));
        return kExitNoAnswer;
    }
    DialogResponse response;
    std::memcpy(&response, data.data(), sizeof response);
    std::printf("button: %u (%s)\n", response.clickedButton, ButtonTitle(response.clickedButton));
    // Only the slots for fields this request asked for are printed, though the reply always
    // carries three.
    for (size_t i = 0; i < fieldCount; ++i) {
        const char* slot = response.input[i];
        // strnlen bounds each slot at 256 bytes, so a slot without a zero byte still prints only
        // its own bytes; %.*s takes that length.
        std::printf("text %zu: %.*s\n", i + 1, static_cast<int>(strnlen(slot, kDialogResponseInputSize)), slot);
    }
    return kExitReplied;
}

// Maps each send status to its output and exit status: both reply kinds count as an answer, every
// failure to reach or hear from the agent gives 1.
int Report(const plat::RemoteMessagePort& port, const plat::RemoteMessagePort::Result& result, size_t fieldCount)
{
    using Status = plat::RemoteMessagePort::Status;
    switch (result.status) {
    case Status::ReplyData:
        return PrintResponse(result.data, fieldCount);
    // The agent sends no data when Quit was confirmed while the dialog was open; this still counts
    // as an answer.
    case Status::NoReplyData:
        std::puts("no reply data");
        return kExitReplied;
    case Status::NoSuchPort:
        std::fprintf(stderr, "corvane-request: no agent is running (%s)\n", port.ConnectFailure().c_str());
        return kExitNoAnswer;
    case Status::FolderRefused:
        // The agent may well run: say what keeps the two apart.
        std::fprintf(stderr,
                     "corvane-request: cannot reach the agent: %s.\n"
                     "A requester speaks only to an agent of its own user, in a runtime folder that\n"
                     "is a real directory of the user's own, closed to everyone else.\n",
                     port.ConnectFailure().c_str());
        return kExitNoAnswer;
    case Status::TimedOut:
        std::fputs("corvane-request: no reply within the time-out\n", stderr);
        return kExitNoAnswer;
    case Status::PortInvalidated:
        std::fputs("corvane-request: the agent went away before it replied\n", stderr);
        return kExitNoAnswer;
    }
    // Reached only for a status value outside the listed cases.
    return kExitNoAnswer;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (auto status = ParseOptions(argc, argv, options))
        return *status;
    if (auto status = CheckLengths(options))
        return *status;

    // The same port name the agent's server registers.
    auto port = plat::RemoteMessagePort::Create(CRVN_IPCServer::kPortName);
    const MessageData request = BuildRequest(options);
    // The message number 0 is not looked at by the agent, which judges each request by its data
    // alone.
    const auto result = port->SendRequest(0, request, options.timeoutSeconds);
    // The field count tells Report how many reply slots to print.
    const int status = Report(*port, result, options.fieldNames.size());
    std::fflush(stdout);
    return status;
}
