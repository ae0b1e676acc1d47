#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// Writes a binary property list object by object, for shapes that libplist's
/// own writer never makes and cannot be trusted with: chains deep enough to
/// exhaust its stack, arrays shared by many references. Objects refer only to
/// objects added before them; every offset takes four bytes, every reference
/// `referenceSize` bytes (1 to 4), which the objects' number must fit.
class BinaryPropertyListWriter {
public:
    using Object = uint64_t;

    explicit BinaryPropertyListWriter(size_t referenceSize = 4);

    Object AddTrue();
    /// `text` must be ASCII.
    Object AddString(const std::string& text);
    Object AddArray(const std::vector<Object>& members);
    /// An array that holds `member` `count` times.
    Object AddArray(Object member, uint64_t count);
    Object AddDictionary(const std::vector<std::pair<Object, Object>>& entries);
    /// The whole list, with `root` as its root object.
    std::vector<uint8_t> Bytes(Object root) const;

private:
    Object Begin(uint8_t kind, uint64_t count);
    void AppendReference(Object object);

    size_t referenceSize_;
    std::vector<uint8_t> bytes_;
    std::vector<uint64_t> offsets_;
};
