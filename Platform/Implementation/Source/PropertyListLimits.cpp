#include "PropertyListLimits.h"

#include "BinaryPropertyListScan.h"
#include "XmlPropertyListScan.h"

#include <string_view>

namespace plat {

bool PropertyListLimits::IsWithinLimits(std::span<const uint8_t> bytes, const Bounds& bounds)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("bplist00"))
        return BinaryPropertyListScan::IsWithinLimits(bytes, bounds);
    // XML shares nothing: libplist copies no more text than the file holds.
    return bytes.size() <= bounds.textBytes && XmlPropertyListScan::IsWithinLimits(text, bounds.nesting, bounds.values);
}

} // namespace plat
