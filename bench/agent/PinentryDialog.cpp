/*
 * Drives pinentry over its line protocol on stdin and stdout. The constructor spawns the program
 * and writes SETTITLE, the texts and GETPIN in one write. The answers then arrive in order on one
 * stream, so ReadAcknowledgements must consume the greeting and the OK lines before WaitForReply
 * reads the answer to GETPIN.
 */
#include "PinentryDialog.h"

#include "Clock.h"

#include <stdexcept>

namespace {

// Each is acknowledged with "OK", after the greeting.
const char* const kTexts[] = { "SETDESC Please enter the PIN of your smart card", "SETPROMPT PIN" };

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

PinentryDialog::PinentryDialog(const std::string& program, const std::string& title,
                               const std::vector<std::string>& environment, const std::string& logPath)
    : startedAt_(Now())
    , process_({ program }, { .pipeStdin = true, .pipeStdout = true, .environment = environment, .logPath = logPath })
{
    // The title must hold no line feed, since each command ends at one.
    std::string commands = "SETTITLE " + title + "\n";
    for (const char* text : kTexts)
        commands += std::string(text) + "\n";
    if (!process_.Write(commands + "GETPIN\n"))
        throw std::runtime_error("pinentry-qt ended before it read its commands");
}

bool PinentryDialog::ReadAcknowledgements(double timeoutSeconds)
{
    double deadline = Now() + timeoutSeconds;
    // The greeting, SETTITLE and the texts.
    for (size_t i = 0; i < 2 + std::size(kTexts); ++i) {
        auto line = process_.ReadLine(deadline - Now());
        if (!line || !StartsWith(*line, "OK"))
            return false;
    }
    return true;
}

std::optional<DialogReply> PinentryDialog::WaitForReply(double timeoutSeconds)
{
    double deadline = Now() + timeoutSeconds;
    std::string pin;
    // "D " lines keep the text after the prefix, the last one winning, and "OK" ends the reply.
    // For example, "D 1234" then "OK" gives "1234", and "OK" alone gives an empty PIN. Any other
    // line, such as an ERR after Cancel, gives nothing.
    while (auto line = process_.ReadLine(deadline - Now())) {
        if (*line == "OK")
            return DialogReply { Now(), pin };
        if (!StartsWith(*line, "D "))
            return std::nullopt;
        pin = line->substr(2);
    }
    // End of output or the deadline passed.
    return std::nullopt;
}
