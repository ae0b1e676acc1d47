#include "NestedPropertyList.h"

#include "BinaryPropertyListWriter.h"

#include <functional>

namespace {

// The root dictionary beside the hostile value that `deep` adds.
std::vector<uint8_t> BinaryBeside(const std::function<BinaryPropertyListWriter::Object(BinaryPropertyListWriter&)>& deep)
{
    BinaryPropertyListWriter writer;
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
