#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace plat {

/// How deep the values of a property list nest, found before libplist builds
/// its tree: libplist parses and frees nested values recursively, so a file
/// nested deeply enough would exhaust the stack of whoever reads it (about a
/// tenth of a kilobyte a level).
class PropertyListNesting {
public:
    /// Whether no value in `bytes`, XML or binary, lies deeper than
    /// PropertyList::kMaxNesting.
    /// A binary list whose references cannot be followed counts as too deep.
    static bool IsWithinLimit(std::span<const uint8_t> bytes);

private:
    static bool XmlIsWithinLimit(std::string_view text);
    static bool BinaryIsWithinLimit(std::span<const uint8_t> bytes);
};

} // namespace plat
