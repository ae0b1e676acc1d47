/*
 * Tests the functions that check, copy and answer the dialog's fixed-size wire messages, using
 * buffers built byte by byte. A request is 1549 bytes: a 4-byte id, a 128-byte title, a 4-byte
 * icon type, 512-byte primary and secondary texts, a 1-byte field count, three 128-byte field
 * names and a 4-byte button mask, which gives the offsets below. A response is three 256-byte text
 * slots followed by the 4-byte clicked button, 772 bytes in all. Integers are written and read
 * least significant byte first.
 */
#include "DialogMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Buffers are laid out by hand with the offsets of the wire format, so a
// mistake in the structs cannot hide itself.
namespace {

constexpr size_t kRequestSize = 1549;
constexpr size_t kTitle = 4, kIcon = 132, kPrimary = 136, kSecondary = 648;
constexpr size_t kCount = 1160, kNames = 1161, kMask = 1545;
constexpr size_t kResponseSize = 772, kClicked = 768;

// Writes the value least significant byte first, matching how GetUInt32 reads it back.
void PutInt32(std::vector<uint8_t>& buffer, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        buffer[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Copies the bytes without a terminator; the zero-filled buffer supplies one unless the text fills
// its slot.
void PutText(std::vector<uint8_t>& buffer, size_t offset, const std::string& text)
{
    std::memcpy(buffer.data() + offset, text.data(), text.size());
}

// A valid request: id 0 from the zero fill, icon 1, one field and mask 3.
std::vector<uint8_t> Request()
{
    std::vector<uint8_t> buffer(kRequestSize, 0);
    PutText(buffer, kTitle, "PIN required");
    PutInt32(buffer, kIcon, 1);
    PutText(buffer, kPrimary, "Please enter your PIN");
    PutText(buffer, kSecondary, "line one\nline two");
    buffer[kCount] = 1;
    PutText(buffer, kNames, "PIN:");
    PutInt32(buffer, kMask, 3);
    return buffer;
}

uint32_t GetUInt32(const std::vector<uint8_t>& buffer, size_t offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(buffer[offset + i]) << (8 * i);
    return value;
}

} // namespace

TEST(DialogMessageCheck, RejectsEverythingButA1549ByteRequestWithId0)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        bool accepted;
    };
    std::vector<uint8_t> wrongId = Request();
    // 256 sets only the second byte, so a check of the first byte alone would accept this request.
    PutInt32(wrongId, 0, 256); // first byte 0, the id is not
    std::vector<uint8_t> tooShort = Request();
    tooShort.pop_back();
    std::vector<uint8_t> tooLong = Request();
    tooLong.push_back(0);
    std::vector<uint8_t> fourFields = Request();
    // A count of 4 is more than the three name slots hold and is rejected, while 3 is accepted.
    fourFields[kCount] = 4;
    std::vector<uint8_t> threeFields = Request();
    threeFields[kCount] = 3;

