#pragma once

#include <cstdint>
#include <span>

namespace plat {

/// The shape and cost of the tree that libplist would build from a property
/// list, found before it is built. libplist parses and frees nested values
/// recursively, so a list nested deeply enough would exhaust the stack of
/// whoever reads it (about a tenth of a kilobyte a level); it keeps about a
/// hundred bytes a value; and it builds a copy of a binary list's shared
/// object, strings and data included, for every reference to it, so a small
/// file could fill memory.
class PropertyListLimits {
public:
    struct Bounds {
        /// The deepest level a value may lie at, below 65535; the root value is level 1.
        uint16_t nesting;
        /// Values, counting dictionary keys and every copy of a shared object.
        uint32_t values;
        /// Bytes of strings, keys and data, every copy counted, strings in UTF-8.
        uint32_t textBytes;
    };

    /// Whether libplist would build from `bytes`, XML or binary, a tree
    /// within `bounds`. False too for a list that libplist would fail to
    /// read, or whose references cannot be followed or overlap.
    static bool IsWithinLimits(std::span<const uint8_t> bytes, const Bounds& bounds);
};

} // namespace plat
