#pragma once

#include "PropertyList.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plat {

/// The entries of a property list's root dictionary. Keys compare as C
/// strings, up to their first NUL character. They are hashed with a key drawn
/// once per process, so that no file can choose keys that collide.
class PropertyTable {
public:
    /// Which of two entries under one key counts: an XML list replaces a
    /// value under a key it has seen, a binary list finds its first entry.
    enum class Repeats { FirstCounts, LastCounts };

    explicit PropertyTable(Repeats repeats) : repeats_(repeats) {}

    void Add(std::string_view key, PropertyValue value);
    const PropertyValue* Find(std::string_view key) const;

    size_t Size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const;
    };

    Repeats repeats_;
    std::unordered_map<std::string, PropertyValue, KeyHash, std::equal_to<>> entries_;
};

} // namespace plat
