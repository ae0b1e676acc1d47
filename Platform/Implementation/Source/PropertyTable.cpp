#include "PropertyTable.h"

#include "MakePropertyValue.h"

#include <array>
#include <cstring>
#include <random>

namespace plat {
namespace {

// Polynomial hashing modulo the prime 2^61 - 1 at a point drawn once per
// process, over the key's 7-byte pieces and its length: two different keys
// of n pieces collide with a chance of at most (n + 1) / 2^61, whatever the
// file holds.
constexpr uint64_t kPrime = (uint64_t(1) << 61) - 1;
constexpr size_t kPieceSize = 7;
constexpr unsigned kFewestSlotBits = 4;
constexpr unsigned kDigitBits = 11;

uint64_t ModPrime(unsigned __int128 value)
{
    value = (value & kPrime) + (value >> 61);
    value = (value & kPrime) + (value >> 61);
    const auto reduced = static_cast<uint64_t>(value);
    return reduced >= kPrime ? reduced - kPrime : reduced;
}

uint64_t HashPoint()
{
    static const uint64_t point = [] {
        std::random_device device;
        std::uniform_int_distribution<uint64_t> draw(uint64_t(1) << 32, kPrime - 1);
        return draw(device);
    }();
    return point;
}

// A fixed mixing of the bits (MurmurHash3's finaliser), so that keys in a
// pattern, such as numbered keys, do not gather in neighbouring slots.
uint64_t Mix(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ull;
    return value ^ value >> 33;
}

// The low half: the table has fewer than 2^32 slots.
uint32_t Hash(std::string_view key)
{
    const uint64_t point = HashPoint();
    uint64_t hash = 0;
    for (size_t start = 0; start < key.size(); start += kPieceSize) {
        uint64_t piece = 0;
        std::memcpy(&piece, key.data() + start, std::min(kPieceSize, key.size() - start));
        hash = ModPrime(static_cast<unsigned __int128>(hash) * point + piece);
    }
    return static_cast<uint32_t>(Mix(ModPrime(static_cast<unsigned __int128>(hash) * point + key.size())));
}

std::string_view UpToNul(std::string_view key)
{
    return key.substr(0, key.find('\0'));
}

// Items of a slot (high half) and an entry (low half), sorted by slot and,
// for one slot, in the order they came, by a radix sort of 11 bits a pass.
void SortBySlot(std::vector<uint64_t>& items, unsigned slotBits)
{
    constexpr uint64_t kDigitMask = (uint64_t(1) << kDigitBits) - 1;
    std::vector<uint64_t> sorted(items.size());
    for (unsigned shift = 32; shift < 32 + slotBits; shift += kDigitBits) {
        std::array<size_t, (size_t(1) << kDigitBits) + 1> starts {};
        for (uint64_t item : items)
            ++starts[(item >> shift & kDigitMask) + 1];
        for (size_t digit = 1; digit < starts.size(); ++digit)
            starts[digit] += starts[digit - 1];
        for (uint64_t item : items)
            sorted[starts[item >> shift & kDigitMask]++] = item;
        items.swap(sorted);
    }
}

} // namespace

PropertyTable::PropertyTable(Repeats repeats, size_t textBytes)
    : repeats_(repeats)
{
    texts_.reserve(textBytes);
}

void PropertyTable::Add(std::string_view key, const PropertyValue& value)
{
    key = UpToNul(key);
    hashes_.push_back(Hash(key));
    Entry entry {Keep(key), PropertyValue::Other {}};
    std::visit(
        [&](const auto& content) {
            if constexpr (std::is_same_v<std::decay_t<decltype(content)>, std::string>)
                entry.value = Keep(content);
            else
                entry.value = content;
        },
        value.value);
    entries_.push_back(entry);
}

// Twice as many slots as entries at least, so that a probe ends soon.
void PropertyTable::Index()
{
    unsigned slotBits = kFewestSlotBits;
    while ((size_t(1) << slotBits) < entries_.size() * 2)
        ++slotBits;
    slots_.assign(size_t(1) << slotBits, Slot {});
    const uint64_t mask = slots_.size() - 1;
    std::vector<uint64_t> items(entries_.size());
    for (size_t entry = 0; entry < items.size(); ++entry)
        items[entry] = (hashes_[entry] & mask) << 32 | entry;
    SortBySlot(items, slotBits);
    for (uint64_t item : items)
        Place(static_cast<uint32_t>(item));
    hashes_ = {};
}

std::optional<PropertyValue> PropertyTable::Find(std::string_view key) const
{
    if (slots_.empty())
        return std::nullopt;
    key = UpToNul(key);
    const Slot& slot = slots_[SlotOf(key, Hash(key))];
    if (slot.entry == 0)
        return std::nullopt;
    return ValueOf(entries_[slot.entry - 1]);
}

PropertyTable::Text PropertyTable::Keep(std::string_view text)
{
    const Text kept {static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size())};
    texts_.append(text);
    return kept;
}

PropertyValue PropertyTable::ValueOf(const Entry& entry) const
{
    return std::visit(
        [&](const auto& content) {
            if constexpr (std::is_same_v<std::decay_t<decltype(content)>, Text>)
                return MakePropertyValue(std::string(TextOf(content)));
            else
                return MakePropertyValue(content);
        },
        entry.value);
}

size_t PropertyTable::SlotOf(std::string_view key, uint32_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t index = hash & mask;; index = (index + 1) & mask) {
        const Slot& slot = slots_[index];
        if (slot.entry == 0 || (slot.hash == hash && TextOf(entries_[slot.entry - 1].key) == key))
            return index;
    }
}

// Entries under one key share a slot to start from and come in the order
// they were added: the first is kept, or each later one takes its place.
void PropertyTable::Place(uint32_t entry)
{
    const uint32_t hash = hashes_[entry];
    Slot& slot = slots_[SlotOf(TextOf(entries_[entry].key), hash)];
    if (slot.entry == 0 || repeats_ == Repeats::LastCounts)
        slot = {entry + 1, hash};
}

} // namespace plat
