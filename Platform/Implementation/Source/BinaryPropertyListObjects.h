#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plat {

/// The objects of a binary property list and the references between them,
/// read without trusting any count or offset in the file.
class BinaryPropertyListObjects {
public:
    static std::optional<BinaryPropertyListObjects> Open(std::span<const uint8_t> bytes);

    uint64_t Count() const { return count_; }
    uint64_t Root() const { return root_; }
    /// The objects that object `index` refers to (a dictionary's keys and
    /// values alike); nothing when they cannot be read.
    std::optional<std::vector<uint64_t>> References(uint64_t index) const;

private:
    explicit BinaryPropertyListObjects(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<uint64_t> Offset(uint64_t index) const;
    std::optional<uint64_t> ReferenceCount(uint64_t& position, uint8_t marker) const;

    std::span<const uint8_t> bytes_;
    size_t offsetSize_ = 0;
    size_t referenceSize_ = 0;
    uint64_t count_ = 0;
    uint64_t root_ = 0;
    uint64_t offsetTable_ = 0;
    uint64_t objectsEnd_ = 0;
};

} // namespace plat
