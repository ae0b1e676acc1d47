#pragma once

// The agent's wire format: what a token driver sends to the port
// "T8NWQ3HZ5B.IPC.CRVN" and what it gets back. Both sides run on one x86-64
// machine, so integers are little-endian; texts are UTF-8 in fixed byte fields
// and end at the first zero byte.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

/// Button codes; also the bits of `buttonMask` and the values of `clickedButton`.
enum DialogButton : uint32_t {
    DialogButtonNone = 0, ///< the window was closed with its close box
    DialogButtonOK = 1,
    DialogButtonCancel = 2,
    DialogButtonYes = 4,
    DialogButtonNo = 8,
    DialogButtonMaybe = 16,
};

/// Values of `iconType`: 1 is the caution icon, every other value the logo.
enum DialogIconType : int32_t {
    DialogIconTypeLogo = 0,
    DialogIconTypeCaution = 1,
};

inline constexpr size_t kDialogTitleSize = 128;
inline constexpr size_t kDialogTextSize = 512;
inline constexpr size_t kDialogInputFieldNameSize = 128;
inline constexpr size_t kDialogMaxInputFields = 3;
inline constexpr size_t kDialogResponseInputSize = 256;

/// One dialog as the agent shows it. Always zero-filled before a field is
/// written, so every text ends inside its field.
struct DialogDesc {
    char title[kDialogTitleSize];
    int32_t iconType;
    char primaryText[kDialogTextSize];
    char secondaryText[kDialogTextSize];
    uint8_t inputFieldCount;
    char inputFieldNames[kDialogMaxInputFields][kDialogInputFieldNameSize];
    uint32_t buttonMask;
};

#pragma pack(push, 1)
/// A request as it crosses the port: a message id (always 0) and the
/// DialogDesc fields packed without gaps, 1549 bytes.
struct DialogRequest {
    int32_t messageId;
    char title[kDialogTitleSize];
    int32_t iconType;
    char primaryText[kDialogTextSize];
    char secondaryText[kDialogTextSize];
    uint8_t inputFieldCount;
    char inputFieldNames[kDialogMaxInputFields][kDialogInputFieldNameSize];
    uint32_t buttonMask;
};

/// The reply: the text of each input field (at most 255 bytes, zero-filled)
/// and the code of the button that closed the dialog, 772 bytes.
struct DialogResponse {
    char input[kDialogMaxInputFields][kDialogResponseInputSize];
    uint32_t clickedButton;
};
#pragma pack(pop)

static_assert(sizeof(DialogRequest) == 1549);
static_assert(offsetof(DialogRequest, messageId) == 0);
static_assert(offsetof(DialogRequest, title) == 4);
static_assert(offsetof(DialogRequest, iconType) == 132);
static_assert(offsetof(DialogRequest, primaryText) == 136);
static_assert(offsetof(DialogRequest, secondaryText) == 648);
static_assert(offsetof(DialogRequest, inputFieldCount) == 1160);
static_assert(offsetof(DialogRequest, inputFieldNames) == 1161);
static_assert(offsetof(DialogRequest, buttonMask) == 1545);
static_assert(sizeof(DialogResponse) == 772);
static_assert(offsetof(DialogResponse, clickedButton) == 768);

using MessageData = std::vector<uint8_t>;

/// The message check: at least 4 bytes, messageId 0, exactly 1549 bytes, in
/// that order; and at most three input fields, the most the format holds.
/// A message that fails gets no reply data.
bool IsDialogRequest(std::span<const uint8_t> message);

/// Copies a checked request into a zero-filled DialogDesc: each text up to its
/// first zero byte, the title and names at most 127 bytes, the texts 511.
DialogDesc CopyDialogRequest(std::span<const uint8_t> request);

/// The 772-byte reply of a finished dialog: zero-filled, each input text cut
/// at 255 bytes, the button code at offset 768.
MessageData BuildDialogResponse(uint32_t clickedButton, const std::vector<std::string>& input);

/// Writes `text` into a zero-filled field: up to its first zero byte and at
/// most field.size() - 1 bytes, so the field always ends with a zero byte.
void CopyDialogText(std::span<char> field, std::string_view text);

/// A zero-filled DialogDesc.
DialogDesc MakeEmptyDialogDesc();
