#include "NestedPropertyList.h"

#include "BinaryPropertyListWriter.h"

#include <algorithm>
#include <functional>

namespace {

// The root dictionary beside the hostile value that `deep` adds.
std::vector<uint8_t> BinaryBeside(const std::function<BinaryPropertyListWriter::Object(BinaryPropertyListWriter&)>& deep,
                                  size_t referenceSize = 4)
{
    BinaryPropertyListWriter writer(referenceSize);
    const auto value = deep(writer);
    const auto root = writer.AddDictionary({
        {writer.AddString("writeLogFile"), writer.AddTrue()},
        {writer.AddString("Quit"), writer.AddString("Beenden")},
        {writer.AddString("deep"), value},
    });
    return writer.Bytes(root);
}

// An array whose copy holds `values` values: [] holds 1, [true] 2, and an
// array holding one array twice 1 + 2 * its values, or 2 + 2 * its values
// with a true beside.
BinaryPropertyListWriter::Object SharedArrays(BinaryPropertyListWriter& writer, uint64_t values)
{
    if (values == 1)
        return writer.AddArray({});
    if (values == 2)
        return writer.AddArray({writer.AddTrue()});
    const bool withTrue = (values - 1) % 2 != 0;
    const auto half = SharedArrays(writer, (values - 1 - (withTrue ? 1 : 0)) / 2);
    if (withTrue)
        return writer.AddArray({half, half, writer.AddTrue()});
    return writer.AddArray({half, half});
}

void AppendBigEndian(std::vector<uint8_t>& bytes, uint64_t value, size_t size)
{
    for (size_t i = size; i-- > 0;)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Key `i` of many: djb2 adds 33 * c1 + c2 for two characters, and "aB" and
// "b!" both add 3267, so keys made of such pairs all hash alike.
std::string CollidingKey(size_t i)
{
    constexpr size_t kPairs = 17;
    std::string key = "k";
    for (size_t pair = 0; pair < kPairs; ++pair)
        key += (i >> pair & 1) != 0 ? "b!" : "aB";
    return key;
}

} // namespace

std::string NestedXmlPropertyList(size_t depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>writeLogFile</key><true/><key>Quit</key><string>Beenden</string><key>deep</key>";
    text.reserve(text.size() + depth * 15 + 20);
    for (size_t i = 0; i < depth; ++i)
        text += "<array>";
    for (size_t i = 0; i < depth; ++i)
        text += "</array>";
    return text + "</dict></plist>\n";
}

std::vector<uint8_t> NestedBinaryPropertyList(size_t depth)
{
    return BinaryBeside([depth](BinaryPropertyListWriter& writer) {
        auto array = writer.AddArray({});
        for (size_t i = 1; i < depth; ++i)
            array = writer.AddArray({array});
        return array;
    });
}

// The root dictionary, its three keys and two plain values make 6.
std::vector<uint8_t> SharedArraysBinaryPropertyList(uint64_t values)
{
    return BinaryBeside([values](BinaryPropertyListWriter& writer) { return SharedArrays(writer, values - 6); });
}

std::vector<uint8_t> SharedStringBinaryPropertyList(size_t references, size_t length)
{
    return BinaryBeside(
        [&](BinaryPropertyListWriter& writer) {
            return writer.AddArray(writer.AddString(std::string(length, 'x')), references);
        },
        1);
}

std::vector<uint8_t> ManyReferencesBinaryPropertyList(size_t references)
{
    return BinaryBeside(
        [&](BinaryPropertyListWriter& writer) {
            return writer.AddArray(writer.AddTrue(), references);
        },
        1);
}

// In arrays of at most a thousand values: libplist appends to an array one
// value at a time, which costs time quadratic in its length where realloc
// always copies, as under the sanitizers.
std::string ManyValuesXmlPropertyList(size_t values)
{
    constexpr size_t kGroup = 1000;
    std::string text = NestedXmlPropertyList(0);
    std::string many = "<array>";
    many.reserve(values * 7 + values / kGroup * 15 + 20);
    for (size_t left = values; left > 0;) {
        const size_t group = std::min(left, kGroup);
        many += "<array>";
        for (size_t i = 1; i < group; ++i)
            many += "<true/>";
        many += "</array>";
        left -= group;
    }
    many += "</array>";
    return text.insert(text.find("</dict>"), many);
}

std::string EntityStringXmlPropertyList(size_t references)
{
    std::string text = NestedXmlPropertyList(0);
    std::string entities = "<string>";
    entities.reserve(references * 5 + 20);
    for (size_t i = 0; i < references; ++i)
        entities += "&amp;";
    entities += "</string>";
    return text.insert(text.find("</dict>"), entities);
}

std::string CollidingKeysXmlPropertyList(size_t keys)
{
    std::string text = NestedXmlPropertyList(0);
    std::string entries = "<true/>"; // under "deep"
    entries.reserve(keys * 60);
    for (size_t i = 0; i < keys; ++i)
        entries += "<key>" + CollidingKey(i) + "</key><true/>";
    return text.insert(text.find("</dict>"), entries);
}

std::vector<uint8_t> CollidingKeysBinaryPropertyList(size_t keys)
{
    BinaryPropertyListWriter writer(3);
    const auto yes = writer.AddTrue();
    std::vector<std::pair<BinaryPropertyListWriter::Object, BinaryPropertyListWriter::Object>> entries {
        {writer.AddString("writeLogFile"), yes},
        {writer.AddString("Quit"), writer.AddString("Beenden")},
    };
    for (size_t i = 0; i < keys; ++i)
        entries.emplace_back(writer.AddString(CollidingKey(i)), yes);
    return writer.Bytes(writer.AddDictionary(entries));
}

std::vector<uint8_t> DeepThenWideBinaryPropertyList(size_t depth, size_t references)
{
    return BinaryBeside(
        [&](BinaryPropertyListWriter& writer) {
            auto array = writer.AddArray(writer.AddTrue(), references);
            for (size_t i = 0; i < depth; ++i)
                array = writer.AddArray({array});
            return array;
        },
        2);
}

// Two-byte references, and a six-byte header for every array (its marker,
// then its count as a four-byte integer), which reads as three references.
// Array k sits at 8 + 8 k ahead of the tail: its header, then its reference
// to array k + 1, so that its list runs on over the headers and references of
// all deeper arrays to the tail. Every object number that is neither an array
// nor the root's is the boolean at offset 8; the arrays' and the root's
// numbers lie clear of those that the headers read as.
std::vector<uint8_t> OverlappingContainersBinaryPropertyList()
{
    constexpr uint64_t kDepth = 8000;
    constexpr uint64_t kTail = 1000000;
    constexpr uint64_t kFirstArray = 50000;
    constexpr uint64_t kRoot = 60000;
    constexpr uint64_t kObjects = 65536;
    constexpr uint64_t kBoolean = 0;
    constexpr size_t kReferenceSize = 2;
    constexpr size_t kOffsetSize = 4;

    std::vector<uint8_t> bytes {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x09};
    std::vector<uint64_t> offsets(kObjects, 8);
    auto addString = [&](uint64_t object, const std::string& text) {
        offsets[object] = bytes.size();
        bytes.push_back(static_cast<uint8_t>(0x50 | text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    addString(kRoot + 1, "writeLogFile");
    addString(kRoot + 2, "Quit");
    addString(kRoot + 3, "Beenden");
    addString(kRoot + 4, "deep");
    offsets[kRoot] = bytes.size();
    bytes.push_back(0xD3);
    for (uint64_t reference : {kRoot + 1, kRoot + 2, kRoot + 4, kBoolean, kRoot + 3, kFirstArray})
        AppendBigEndian(bytes, reference, kReferenceSize);
    for (uint64_t k = 0; k < kDepth; ++k) {
        offsets[kFirstArray + k] = bytes.size();
        bytes.push_back(0xAF);
        bytes.push_back(0x12);
        AppendBigEndian(bytes, (kDepth - 1 - k) * 4 + kTail, 4);
        if (k + 1 < kDepth)
            AppendBigEndian(bytes, kFirstArray + k + 1, kReferenceSize);
    }
    for (uint64_t i = 0; i < kTail; ++i)
        AppendBigEndian(bytes, kBoolean, kReferenceSize);

    const uint64_t offsetTable = bytes.size();
    for (uint64_t offset : offsets)
        AppendBigEndian(bytes, offset, kOffsetSize);
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(kOffsetSize);
    bytes.push_back(kReferenceSize);
    AppendBigEndian(bytes, kObjects, 8);
    AppendBigEndian(bytes, kRoot, 8);
    AppendBigEndian(bytes, offsetTable, 8);
    return bytes;
}
