#pragma once

#include "PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// The entries of a property list's root dictionary. Keys compare as C
/// strings, up to their first NUL character. They are hashed with a key drawn
/// once per process, so that no file can choose keys that collide, into a
/// table of open addressing.
class PropertyTable {
public:
    /// Which of two entries under one key counts: an XML list replaces a
    /// value under a key it has seen, a binary list finds its first entry.
    enum class Repeats { FirstCounts, LastCounts };

    struct Entry {
        std::string key;
        PropertyValue value;
    };

    explicit PropertyTable(Repeats repeats) : repeats_(repeats) {}

    void Add(std::string key, PropertyValue value);
    const PropertyValue* Find(std::string_view key) const;

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    /// An entry's index plus one (0 for an empty slot), beside the low half
    /// of its key's hash, so that a probe seldom reads an entry that is not
    /// the one, and the table grows without hashing again.
    struct Slot {
        uint32_t entry = 0;
        uint32_t hash = 0;
    };

    /// The slot that holds `key`, or the empty slot where it would go.
    size_t SlotOf(std::string_view key, uint32_t hash) const;
    void Grow();

    Repeats repeats_;
    /// In blocks: an entry is never moved once made.
    std::deque<Entry> entries_;
    std::vector<Slot> slots_;
};

} // namespace plat
