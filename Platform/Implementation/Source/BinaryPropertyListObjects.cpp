/*
 * Reads the objects of a binary property list in place. Open checks the "bplist00" header and the
 * 32-byte trailer, which gives the sizes of offsets and references, the object count, the root
 * index and where the offset table starts. Describe turns an object index into an Object: its
 * kind, where its contents begin (past the marker and any length field) and its length, checked to
 * lie before the offset table. Reference and ReferenceAt turn the slots of an array or dictionary
 * into object indexes for further Describe calls. Value and Text read scalar contents.
 */
#include "BinaryPropertyListObjects.h"

#include "MakePropertyValue.h"
#include "UTF8.h"

#include <bit>
#include <string_view>

namespace plat {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr size_t kTrailerSize = 32;
// The largest UTF-8 form of one UTF-16 unit.
constexpr uint64_t kUtf8BytesPerUnit = 3;

// Big-endian; of a longer field only its last eight bytes count.
uint64_t ReadBigEndian(std::span<const uint8_t> bytes)
{
    uint64_t value = 0;
    // Example: the field 01 02 gives 0x0102; a 16-byte field yields only its last eight bytes.
    for (uint8_t byte : bytes.last(std::min<size_t>(bytes.size(), 8)))
        value = value << 8 | byte;
    return value;
}

// These kinds (data, ASCII and UTF-16 strings, array, 0xC, dictionary) use a low nibble of 0xF to
// say that the length follows as an integer object; see Length.
bool HasLengthField(uint8_t kind)
{
    return kind == 0x4 || kind == 0x5 || kind == 0x6 || kind == 0xA || kind == 0xC || kind == 0xD;
}

// As libplist converts it: a pair of surrogates makes one character, a lone
// trailing surrogate is dropped, and a leading one waits for the next
// trailing surrogate, other characters in between; a second leading
// surrogate drops both.
std::string Utf16ToUtf8(std::span<const uint8_t> units)
{
    std::string text;
    text.reserve(units.size() / 2 * kUtf8BytesPerUnit);
    bool leading = false;
    uint32_t pending = 0;
    // The loop bound ignores an odd final byte.
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        const uint32_t unit = static_cast<uint32_t>(units[i]) << 8 | units[i + 1];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // Example: D83D then DE00 gives pending 0x1F400, and the trailing unit's low ten bits,
            // 0x200, complete it as U+1F600.
            pending = 0x10000 + ((unit & 0x3FF) << 10);
            leading = !leading;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (leading)
                AppendUTF8(text, pending | (unit & 0x3FF));
            leading = false;
        } else {
            AppendUTF8(text, unit);
        }
    }
    return text;
}

} // namespace

std::optional<BinaryPropertyListObjects> BinaryPropertyListObjects::Open(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kBinaryMagic.size() + kTrailerSize
        || std::string_view(reinterpret_cast<const char*>(bytes.data()), kBinaryMagic.size()) != kBinaryMagic)
        return std::nullopt;
    BinaryPropertyListObjects objects(bytes);
    const std::span<const uint8_t> trailer = bytes.last(kTrailerSize);
    objects.offsetSize_ = trailer[6];
    objects.referenceSize_ = trailer[7];
    objects.count_ = ReadBigEndian(trailer.subspan(8, 8));
    objects.root_ = ReadBigEndian(trailer.subspan(16, 8));
    objects.offsetTable_ = ReadBigEndian(trailer.subspan(24, 8));
    const uint64_t trailerStart = bytes.size() - kTrailerSize;
    // The last test keeps every one of the count offsets between the table's start and the
    // trailer, so Offset reads in range for any index below the count. Dividing avoids overflowing
    // count times offsetSize.
    if (objects.offsetSize_ == 0 || objects.referenceSize_ == 0 || objects.root_ >= objects.count_
        || objects.offsetTable_ < kBinaryMagic.size() || objects.offsetTable_ >= trailerStart
        || objects.count_ > (trailerStart - objects.offsetTable_) / objects.offsetSize_)
        return std::nullopt;
    return objects;
}

// Objects may lie anywhere before the offset table, the header included.
std::optional<uint64_t> BinaryPropertyListObjects::Offset(uint64_t index) const
{
    const uint64_t offset = ReadBigEndian(bytes_.subspan(offsetTable_ + index * offsetSize_, offsetSize_));
    // An offset at or past the table would point into the table or the trailer.
    if (offset >= offsetTable_)
        return std::nullopt;
    return offset;
}

