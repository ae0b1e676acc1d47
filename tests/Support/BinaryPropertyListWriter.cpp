/*
 * Builds a binary property list in memory. Each Add call records the current end of bytes_ as the
 * object's offset, writes its marker and references, and returns its index in offsets_. Bytes
 * works on a copy, appending the offset table and the 32-byte trailer, so it can be called again
 * with another root.
 */
#include "BinaryPropertyListWriter.h"

#include <algorithm>

namespace {

constexpr size_t kOffsetSize = 4;

// Writes the low `size` bytes of value, most significant first, and drops any higher bytes; for
// example, 0x0102 with size 4 gives 00 00 01 02.
void AppendBigEndian(std::vector<uint8_t>& bytes, uint64_t value, size_t size)
{
    for (size_t i = size; i-- > 0;)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

BinaryPropertyListWriter::BinaryPropertyListWriter(size_t referenceSize)
    : referenceSize_(referenceSize)
    , bytes_ {'b', 'p', 'l', 'i', 's', 't', '0', '0'}
{
}

BinaryPropertyListWriter::Object BinaryPropertyListWriter::AddTrue()
{
    offsets_.push_back(bytes_.size());
    bytes_.push_back(0x09);
    return offsets_.size() - 1;
}

BinaryPropertyListWriter::Object BinaryPropertyListWriter::AddString(const std::string& text)
{
    Object object = Begin(0x5, text.size());
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return object;
}

BinaryPropertyListWriter::Object BinaryPropertyListWriter::AddArray(const std::vector<Object>& members)
{
    Object object = Begin(0xA, members.size());
    for (Object member : members)
        AppendReference(member);
    return object;
}

// The first reference, then copies of what is there, doubling: millions of
// references take no time in a debug build either.
BinaryPropertyListWriter::Object BinaryPropertyListWriter::AddArray(Object member, uint64_t count)
{
    Object object = Begin(0xA, count);
    const size_t start = bytes_.size();
    // Room for all references is made at once and filled by doubling. With size 4 and count 5
    // (total 20), filled goes 4, 8, 16 and copies 4, 8, then 4 bytes. With count 0 the resize
    // removes the reference just appended, which leaves an empty array.
    const size_t total = count * referenceSize_;
    AppendReference(member);
    bytes_.resize(start + total);
    for (size_t filled = referenceSize_; filled < total; filled *= 2)
        std::copy_n(bytes_.begin() + start, std::min(filled, total - filled), bytes_.begin() + start + filled);
    return object;
}

BinaryPropertyListWriter::Object
BinaryPropertyListWriter::AddDictionary(const std::vector<std::pair<Object, Object>>& entries)
{
    // Every key reference comes first, then every value reference in the same order.
    Object object = Begin(0xD, entries.size());
    for (const auto& entry : entries)
        AppendReference(entry.first);
    for (const auto& entry : entries)
        AppendReference(entry.second);
    return object;
}

std::vector<uint8_t> BinaryPropertyListWriter::Bytes(Object root) const
{
    std::vector<uint8_t> bytes = bytes_;
    const uint64_t offsetTable = bytes.size();
    for (uint64_t offset : offsets_)
        AppendBigEndian(bytes, offset, kOffsetSize);
    // Trailer: six unused bytes, the offset and reference sizes, then the object count, root index
    // and offset-table position as 8-byte integers.
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(kOffsetSize);
    bytes.push_back(static_cast<uint8_t>(referenceSize_));
    AppendBigEndian(bytes, offsets_.size(), 8);
    AppendBigEndian(bytes, root, 8);
    AppendBigEndian(bytes, offsetTable, 8);
    return bytes;
}

// A marker with the count in its low four bits, or 0xF and a four-byte
// integer after it.
BinaryPropertyListWriter::Object BinaryPropertyListWriter::Begin(uint8_t kind, uint64_t count)
{
    offsets_.push_back(bytes_.size());
    // Counts up to 14 fit in the marker. An array of 20 writes 0xAF, then 0x12 (an integer of four
    // bytes), then 00 00 00 14.
    if (count < 0xF) {
        bytes_.push_back(static_cast<uint8_t>(kind << 4 | count));
    } else {
        bytes_.push_back(static_cast<uint8_t>(kind << 4 | 0xF));
        bytes_.push_back(0x12);
        AppendBigEndian(bytes_, count, 4);
    }
    return offsets_.size() - 1;
}

void BinaryPropertyListWriter::AppendReference(Object object)
{
    AppendBigEndian(bytes_, object, referenceSize_);
}
