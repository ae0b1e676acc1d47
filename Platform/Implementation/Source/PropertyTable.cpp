#include "PropertyTable.h"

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
constexpr size_t kFirstSlots = 16;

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

} // namespace

void PropertyTable::Add(std::string key, PropertyValue value)
{
    key.resize(UpToNul(key).size());
    if (entries_.size() * 2 >= slots_.size())
        Grow();
    const uint32_t hash = Hash(key);
    Slot& slot = slots_[SlotOf(key, hash)];
    if (slot.entry == 0) {
        entries_.push_back({std::move(key), std::move(value)});
        slot = {static_cast<uint32_t>(entries_.size()), hash};
    } else if (repeats_ == Repeats::LastCounts) {
        entries_[slot.entry - 1].value = std::move(value);
    }
}

const PropertyValue* PropertyTable::Find(std::string_view key) const
{
    if (slots_.empty())
        return nullptr;
    key = UpToNul(key);
    const Slot& slot = slots_[SlotOf(key, Hash(key))];
    return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1].value;
}

size_t PropertyTable::SlotOf(std::string_view key, uint32_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t index = hash & mask;; index = (index + 1) & mask) {
        const Slot& slot = slots_[index];
        if (slot.entry == 0 || (slot.hash == hash && entries_[slot.entry - 1].key == key))
            return index;
    }
}

// Twice as many slots as entries at least, so that a probe ends soon.
void PropertyTable::Grow()
{
    std::vector<Slot> slots(slots_.empty() ? kFirstSlots : slots_.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.entry == 0)
            continue;
        size_t free = slot.hash & mask;
        while (slots[free].entry != 0)
            free = (free + 1) & mask;
        slots[free] = slot;
    }
    slots_ = std::move(slots);
}

} // namespace plat
