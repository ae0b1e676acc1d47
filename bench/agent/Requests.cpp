/*
 * Builds the byte messages sent to the agent: a well-formed PIN DialogRequest copied byte for
 * byte, and variants of it each broken in one way for the flood.
 */
#include "Requests.h"

#include <cstring>

namespace {

MessageData Bytes(const DialogRequest& request)
{
    // The struct's raw bytes, padding included.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    return MessageData(bytes, bytes + sizeof request);
}

DialogRequest EmptyRequest()
{
    DialogRequest request;
    // Zeroing the whole struct first makes padding and unused text bytes zero, so the same title
    // always yields the same bytes.
    std::memset(&request, 0, sizeof request);
    return request;
}

} // namespace

MessageData MakePinRequest(const std::string& title)
{
    DialogRequest request = EmptyRequest();
    CopyDialogText(request.title, title);
    request.iconType = DialogIconTypeCaution;
    CopyDialogText(request.primaryText, "Please enter the PIN of your smart card");
    CopyDialogText(request.secondaryText, "The card is blocked after three wrong PINs.");
    request.inputFieldCount = 1;
    CopyDialogText(request.inputFieldNames[0], "PIN");
    request.buttonMask = DialogButtonOK | DialogButtonCancel;
    return Bytes(request);
}

std::vector<MessageData> MakeMalformedRequests()
{
    // Each variant is a copy of this one message, so it differs from a valid request in one
    // respect only.
    MessageData wellFormed = MakePinRequest("Malformed");
    std::vector<MessageData> messages;
    messages.push_back(MessageData { 0, 0, 0 });               // shorter than 4 bytes
    messages.push_back(MessageData { 0, 0, 0, 0 });            // message id 0 but only 4 bytes
    MessageData wrongId = wellFormed;
    wrongId[1] = 1;                                            // message id 256
    messages.push_back(wrongId);
    MessageData tooLong = wellFormed;
    tooLong.push_back(0);                                      // 1550 bytes
    messages.push_back(tooLong);
    MessageData tooManyFields = wellFormed;
    tooManyFields[offsetof(DialogRequest, inputFieldCount)] = 4; // outside the format
    messages.push_back(tooManyFields);
    return messages;
}
