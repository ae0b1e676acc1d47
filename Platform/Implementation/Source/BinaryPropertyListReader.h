#pragma once

#include "BinaryPropertyListObjects.h"
#include "PropertyListReader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plat {

/// Reads a binary property list: a walk from the root that checks every
/// object when it first meets it and remembers, for each one finished, its
/// height, values and text, so that an object referred to many times is
/// walked once and counted each time. The walk follows references in the
/// order libplist does, counts the tree it would build so far, and stops
/// at the first bound passed; each reference it follows adds at least one
/// value, so its work is bounded by the value bound, whatever the file
/// shares. It holds the path it walks and a few bytes per object.
class BinaryPropertyListReader {
public:
    static PropertyListReader::Result Read(std::span<const uint8_t> bytes, const PropertyListBounds& bounds);

private:
    using Object = BinaryPropertyListObjects::Object;
    using Outcome = PropertyListReader::Outcome;

    /// A container on the path, and how far it has been walked.
    struct Visit {
        uint64_t index;
        Object object;
        uint64_t valuesBefore;
        uint64_t textBytesBefore;
        uint64_t next = 0;
        uint64_t key = 0;
        uint16_t tallestChild = 0;
    };

    BinaryPropertyListReader(const BinaryPropertyListObjects& objects, const PropertyListBounds& bounds);

    enum class Step { Continue, Malformed, PastTheBounds };

    Step Walk();
    Step Follow(Visit& visit);
    Step Enter(uint64_t index);
    Step Revisit(uint64_t index);
    void Leave();
    void Complete(uint64_t index, uint16_t height, uint64_t values, uint64_t textBytes, bool string);
    bool Count(uint64_t values, uint64_t textBytes);
    std::shared_ptr<const PropertyTable> RootEntries(const Object& root) const;

    const BinaryPropertyListObjects& objects_;
    PropertyListBounds bounds_;
    std::vector<uint16_t> heights_;
    std::vector<uint32_t> values_;
    std::vector<uint32_t> textBytes_;
    std::vector<bool> strings_;
    std::vector<Visit> path_;
    /// The tree counted so far, in the order it is walked.
    uint64_t valuesSoFar_ = 0;
    uint64_t textBytesSoFar_ = 0;
};

} // namespace plat
