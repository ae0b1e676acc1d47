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

class PropertyTable;

/// The root dictionary of a property list (XML or binary), asked key by key.
class PropertyDictionary {
public:
    /// The value under `key` (exact, case counts; keys compare up to their
    /// first NUL character), or nothing.
    std::optional<PropertyValue> Find(const std::string& key) const;

private:
    friend class PropertyList;
    explicit PropertyDictionary(std::shared_ptr<const PropertyTable> entries) : entries_(std::move(entries)) {}

    std::shared_ptr<const PropertyTable> entries_;
};

class PropertyList {
public:
    /// Files larger than this are not read at all.
    static constexpr uintmax_t kMaxFileSize = 16 * 1024 * 1024;
    /// Lists with a value deeper than this (the root value is level 1; XML
    /// and binary alike) are not read at all.
    static constexpr size_t kMaxNesting = 8192;
    /// Lists that stand for more values than this, or more bytes of strings,
    /// keys and data, are not read at all: a binary list's shared object
    /// counts once for every reference to it, so a few bytes could stand
    /// for gigabytes.
    static constexpr size_t kMaxValues = 1024 * 1024;
    static constexpr size_t kMaxTextBytes = 16 * 1024 * 1024;

    /// The property list in `bytes` when its root is a dictionary; nothing
    /// when it is malformed, or nests too deeply or is too large to be read.
    /// Too large is a tree past kMaxValues or kMaxTextBytes, every dictionary
    /// key and every copy of a shared object counted, or a binary list whose
    /// object table lists more than kMaxValues objects. A list is read as
    /// libplist 2.2 reads it, in time linear in its size.
    static std::optional<PropertyDictionary> DictionaryFromBytes(std::span<const uint8_t> bytes);
    /// The property list in the file at `path` when its root is a dictionary;
    /// nothing when the file is missing, no regular file, fails to be read,
    /// reads on past kMaxFileSize (whatever size it reports) or is malformed.
    static std::optional<PropertyDictionary> ReadDictionary(const std::string& path);
};

} // namespace plat
