#pragma once

#include "PropertyListBounds.h"
#include "PropertyTable.h"

#include <cstdint>
#include <memory>
#include <span>

namespace plat {

/// Reads a property list, XML or binary, as libplist 2.2 reads it, in time
/// and memory linear in the list's size: it checks every value, whatever
/// its depth, as that reader would, but builds only the entries of a root
/// dictionary, each plain value as what it is and anything else as `Other`.
/// It walks nested values without recursion, decodes a text in one pass,
/// and walks each of a binary list's shared objects once.
class PropertyListReader {
public:
    enum class Outcome {
        Dictionary,
        NotADictionary,
        Malformed,
        /// Refused as soon as the tree goes past a bound, read on or not.
        PastTheBounds,
    };

    struct Result {
        Outcome outcome;
        /// The root dictionary's entries, when that is the outcome.
        std::shared_ptr<const PropertyTable> dictionary;
    };

    static Result Read(std::span<const uint8_t> bytes, const PropertyListBounds& bounds);
};

} // namespace plat
