#pragma once

#include "PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace plat {

/// The objects of a binary property list and the references between them,
/// read where they lie and checked as libplist 2.2 checks them, without
/// trusting any count or offset in the file. Every object, reference list
/// and length lies before the offset table.
class BinaryPropertyListObjects {
public:
    enum class Kind : uint8_t { False, True, Integer, Real, Date, Data, Ascii, Utf16, Uid, Array, Dictionary };

    /// One object: its content from byte `start`; `length` is its bytes
    /// (integers, reals, data, ASCII strings), its UTF-16 units, or its
    /// members or entries.
    struct Object {
        Kind kind = Kind::False;
        uint64_t start = 0;
        uint64_t length = 0;
    };

    static std::optional<BinaryPropertyListObjects> Open(std::span<const uint8_t> bytes);

    uint64_t Count() const { return count_; }
    uint64_t Root() const { return root_; }
    /// Object `index`; nothing when it is none that libplist reads.
    std::optional<Object> Describe(uint64_t index) const;
    /// The references an object holds: its members, or its keys and values.
    static uint64_t References(const Object& object);
    /// Reference `i` in the order they are followed: a dictionary's first
    /// key, its value, its second key... Nothing when it lies past the
    /// object bytes or names no object; a dictionary's key and value are
    /// checked together, before the key is followed.
    std::optional<uint64_t> Reference(const Object& object, uint64_t i) const;
    /// The bytes of text or data the object holds, UTF-16 units at 3 bytes.
    static uint64_t TextBytes(const Object& object);
    static bool IsString(const Object& object) { return object.kind == Kind::Ascii || object.kind == Kind::Utf16; }
    /// A string's text: an ASCII string up to its first NUL character, a
    /// UTF-16 one in UTF-8, U+0000 kept.
    std::string Text(const Object& object) const;
    /// Booleans, integers, reals and strings as they are; anything else as `Other`.
    PropertyValue Value(const Object& object) const;

private:
    explicit BinaryPropertyListObjects(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<uint64_t> Offset(uint64_t index) const;
    std::optional<uint64_t> ReferenceAt(uint64_t start, uint64_t slot) const;
    std::optional<uint64_t> Length(uint64_t& position, uint8_t marker) const;
    std::optional<Object> Sized(uint8_t marker, uint64_t position) const;
    std::span<const uint8_t> Content(const Object& object, uint64_t size) const;

    std::span<const uint8_t> bytes_;
    size_t offsetSize_ = 0;
    size_t referenceSize_ = 0;
    uint64_t count_ = 0;
    uint64_t root_ = 0;
    uint64_t offsetTable_ = 0;
};

} // namespace plat
