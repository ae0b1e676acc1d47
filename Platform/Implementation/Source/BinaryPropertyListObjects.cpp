#include "BinaryPropertyListObjects.h"

#include <string_view>

namespace plat {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr size_t kTrailerSize = 32;

// The largest UTF-8 form of one UTF-16 unit.
constexpr uint64_t kUtf8BytesPerUnit = 3;

uint64_t ReadBigEndian(std::span<const uint8_t> bytes)
{
    uint64_t value = 0;
    for (uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

} // namespace

std::optional<BinaryPropertyListObjects> BinaryPropertyListObjects::Open(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kBinaryMagic.size() + kTrailerSize)
        return std::nullopt;
    BinaryPropertyListObjects objects(bytes);
    std::span<const uint8_t> trailer = bytes.last(kTrailerSize);
    objects.offsetSize_ = trailer[6];
    objects.referenceSize_ = trailer[7];
    objects.count_ = ReadBigEndian(trailer.subspan(8, 8));
    objects.root_ = ReadBigEndian(trailer.subspan(16, 8));
    objects.offsetTable_ = ReadBigEndian(trailer.subspan(24, 8));
    objects.objectsEnd_ = bytes.size() - kTrailerSize;
    const bool sizesValid = objects.offsetSize_ >= 1 && objects.offsetSize_ <= 8 && objects.referenceSize_ >= 1
        && objects.referenceSize_ <= 8;
    if (!sizesValid || objects.root_ >= objects.count_ || objects.offsetTable_ > objects.objectsEnd_
        || objects.count_ > (objects.objectsEnd_ - objects.offsetTable_) / objects.offsetSize_)
        return std::nullopt;
    return objects;
}

uint64_t BinaryPropertyListObjects::ObjectBytes() const
{
    return objectsEnd_ - kBinaryMagic.size();
}

std::optional<uint64_t> BinaryPropertyListObjects::Offset(uint64_t index) const
{
    uint64_t offset = ReadBigEndian(bytes_.subspan(offsetTable_ + index * offsetSize_, offsetSize_));
    if (offset < kBinaryMagic.size() || offset >= objectsEnd_)
        return std::nullopt;
    return offset;
}

// The length in a marker, or in the integer that follows it; moves
// `position` past what it read.
std::optional<uint64_t> BinaryPropertyListObjects::Length(uint64_t& position, uint8_t marker) const
{
    ++position;
    if ((marker & 0x0F) != 0x0F)
        return marker & 0x0F;
    if (position >= objectsEnd_ || (bytes_[position] & 0xF0) != 0x10 || (bytes_[position] & 0x0F) > 3)
        return std::nullopt;
    const uint64_t size = uint64_t(1) << (bytes_[position] & 0x0F);
    if (size > objectsEnd_ - position - 1)
        return std::nullopt;
    uint64_t length = ReadBigEndian(bytes_.subspan(position + 1, size));
    position += 1 + size;
    return length;
}

std::optional<BinaryPropertyListObjects::Object> BinaryPropertyListObjects::Describe(uint64_t index) const
{
    std::optional<uint64_t> position = Offset(index);
    if (!position)
        return std::nullopt;
    const uint8_t marker = bytes_[*position];
    const uint8_t kind = marker >> 4;
    // Data and ASCII strings take a byte a unit, UTF-16 strings two; arrays
    // and sets refer to their members, dictionaries to keys and values.
    const uint64_t unitSize = kind == 0x4 || kind == 0x5 ? 1 : (kind == 0x6 ? 2 : 0);
    const uint64_t perEntry = kind == 0xD ? 2 : (kind >= 0xA && kind <= 0xC ? 1 : 0);
    if (unitSize == 0 && perEntry == 0)
        return Object {};
    std::optional<uint64_t> length = Length(*position, marker);
    if (!length)
        return std::nullopt;
    const uint64_t room = objectsEnd_ - *position;
    if (unitSize != 0) {
        if (*length > room / unitSize)
            return std::nullopt;
        return Object {0, 0, kind == 0x6 ? *length * kUtf8BytesPerUnit : *length};
    }
    if (*length > room / referenceSize_ / perEntry)
        return std::nullopt;
    return Object {*position, *length * perEntry, 0};
}

std::optional<uint64_t> BinaryPropertyListObjects::Reference(const Object& object, uint64_t i) const
{
    const uint64_t reference
        = ReadBigEndian(bytes_.subspan(object.firstReference + i * referenceSize_, referenceSize_));
    if (reference >= count_)
        return std::nullopt;
    return reference;
}

} // namespace plat
