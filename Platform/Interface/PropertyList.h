#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace plat {

/// One value of a property list (XML or binary). Dates, data and other kinds
/// the system never reads come back as `Other`.
struct PropertyValue {
    struct Other {};
    using Array = std::vector<PropertyValue>;
    using Dictionary = std::map<std::string, PropertyValue>;

    std::variant<Other, bool, int64_t, double, std::string, Array, Dictionary> value;

    bool IsNumber() const;
    /// A number's truth: non-zero is true. Only meaningful when IsNumber().
    bool BoolValue() const;
    const std::string* String() const { return std::get_if<std::string>(&value); }
    const Dictionary* Dict() const { return std::get_if<Dictionary>(&value); }
};

class PropertyList {
public:
    /// Nesting deeper than this is treated as a malformed file.
    static constexpr int kMaxDepth = 256;
    /// Files larger than this are not read at all.
    static constexpr uintmax_t kMaxFileSize = 16 * 1024 * 1024;

    /// The property list in `bytes`, or nothing when it is not one.
    static std::optional<PropertyValue> FromBytes(std::span<const uint8_t> bytes);
    /// The property list in the file at `path`, or nothing when the file is
    /// missing, unreadable, too large or not a property list.
    static std::optional<PropertyValue> ReadFile(const std::string& path);
    /// As ReadFile, but only a root dictionary counts.
    static std::optional<PropertyValue::Dictionary> ReadDictionary(const std::string& path);
};

} // namespace plat
