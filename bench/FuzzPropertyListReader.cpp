// Arbitrary bytes read as a property list by the programs' reader and by
// libplist 2.2, the reader it stands in for, which must agree: on whether
// the bytes are a list at all and whether its root is a dictionary, on that
// dictionary's keys and plain values, and on the size of the tree, which
// decides whether a list is read. libplist builds every value of the tree,
// a copy of a shared object for every reference to it, so it is only asked
// when our reader has found the tree small enough to build.
//
// Where the two differ on purpose the comparison allows it:
// - a binary list whose object table lists more objects than the value
//   bound is refused unread (no writer lists objects it never refers to);
// - an XML list counts every value it holds, those that libplist drops
//   again (a value replaced under a repeated key, a key left without a
//   value) included, so it may meet a bound that libplist's tree does not.

#include "PropertyList.h"
#include "PropertyListReader.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using plat::PropertyListBounds;
using plat::PropertyListReader;
using Outcome = PropertyListReader::Outcome;

constexpr PropertyListBounds kProductBounds {plat::PropertyList::kMaxNesting, plat::PropertyList::kMaxValues,
                                             plat::PropertyList::kMaxTextBytes};
// A tree within these takes libplist a few megabytes and milliseconds.
constexpr PropertyListBounds kAffordableBounds {plat::PropertyList::kMaxNesting, 65536,
                                                plat::PropertyList::kMaxTextBytes};
// Bounds that lists of a few kilobytes reach, to check the counting at its edges.
constexpr PropertyListBounds kSmallBounds {16, 256, plat::PropertyList::kMaxTextBytes};

void Expect(bool agreed, const char* what)
{
    if (!agreed) {
        std::fprintf(stderr, "The readers disagree: %s\n", what);
        std::abort();
    }
}

struct TreeSize {
    uint64_t values = 0;
    uint64_t depth = 0;
};

// libplist's tree, dictionary keys counted as values, walked without recursion.
TreeSize SizeOf(plist_t root)
{
    TreeSize size;
    std::vector<std::pair<plist_t, uint64_t>> pending {{root, 1}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        ++size.values;
        size.depth = std::max(size.depth, level);
        const plist_type type = plist_get_node_type(node);
        if (type == PLIST_ARRAY) {
            plist_array_iter items = nullptr;
            plist_array_new_iter(node, &items);
            for (plist_t item = nullptr; plist_array_next_item(node, items, &item), item;)
                pending.emplace_back(item, level + 1);
            std::free(items);
        } else if (type == PLIST_DICT) {
            plist_dict_iter items = nullptr;
            plist_dict_new_iter(node, &items);
            // Without its key: libplist asserts on a key that holds a NUL character.
            for (plist_t item = nullptr; plist_dict_next_item(node, items, nullptr, &item), item;) {
                ++size.values;
                pending.emplace_back(item, level + 1);
            }
            std::free(items);
        }
    }
    return size;
}

bool SameValue(const plat::PropertyValue& ours, plist_t theirs)
{
    switch (plist_get_node_type(theirs)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(theirs, &flag);
        const bool* our = std::get_if<bool>(&ours.value);
        return our && *our == (flag != 0);
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(theirs, &number);
        const int64_t* our = std::get_if<int64_t>(&ours.value);
        return our && *our == static_cast<int64_t>(number);
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(theirs, &number);
        const double* our = std::get_if<double>(&ours.value);
        return our && std::memcmp(our, &number, sizeof number) == 0;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(theirs, &length);
        const std::string* our = ours.String();
        return our && *our == std::string_view(text, length);
    }
    default:
        return std::holds_alternative<plat::PropertyValue::Other>(ours.value);
    }
}

void CompareEntries(const plat::PropertyTable& ours, plist_t theirs, const plat::PropertyDictionary& product)
{
    std::vector<std::string> keys;
    ours.ForEach([&](std::string_view key, const plat::PropertyValue& value) {
        keys.emplace_back(key);
        plist_t item = plist_dict_get_item(theirs, keys.back().c_str());
        Expect(item != nullptr, "a key of ours is missing from libplist's dictionary");
        Expect(SameValue(value, item), "a value differs");
        std::optional<plat::PropertyValue> found = product.Find(keys.back());
        Expect(found && SameValue(*found, item), "the product's lookup differs");
    });
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    plist_dict_iter items = nullptr;
    plist_dict_new_iter(theirs, &items);
    for (plist_t item = nullptr; plist_dict_next_item(theirs, items, nullptr, &item), item;) {
        plist_t key = plist_dict_item_get_key(item);
        const bool ours = std::binary_search(keys.begin(), keys.end(), key, [](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>)
                return plist_key_val_compare(b, a.c_str()) > 0;
            else
                return plist_key_val_compare(a, b.c_str()) < 0;
        });
        Expect(ours, "a key of libplist's dictionary is missing from ours");
    }
    std::free(items);
}

uint64_t BinaryObjectCount(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 40 || std::memcmp(bytes.data(), "bplist00", 8) != 0)
        return 0;
    uint64_t count = 0;
    for (uint8_t byte : bytes.subspan(bytes.size() - 24, 8))
        count = count << 8 | byte;
    return count;
}

// With small bounds: a binary list's tree is counted as libplist builds
// it, an XML list's at least as large.
void CompareCounting(std::span<const uint8_t> bytes, plist_t theirs, Outcome affordable)
{
    const Outcome small = PropertyListReader::Read(bytes, kSmallBounds).outcome;
    if (!theirs) {
        Expect(small == Outcome::Malformed || small == Outcome::PastTheBounds, "a malformed list reads");
        return;
    }
    const TreeSize size = SizeOf(theirs);
    Expect(size.values <= kAffordableBounds.values && size.depth <= kAffordableBounds.nesting,
           "libplist's tree is larger than ours");
    const bool past = size.values > kSmallBounds.values || size.depth > kSmallBounds.nesting;
    const bool binary = bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist00", 8) == 0;
    if (binary && BinaryObjectCount(bytes) > kSmallBounds.values)
        Expect(small == Outcome::PastTheBounds, "a long object table is read");
    else if (binary)
        Expect((small == Outcome::PastTheBounds) == past, "the binary tree is counted otherwise");
    else if (past)
        Expect(small == Outcome::PastTheBounds, "the XML tree is counted smaller");
    if (small != Outcome::PastTheBounds)
        Expect(small == affordable, "the outcome depends on bounds that were not met");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<plat::PropertyDictionary> product = plat::PropertyList::DictionaryFromBytes(bytes);
    const PropertyListReader::Result full = PropertyListReader::Read(bytes, kProductBounds);
    Expect(product.has_value() == (full.outcome == Outcome::Dictionary), "the product reads otherwise");
    const PropertyListReader::Result affordable = PropertyListReader::Read(bytes, kAffordableBounds);
    if (affordable.outcome == Outcome::PastTheBounds)
        return 0;
    Expect(full.outcome == affordable.outcome, "the outcome depends on bounds that were not met");

    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &root);
    const std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    switch (affordable.outcome) {
    case Outcome::Malformed:
        Expect(root == nullptr, "libplist reads a list that ours finds malformed");
        break;
    case Outcome::NotADictionary:
        Expect(root && plist_get_node_type(root) != PLIST_DICT, "libplist reads a dictionary or nothing");
        break;
    case Outcome::Dictionary:
        Expect(root && plist_get_node_type(root) == PLIST_DICT, "libplist reads no dictionary");
        CompareEntries(*affordable.dictionary, root, *product);
        break;
    case Outcome::PastTheBounds:
        break;
    }
    CompareCounting(bytes, root, affordable.outcome);
    return 0;
}
