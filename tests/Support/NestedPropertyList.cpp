#include "NestedPropertyList.h"

namespace {

void AppendBigEndian(std::vector<uint8_t>& bytes, uint64_t value, size_t size)
{
    for (size_t i = size; i-- > 0;)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

std::string NestedXmlPropertyList(size_t depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>writeLogFile</key><true/><key>deep</key>";
    text.reserve(text.size() + depth * 15 + 20);
    for (size_t i = 0; i < depth; ++i)
        text += "<array>";
    for (size_t i = 0; i < depth; ++i)
        text += "</array>";
    return text + "</dict></plist>\n";
}

// Objects: 0 the root dictionary, 1 and 2 its keys, 3 true, then the arrays
// from 4 on, each referring to the next; the last is empty.
std::vector<uint8_t> NestedBinaryPropertyList(size_t depth)
{
    constexpr size_t kSize = 4; // of every reference and offset
    std::vector<uint8_t> bytes {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    auto begin = [&] { offsets.push_back(bytes.size()); };

    begin();
    bytes.push_back(0xD2);
    for (uint64_t reference : {1, 2, 3, 4})
        AppendBigEndian(bytes, reference, kSize);
    for (const std::string key : {"writeLogFile", "deep"}) {
        begin();
        bytes.push_back(static_cast<uint8_t>(0x50 | key.size()));
        bytes.insert(bytes.end(), key.begin(), key.end());
    }
    begin();
    bytes.push_back(0x09);
    for (size_t i = 0; i < depth; ++i) {
        begin();
        const bool last = i + 1 == depth;
        bytes.push_back(last ? 0xA0 : 0xA1);
        if (!last)
            AppendBigEndian(bytes, offsets.size(), kSize);
    }

    const uint64_t offsetTable = bytes.size();
    for (uint64_t offset : offsets)
        AppendBigEndian(bytes, offset, kSize);
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(kSize);
    bytes.push_back(kSize);
    AppendBigEndian(bytes, offsets.size(), 8);
    AppendBigEndian(bytes, 0, 8);
    AppendBigEndian(bytes, offsetTable, 8);
    return bytes;
}