std::optional<BinaryPropertyListObjects::Object> BinaryPropertyListObjects::Describe(uint64_t index) const
{
    std::optional<uint64_t> position = Offset(index);
    if (!position)
        return std::nullopt;
    const uint8_t marker = bytes_[*position];
    // Length moves position past the marker and any length field, so the Object starts at its
    // contents and room counts only the bytes from there on.
    const std::optional<uint64_t> length = Length(*position, marker);
    if (!length)
        return std::nullopt;
    const uint64_t room = offsetTable_ - *position;
    const uint8_t detail = marker & 0x0F;
    const auto fits = [&](Kind kind, uint64_t size) -> std::optional<Object> {
        if (size > room)
            return std::nullopt;
        return Object {kind, *position, size};
    };
    switch (marker >> 4) {
    case 0x0:
        if (detail == 0x8 || detail == 0x9)
            return Object {detail == 0x9 ? Kind::True : Kind::False, *position, 0};
        return std::nullopt;
    case 0x1:
        // A detail of 0 to 4 gives 1, 2, 4, 8 or 16 bytes; Value uses only the last eight.
        return detail <= 4 ? fits(Kind::Integer, uint64_t(1) << detail) : std::nullopt;
    case 0x2:
        return detail == 2 || detail == 3 ? fits(Kind::Real, uint64_t(1) << detail) : std::nullopt;
    case 0x3:
        return detail == 3 ? fits(Kind::Date, 8) : std::nullopt;
    case 0x4:
        return fits(Kind::Data, *length);
    case 0x5:
        return fits(Kind::Ascii, *length);
    case 0x6:
        // libplist takes no empty UTF-16 string.
        if (*length == 0 || *length > room / 2)
            return std::nullopt;
        // The length counts UTF-16 units of two bytes each, hence the check against half the room.
        return Object {Kind::Utf16, *position, *length};
    case 0x8: {
        const std::optional<Object> uid = fits(Kind::Uid, detail + 1u);
        // A UID of more than 32 bits is refused.
        if (!uid || ReadBigEndian(Content(*uid, uid->length)) > UINT32_MAX)
            return std::nullopt;
        return uid;
    }
    case 0xA:
    case 0xC:
        // Checked against the count alone; each reference is checked as it is followed.
        return fits(Kind::Array, *length);
    case 0xD:
        return fits(Kind::Dictionary, *length);
    default:
        return std::nullopt;
    }
}

// The length in a marker, or in the integer that follows it; moves
// `position` past both.
std::optional<uint64_t> BinaryPropertyListObjects::Length(uint64_t& position, uint8_t marker) const
{
    ++position;
    if ((marker & 0x0F) != 0x0F || !HasLengthField(marker >> 4))
        return marker & 0x0F;
    if (bytes_[position] >> 4 != 0x1)
        return std::nullopt;
    // size is the byte count of the length integer: a low nibble of 0 gives one byte. Example:
    // 0x5F, 0x10, 0x14 gives an ASCII length of 20, with position moved three bytes on.
    const uint64_t size = uint64_t(1) << (bytes_[position] & 0x0F);
    ++position;
    if (position + size > offsetTable_)
        return std::nullopt;
    const uint64_t length = ReadBigEndian(bytes_.subspan(position, size));
    position += size;
    return length;
}

// A dictionary stores all key references and then all value references, so it has twice its pair
// count.
uint64_t BinaryPropertyListObjects::References(const Object& object)
{
    if (object.kind == Kind::Array)
        return object.length;
    return object.kind == Kind::Dictionary ? object.length * 2 : 0;
}

std::optional<uint64_t> BinaryPropertyListObjects::Reference(const Object& object, uint64_t i) const
{
    if (object.kind != Kind::Dictionary)
        return ReferenceAt(object.start, i);
    // Even i is key i/2 and odd i its value, length slots further on. Example: with three pairs, i
    // = 5 gives key slot 2 and value slot 5, and the value is returned. Both must be valid, even
    // though only one is returned.
    const std::optional<uint64_t> key = ReferenceAt(object.start, i / 2);
    const std::optional<uint64_t> value = ReferenceAt(object.start, i / 2 + object.length);
    if (!key || !value)
        return std::nullopt;
    return i % 2 == 0 ? key : value;
}

std::optional<uint64_t> BinaryPropertyListObjects::ReferenceAt(uint64_t start, uint64_t slot) const
{
    // Each reference must end before the offset table and name an index below the count.
    const uint64_t position = start + slot * referenceSize_;
    if (position + referenceSize_ > offsetTable_)
        return std::nullopt;
    const uint64_t reference = ReadBigEndian(bytes_.subspan(position, referenceSize_));
    if (reference >= count_)
        return std::nullopt;
    return reference;
}

// An upper bound on the UTF-8 size of the text: 10 UTF-16 units become at most 30 bytes.
uint64_t BinaryPropertyListObjects::TextBytes(const Object& object)
{
    switch (object.kind) {
    case Kind::Data:
    case Kind::Ascii:
        return object.length;
    case Kind::Utf16:
        return object.length * kUtf8BytesPerUnit;
    default:
        return 0;
    }
}

std::string BinaryPropertyListObjects::Text(const Object& object) const
{
    if (object.kind == Kind::Utf16)
        return Utf16ToUtf8(Content(object, object.length * 2));
    const std::span<const uint8_t> bytes = Content(object, object.length);
    std::string text(bytes.begin(), bytes.end());
    // A NUL ends the text early; with none, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
}

PropertyValue BinaryPropertyListObjects::Value(const Object& object) const
{
    switch (object.kind) {
    case Kind::False:
    case Kind::True:
        return MakePropertyValue(object.kind == Kind::True);
    case Kind::Integer:
        // Only the last eight bytes count, so an 8-byte value with its top bit set comes out
        // negative.
        return MakePropertyValue(static_cast<int64_t>(ReadBigEndian(Content(object, object.length))));
    case Kind::Real: {
        const uint64_t bits = ReadBigEndian(Content(object, object.length));
        if (object.length == 4)
            return MakePropertyValue(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits))));
        return MakePropertyValue(std::bit_cast<double>(bits));
    }
    case Kind::Ascii:
    case Kind::Utf16:
        return MakePropertyValue(Text(object));
    default:
        // Data, dates, UIDs, arrays and dictionaries carry no scalar value here.
        return MakePropertyValue(PropertyValue::Other {});
    }
}

std::span<const uint8_t> BinaryPropertyListObjects::Content(const Object& object, uint64_t size) const
{
    // For an Object from Describe, its size has been checked to fit before the offset table.
    return bytes_.subspan(object.start, size);
}

} // namespace plat
