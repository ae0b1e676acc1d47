#pragma once

#include <cstdint>

namespace plat {

/// How large a property list may be to be read: the tree it stands for, with
/// a copy of a binary list's shared object for every reference to it, as a
/// reader that builds every value would build it.
struct PropertyListBounds {
    /// The deepest level a value may lie at, below 65535; the root value is level 1.
    uint16_t nesting;
    /// Values, counting dictionary keys and every copy of a shared object.
    uint32_t values;
    /// Bytes of strings, keys and data, every copy counted, UTF-16 strings
    /// at 3 bytes a unit.
    uint32_t textBytes;
};

} // namespace plat
