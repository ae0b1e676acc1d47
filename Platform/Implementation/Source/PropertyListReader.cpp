#include "PropertyListReader.h"

#include "BinaryPropertyListReader.h"
#include "XmlPropertyListReader.h"

#include <string_view>

namespace plat {

PropertyListReader::Result PropertyListReader::Read(std::span<const uint8_t> bytes, const PropertyListBounds& bounds)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Shorter lists are no lists at all, whatever their form.
    if (text.size() < 8)
        return {Outcome::Malformed, nullptr};
    if (text.starts_with("bplist00"))
        return BinaryPropertyListReader::Read(bytes, bounds);
    // XML shares nothing: no text can be longer than the file.
    if (text.size() > bounds.textBytes)
        return {Outcome::PastTheBounds, nullptr};
    return XmlPropertyListReader::Read(text, bounds);
}

} // namespace plat
