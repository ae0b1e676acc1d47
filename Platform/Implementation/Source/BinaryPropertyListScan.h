#pragma once

#include "BinaryPropertyListObjects.h"
#include "PropertyListLimits.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plat {

/// Measures the tree that libplist would build from a binary list without
/// building it: a walk from the root that remembers, for each finished
/// object, its height, and the values and text in one copy of it, so that an
/// object referred to many times is walked once and counted each time. It
/// holds the path it walks and a few bytes per object, and reads each
/// container's references once, where they lie; a list whose containers
/// hold more references together than its bytes can (lists that overlap) is
/// refused, so its work stays linear in the list's size.
class BinaryPropertyListScan {
public:
    static bool IsWithinLimits(std::span<const uint8_t> bytes, const PropertyListLimits::Bounds& bounds);

private:
    using Object = BinaryPropertyListObjects::Object;

    struct Step {
        uint64_t index;
        Object object;
        uint64_t next = 0;
        uint16_t tallestChild = 0;
        uint64_t values = 1;
        uint64_t textBytes = 0;
    };

    BinaryPropertyListScan(const BinaryPropertyListObjects& objects, const PropertyListLimits::Bounds& bounds);

    bool Run();
    bool Enter(uint64_t index);
    bool Finish();
    bool AddChild(uint16_t height, uint64_t values, uint64_t textBytes);

    const BinaryPropertyListObjects& objects_;
    PropertyListLimits::Bounds bounds_;
    std::vector<uint16_t> heights_;
    std::vector<uint32_t> values_;
    std::vector<uint32_t> textBytes_;
    std::vector<Step> path_;
    uint64_t referenceBytesLeft_;
};

} // namespace plat
