#pragma once

#include <cstdint>
#include <span>

namespace plat {

/// The shape of the tree that libplist would build from a property list,
/// found before it is built. libplist parses and frees nested values
/// recursively, so a list nested deeply enough would exhaust the stack of
/// whoever reads it (about a tenth of a kilobyte a level); and it builds a
/// copy of a binary list's shared object for every reference to it, so a
/// small file of arrays that each hold the next one twice would fill memory.
class PropertyListLimits {
public:
    /// Whether libplist would build from `bytes`, XML or binary, a tree with
    /// no value deeper than `maxNesting` (below 65535; the root value is level
    /// 1) and at most `maxValues` values, counting dictionary keys and every
    /// copy of a shared object. False too for a list that libplist would fail
    /// to read, or whose references cannot be followed.
    static bool IsWithinLimits(std::span<const uint8_t> bytes, uint16_t maxNesting, uint32_t maxValues);

private:
    static bool BinaryIsWithinLimits(std::span<const uint8_t> bytes, uint16_t maxNesting, uint32_t maxValues);
};

} // namespace plat
