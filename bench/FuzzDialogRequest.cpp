// Everything a received message passes through before a window is made, and
// the reply built afterwards. Besides the sanitizers, each step's promises
// are checked: a broken one aborts, which libFuzzer reports as a crash.

#include "DialogMessages.h"
#include "UTF8.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A DialogDesc text must end inside its field and be the source text up to
// its first zero byte, cut at the field's last byte.
std::string CheckedText(const char* field, size_t fieldSize, const char* source, size_t sourceSize)
{
    size_t length = strnlen(field, fieldSize);
    Require(length < fieldSize);
    size_t expected = std::min(strnlen(source, sourceSize), fieldSize - 1);
    Require(length == expected && std::memcmp(field, source, length) == 0);
    Require(std::all_of(field + length, field + fieldSize, [](char c) { return c == 0; }));
    return std::string(field, length);
}

void CheckMessageCheck(std::span<const uint8_t> message, bool accepted)
{
    int32_t messageId = -1;
    if (message.size() >= sizeof messageId)
        std::memcpy(&messageId, message.data(), sizeof messageId);
    bool expected = message.size() == sizeof(DialogRequest) && messageId == 0
        && message[offsetof(DialogRequest, inputFieldCount)] <= kDialogMaxInputFields;
    Require(accepted == expected);
}

std::vector<std::string> CheckedCopy(std::span<const uint8_t> message, const DialogDesc& desc)
{
    DialogRequest request;
    std::memcpy(&request, message.data(), sizeof request);
    Require(desc.iconType == request.iconType && desc.buttonMask == request.buttonMask
            && desc.inputFieldCount == request.inputFieldCount);

    std::vector<std::string> texts;
    texts.push_back(CheckedText(desc.title, sizeof desc.title, request.title, sizeof request.title));
    texts.push_back(CheckedText(desc.primaryText, sizeof desc.primaryText, request.primaryText,
                                sizeof request.primaryText));
    texts.push_back(CheckedText(desc.secondaryText, sizeof desc.secondaryText,
                                request.secondaryText, sizeof request.secondaryText));
    static const char kNoName[kDialogInputFieldNameSize] = {};
    for (size_t i = 0; i < kDialogMaxInputFields; ++i) {
        const char* source = i < desc.inputFieldCount ? request.inputFieldNames[i] : kNoName;
        texts.push_back(CheckedText(desc.inputFieldNames[i], kDialogInputFieldNameSize, source,
                                    kDialogInputFieldNameSize));
    }
    return texts;
}

// Well-formed UTF-8 as Unicode defines it (table 3-7).
bool IsWellFormedUTF8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
        uint8_t lead = byte(i);
        size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
            : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        uint8_t low = 0x80, high = 0xBF;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        for (size_t k = 1; k < length; ++k) {
            uint8_t next = byte(i + k);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

// The dialog's conversion of a field's bytes into text it can show: always
// well-formed, unchanged when the bytes already were.
std::string CheckedConversion(const std::string& bytes)
{
    std::string text = plat::MakeValidUTF8(bytes);
    Require(IsWellFormedUTF8(text));
    Require(plat::MakeValidUTF8(text) == text);
    if (IsWellFormedUTF8(bytes))
        Require(text == bytes);
    Require(plat::UTF16Length(text) <= text.size());
    return text;
}

void CheckResponse(uint32_t clickedButton, const std::vector<std::string>& input)
{
    MessageData reply = BuildDialogResponse(clickedButton, input);
    Require(reply.size() == sizeof(DialogResponse));
    DialogResponse response;
    std::memcpy(&response, reply.data(), sizeof response);
    Require(response.clickedButton == clickedButton);
    for (size_t i = 0; i < kDialogMaxInputFields; ++i) {
        std::string text = i < input.size() ? input[i] : std::string();
        size_t expected = std::min(text.size(), kDialogResponseInputSize - 1);
        Require(std::memcmp(response.input[i], text.data(), expected) == 0);
        Require(std::all_of(response.input[i] + expected, response.input[i] + kDialogResponseInputSize,
                            [](char c) { return c == 0; }));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> message(data, size);
    bool accepted = IsDialogRequest(message);
    CheckMessageCheck(message, accepted);
    if (!accepted)
        return 0;

    DialogDesc desc = CopyDialogRequest(message);
    std::vector<std::string> texts;
    for (const std::string& bytes : CheckedCopy(message, desc))
        texts.push_back(CheckedConversion(bytes));

    // The entered texts stand in for what a user types: the dialog's own
    // texts, up to 511 bytes, so the reply's 255-byte cut is reached.
    std::vector<std::string> input(texts.begin(), texts.begin() + desc.inputFieldCount);
    CheckResponse(desc.buttonMask, input);
    return 0;
}