    const Case cases[] = {
        { "empty", {}, false },
        { "1 byte", { 0 }, false },
        { "2 bytes", { 0, 0 }, false },
        { "3 bytes", { 0, 0, 0 }, false },
        { "4 bytes with id 0", { 0, 0, 0, 0 }, false },
        { "1548 bytes", tooShort, false },
        { "1550 bytes", tooLong, false },
        { "id 256", wrongId, false },
        { "4 input fields", fourFields, false },
        { "3 input fields", threeFields, true },
        { "valid", Request(), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDialogRequest(c.message), c.accepted) << c.what;
}

TEST(DialogRequestCopy, CopiesEveryFieldOfARequest)
{
    DialogDesc desc = CopyDialogRequest(Request());
    EXPECT_STREQ(desc.title, "PIN required");
    EXPECT_EQ(desc.iconType, 1);
    EXPECT_STREQ(desc.primaryText, "Please enter your PIN");
    EXPECT_STREQ(desc.secondaryText, "line one\nline two");
    EXPECT_EQ(desc.inputFieldCount, 1);
    EXPECT_STREQ(desc.inputFieldNames[0], "PIN:");
    EXPECT_EQ(desc.buttonMask, 3u);
}

TEST(DialogRequestCopy, CutsTextsThatFillTheirFields)
{
    std::vector<uint8_t> message = Request();
    // Fills every slot to its last byte with no terminator, so the copy must stop one byte short.
    std::memset(message.data() + kTitle, 'T', 128);
    std::memset(message.data() + kPrimary, 'P', 512);
    std::memset(message.data() + kSecondary, 'S', 512);
    std::memset(message.data() + kNames, 'N', 128);
    DialogDesc desc = CopyDialogRequest(message);
    EXPECT_EQ(std::string(desc.title), std::string(127, 'T'));
    EXPECT_EQ(std::string(desc.primaryText), std::string(511, 'P'));
    EXPECT_EQ(std::string(desc.secondaryText), std::string(511, 'S'));
    EXPECT_EQ(std::string(desc.inputFieldNames[0]), std::string(127, 'N'));
}

TEST(DialogRequestCopy, IgnoresNameSlotsBehindTheCountAndBytesBehindTheTerminator)
{
    std::vector<uint8_t> message = Request();
    message[kCount] = 2;
    PutText(message, kNames + 128, "Confirm PIN:");
    // Slot 2 lies past the count of 2 and must not be copied.
    PutText(message, kNames + 256, "ignored");
    // This starts after the title's terminator at byte 12, so the copy stops before it and the
    // remaining 116 bytes stay zero.
    PutText(message, kTitle + 20, "garbage behind the zero");
    DialogDesc desc = CopyDialogRequest(message);
    EXPECT_STREQ(desc.inputFieldNames[1], "Confirm PIN:");
    const std::string zeros(kDialogInputFieldNameSize, '\0');
    EXPECT_EQ(std::string(desc.inputFieldNames[2], kDialogInputFieldNameSize), zeros);
    EXPECT_EQ(std::string(desc.title, kDialogTitleSize), "PIN required" + std::string(116, '\0'));
}

TEST(DialogRequestCopy, KeepsIconAndMaskValuesUnchecked)
{
    std::vector<uint8_t> message = Request();
    PutInt32(message, kIcon, 0xFFFFFFFF);
    PutInt32(message, kMask, 32);
    message[kCount] = 0;
    DialogDesc desc = CopyDialogRequest(message);
    // 0xFFFFFFFF read into the signed icon type gives -1, and neither the icon type nor the mask
    // is range checked.
    EXPECT_EQ(desc.iconType, -1);
    EXPECT_EQ(desc.buttonMask, 32u);
    EXPECT_EQ(desc.inputFieldNames[0][0], '\0');
}

TEST(DialogResponseBuilding, WritesTextsAndButtonAtTheirOffsets)
{
    // DialogButtonCancel is written as 2 in the last four bytes.
    std::vector<uint8_t> response = BuildDialogResponse(DialogButtonCancel, { "1234", "", "abc" });
    ASSERT_EQ(response.size(), kResponseSize);
    EXPECT_EQ(GetUInt32(response, kClicked), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&response[0])), "1234");
    EXPECT_EQ(response[256], 0); // an empty text leaves its slot zero
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&response[512])), "abc");
    for (size_t i = 4; i < 256; ++i)
        ASSERT_EQ(response[i], 0) << i;
}

TEST(DialogResponseBuilding, CutsLongTextsAt255BytesAndLeavesMissingSlotsZero)
{
    // A 300-byte text keeps 255 bytes plus the terminator in its 256-byte slot. Slots with no text
    // stay zero, and DialogButtonNone is written as 0.
    std::vector<uint8_t> response = BuildDialogResponse(DialogButtonNone, { std::string(300, 'x') });
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&response[0])), std::string(255, 'x'));
    EXPECT_EQ(response[255], 0);
    for (size_t i = 256; i < kClicked; ++i)
        ASSERT_EQ(response[i], 0) << i;
    EXPECT_EQ(GetUInt32(response, kClicked), 0u);
}

TEST(DialogResponseBuilding, NoInputFieldsGive768ZeroBytes)
{
    std::vector<uint8_t> response = BuildDialogResponse(DialogButtonOK, {});
    EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + kClicked),
              std::vector<uint8_t>(kClicked, 0));
    EXPECT_EQ(GetUInt32(response, kClicked), 1u);
}

TEST(DialogText, CopyEndsAtTheFirstZeroAndAlwaysTerminates)
{
    DialogDesc desc = MakeEmptyDialogDesc();
    // The embedded zero ends the copy, so only "ab" arrives.
    CopyDialogText(desc.title, std::string("ab\0cd", 5));
    EXPECT_STREQ(desc.title, "ab");
    CopyDialogText(desc.title, std::string(200, 'z'));
    // 200 bytes are cut to the 127 that fit before the terminator in the 128-byte title.
    EXPECT_EQ(std::string(desc.title), std::string(127, 'z'));
}
