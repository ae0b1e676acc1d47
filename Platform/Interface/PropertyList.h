#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace plat {

/// One plain value of a property list. Arrays, dictionaries, dates, data and
/// other kinds the system never reads come back as `Other`.
struct PropertyValue {
    struct Other {};

    std::variant<Other, bool, int64_t, double, std::string> value;

    bool IsNumber() const;
    /// A number's truth: non-zero is true. Only meaningful when IsNumber().
    bool BoolValue() const;
    const std::string* String() const { return std::get_if<std::string>(&value); }
};

/// The root dictionary of a property list (XML or binary), asked key by key.
/// Keys are never listed: a key holding a NUL character would stop the reader.
class PropertyDictionary {
public:
    /// The value under `key` (exact, case counts), or nothing.
    std::optional<PropertyValue> Find(const std::string& key) const;

private:
    friend class PropertyList;
    explicit PropertyDictionary(std::shared_ptr<void> root) : root_(std::move(root)) {}

    std::shared_ptr<void> root_;
};

class PropertyList {
public:
    /// Files larger than this are not read at all.
    static constexpr uintmax_t kMaxFileSize = 16 * 1024 * 1024;
    /// Lists with a value deeper than this (the root value is level 1; XML
    /// and binary alike) are not read at all: the parser would exhaust the stack.
    static constexpr size_t kMaxNesting = 8192;
    /// Lists from which the parser would build more values than this, or
    /// more bytes of strings, keys and data, are not read at all: it keeps
    /// about a hundred bytes a value, and copies a binary list's shared
    /// object for every reference to it, so a few bytes could make gigabytes.
    static constexpr size_t kMaxValues = 1024 * 1024;
    static constexpr size_t kMaxTextBytes = 16 * 1024 * 1024;

    /// The property list in `bytes` when its root is a dictionary; nothing
    /// when it is malformed, or nests too deeply or is too large to be read
    /// safely. Too large is a tree past kMaxValues or kMaxTextBytes, or with
    /// more values than `bytes` has, every dictionary key and every copy of a
    /// shared object counted: without shared arrays or dictionaries, which no
    /// writer makes, every value takes at least a byte, so no other list comes
    /// near that bound. A binary list whose containers' references overlap,
    /// which no writer makes either, is malformed.
    static std::optional<PropertyDictionary> DictionaryFromBytes(std::span<const uint8_t> bytes);
    /// The property list in the file at `path` when its root is a dictionary;
    /// nothing when the file is missing, no regular file, fails to be read,
    /// reads on past kMaxFileSize (whatever size it reports) or is malformed.
    static std::optional<PropertyDictionary> ReadDictionary(const std::string& path);
};

} // namespace plat
