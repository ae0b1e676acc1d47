/*
 * Converts between raw port messages and the dialog structures declared in the header. A message
 * is first checked with IsDialogRequest, then CopyDialogRequest copies it into a zero-filled
 * DialogDesc, sending every text through CopyDialogText so each ends with a zero byte inside its
 * field. BuildDialogResponse goes the other way and lays the button code and field texts into the
 * fixed 772-byte reply.
 */
#include "DialogMessages.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads through memcpy rather than a cast, so the offset need not be aligned; the caller must make
// sure offset plus 4 bytes lie inside the message.
int32_t ReadInt32(std::span<const uint8_t> message, size_t offset)
{
    int32_t value;
    std::memcpy(&value, message.data() + offset, sizeof value);
    return value;
}

// Text of a fixed field up to its first zero byte, never past the field.
std::string_view FieldText(const char* field, size_t fieldSize)
{
    return std::string_view(field, strnlen(field, fieldSize));
}

} // namespace

bool IsDialogRequest(std::span<const uint8_t> message)
{
    if (message.size() < sizeof(int32_t))
        return false;
    // The size test above guarantees the 4 bytes this read needs, so a message of another kind is
    // turned away by its id before its length is judged.
    if (ReadInt32(message, offsetof(DialogRequest, messageId)) != 0)
        return false;
    // Exactly 1549 bytes: this also keeps the count byte read below, at offset 1160, inside the
    // message.
    if (message.size() != sizeof(DialogRequest))
        return false;
    // Names beyond the third slot do not exist in the format.
    return message[offsetof(DialogRequest, inputFieldCount)] <= kDialogMaxInputFields;
}

DialogDesc MakeEmptyDialogDesc()
{
    DialogDesc desc;
    // memset clears every byte, padding included, so each text array starts all zero.
    std::memset(&desc, 0, sizeof desc);
    return desc;
}

void CopyDialogText(std::span<char> field, std::string_view text)
{
    // The whole field is cleared first, so bytes after the copied text are zero even when the
    // field held older text.
    std::fill(field.begin(), field.end(), '\0');
    // Without this, size() - 1 below would wrap round on an empty field.
    if (field.empty())
        return;
    // Anything after an embedded zero byte would never be read back, so it is dropped; with no
    // zero byte, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    // Keeps the last byte zero: a 200-byte text in a 128-byte title copies 127 bytes.
    size_t length = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), length);
}

DialogDesc CopyDialogRequest(std::span<const uint8_t> message)
{
    DialogRequest request;
    // The header's precondition is a checked request, which is exactly sizeof request bytes, so
    // the whole struct is filled.
    std::memcpy(&request, message.data(), std::min(message.size(), sizeof request));

    DialogDesc desc = MakeEmptyDialogDesc();
    desc.buttonMask = request.buttonMask;
    desc.iconType = request.iconType;
    desc.inputFieldCount = request.inputFieldCount;
    // Clamped again to 3, so even an unchecked count never indexes past inputFieldNames.
    size_t fieldCount = std::min<size_t>(request.inputFieldCount, kDialogMaxInputFields);
    for (size_t i = 0; i < fieldCount; ++i) {
        // FieldText stops at the first zero or the field's end, so an unterminated 128-byte name
        // yields 128 bytes, which CopyDialogText cuts to 127.
        CopyDialogText(desc.inputFieldNames[i],
                       FieldText(request.inputFieldNames[i], kDialogInputFieldNameSize));
    }
    CopyDialogText(desc.primaryText, FieldText(request.primaryText, kDialogTextSize));
    CopyDialogText(desc.secondaryText, FieldText(request.secondaryText, kDialogTextSize));
    CopyDialogText(desc.title, FieldText(request.title, kDialogTitleSize));
    return desc;
}

MessageData BuildDialogResponse(uint32_t clickedButton, const std::vector<std::string>& input)
{
    DialogResponse response;
    // Zeroed first, so unused slots and the bytes after each text go out as zero.
    std::memset(&response, 0, sizeof response);
    response.clickedButton = clickedButton;
    size_t fieldCount = std::min(input.size(), kDialogMaxInputFields);
    for (size_t i = 0; i < fieldCount; ++i) {
        // At most 255 bytes, leaving the slot's last byte zero: a 300-byte text sends its first
        // 255.
        size_t length = std::min(input[i].size(), kDialogResponseInputSize - 1);
        std::memcpy(response.input[i], input[i].data(), length);
    }
    // The packed struct goes out as its raw 772 bytes, little-endian as the header asserts.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&response);
    return MessageData(bytes, bytes + sizeof response);
}
