#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Property lists whose root dictionary holds `writeLogFile` true and, under
/// "deep", `depth` arrays each inside the last: a sibling switch beside
/// hostile nesting. Written by hand, since libplist itself cannot be trusted
/// with such depths.
std::string NestedXmlPropertyList(size_t depth);
std::vector<uint8_t> NestedBinaryPropertyList(size_t depth);
