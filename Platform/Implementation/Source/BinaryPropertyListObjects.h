#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace plat {

/// The objects of a binary property list and the references between them,
/// read where they lie without trusting any count or offset in the file.
class BinaryPropertyListObjects {
public:
    /// What libplist builds from one object: its references (a dictionary's
    /// keys and values alike), `references` of them from byte `firstReference`,
    /// and the bytes of text or data it copies.
    struct Object {
        uint64_t firstReference = 0;
        uint64_t references = 0;
        uint64_t textBytes = 0;
    };

    static std::optional<BinaryPropertyListObjects> Open(std::span<const uint8_t> bytes);

    uint64_t Count() const { return count_; }
    uint64_t Root() const { return root_; }
    size_t ReferenceSize() const { return referenceSize_; }
    /// The bytes between the header and the trailer, where every object and
    /// reference list lies.
    uint64_t ObjectBytes() const;
    /// Object `index`; nothing when its offset, its length, its references
    /// or its text do not lie within the object bytes.
    std::optional<Object> Describe(uint64_t index) const;
    /// The object that reference `i` of `object` names; nothing when it names none.
    std::optional<uint64_t> Reference(const Object& object, uint64_t i) const;

private:
    explicit BinaryPropertyListObjects(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<uint64_t> Offset(uint64_t index) const;
    std::optional<uint64_t> Length(uint64_t& position, uint8_t marker) const;

    std::span<const uint8_t> bytes_;
    size_t offsetSize_ = 0;
    size_t referenceSize_ = 0;
    uint64_t count_ = 0;
    uint64_t root_ = 0;
    uint64_t offsetTable_ = 0;
    uint64_t objectsEnd_ = 0;
};

} // namespace plat
