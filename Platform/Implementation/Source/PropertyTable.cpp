#include "PropertyTable.h"

#include <random>

namespace plat {
namespace {

// Polynomial hashing modulo the prime 2^61 - 1 at a point drawn once per
// process: two different keys of n bytes collide with a chance of at most
// n / 2^61, whatever the file holds.
constexpr uint64_t kPrime = (uint64_t(1) << 61) - 1;

uint64_t MultiplyModPrime(uint64_t a, uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    const uint64_t sum = static_cast<uint64_t>(product & kPrime) + static_cast<uint64_t>(product >> 61);
    return sum >= kPrime ? sum - kPrime : sum;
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

std::string_view UpToNul(std::string_view key)
{
    return key.substr(0, key.find('\0'));
}

} // namespace

size_t PropertyTable::KeyHash::operator()(std::string_view key) const
{
    const uint64_t point = HashPoint();
    uint64_t hash = 0;
    for (unsigned char byte : key)
        hash = MultiplyModPrime(hash, point) + byte + 1;
    return static_cast<size_t>(hash);
}

void PropertyTable::Add(std::string_view key, PropertyValue value)
{
    key = UpToNul(key);
    if (repeats_ == Repeats::LastCounts)
        entries_.insert_or_assign(std::string(key), std::move(value));
    else
        entries_.try_emplace(std::string(key), std::move(value));
}

const PropertyValue* PropertyTable::Find(std::string_view key) const
{
    auto entry = entries_.find(UpToNul(key));
    return entry == entries_.end() ? nullptr : &entry->second;
}

} // namespace plat
