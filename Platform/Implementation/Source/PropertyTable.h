#pragma once

#include "PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

/// The entries of a property list's root dictionary. Keys compare as C
/// strings, up to their first NUL character. Keys and string values are kept
/// end to end in one text, each entry in a few bytes. Keys are hashed with a
/// key drawn once per process, so that no file can choose keys that collide,
/// into a table of open addressing that is filled once all entries are known,
/// slot by slot, so that filling it reads and writes memory in order.
class PropertyTable {
public:
    /// Which of two entries under one key counts: an XML list replaces a
    /// value under a key it has seen, a binary list finds its first entry.
    enum class Repeats { FirstCounts, LastCounts };

    /// `textBytes`: how long the keys and string values may be together at
    /// most, so that their text is made once and never moved.
    PropertyTable(Repeats repeats, size_t textBytes);

    void Add(std::string_view key, const PropertyValue& value);
    /// Makes the entries added so far the ones found; called once, after the last Add.
    void Index();
    std::optional<PropertyValue> Find(std::string_view key) const;

    /// Calls `visit` with the key and value of each entry that counts, in no
    /// particular order.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (const Slot& slot : slots_) {
            if (slot.entry != 0)
                visit(TextOf(entries_[slot.entry - 1].key), ValueOf(entries_[slot.entry - 1]));
        }
    }

private:
    /// A part of `texts_`.
    struct Text {
        uint32_t start;
        uint32_t length;
    };
    struct Entry {
        Text key;
        std::variant<PropertyValue::Other, bool, int64_t, double, Text> value;
    };
    /// An entry's index plus one (0 for an empty slot), beside the low half
    /// of its key's hash, so that a probe seldom reads an entry that is not
    /// the one.
    struct Slot {
        uint32_t entry = 0;
        uint32_t hash = 0;
    };

    Text Keep(std::string_view text);
    std::string_view TextOf(Text text) const { return std::string_view(texts_).substr(text.start, text.length); }
    PropertyValue ValueOf(const Entry& entry) const;
    /// The slot that holds `key`, or the empty slot where it would go.
    size_t SlotOf(std::string_view key, uint32_t hash) const;
    void Place(uint32_t entry);

    Repeats repeats_;
    std::string texts_;
    /// In blocks: an entry is never moved once made.
    std::deque<Entry> entries_;
    std::vector<uint32_t> hashes_;
    std::vector<Slot> slots_;
};

} // namespace plat
