#include "PropertyList.h"

#include "PropertyListLimits.h"
#include "UniqueFd.h"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

static_assert(PropertyList::kMaxNesting < UINT16_MAX && PropertyList::kMaxFileSize < UINT32_MAX
                  && PropertyList::kMaxValues < UINT32_MAX && PropertyList::kMaxTextBytes < UINT32_MAX,
              "the limits fit the sizes that PropertyListLimits keeps");

// The whole file, or nothing when it is no regular file, a read fails (a
// damaged disk) or it holds more than `maxSize` bytes, whatever size it
// reports: files in /proc report 0 and read on.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, size_t maxSize)
{
    // Without blocking: a FIFO put in the file's place would hold the open.
    UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!file.IsValid() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<uintmax_t>(info.st_size) > maxSize)
        return std::nullopt;
    std::vector<uint8_t> bytes(std::max<size_t>(static_cast<size_t>(info.st_size) + 1, 4096));
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxSize)
                return std::nullopt;
            bytes.resize(std::min(bytes.size() * 2, maxSize + 1));
        }
        const ssize_t got = read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maxSize)
        return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

// Builds the value in place; a temporary PropertyValue trips GCC 12's
// maybe-uninitialized analysis of the variant.
template <typename T>
PropertyValue Make(T&& content)
{
    PropertyValue result;
    result.value.emplace<std::decay_t<T>>(std::forward<T>(content));
    return result;
}

PropertyValue Convert(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Make(flag != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer unsigned; negative ones wrap around.
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return Make(static_cast<int64_t>(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return Make(number);
    }
    case PLIST_STRING: {
        // By pointer and length: the copying accessor aborts on a string
        // that holds a NUL character.
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return Make(text ? std::string(text, length) : std::string());
    }
    default:
        return Make(PropertyValue::Other {});
    }
}

} // namespace

bool PropertyValue::IsNumber() const
{
    return std::holds_alternative<bool>(value) || std::holds_alternative<int64_t>(value)
        || std::holds_alternative<double>(value);
}

bool PropertyValue::BoolValue() const
{
    if (auto flag = std::get_if<bool>(&value))
        return *flag;
    if (auto integer = std::get_if<int64_t>(&value))
        return *integer != 0;
    if (auto real = std::get_if<double>(&value))
        return *real != 0.0;
    return false;
}

std::optional<PropertyValue> PropertyDictionary::Find(const std::string& key) const
{
    plist_t item = plist_dict_get_item(static_cast<plist_t>(root_.get()), key.c_str());
    if (!item)
        return std::nullopt;
    return Convert(item);
}

std::optional<PropertyDictionary> PropertyList::DictionaryFromBytes(std::span<const uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > kMaxFileSize)
        return std::nullopt;
    const PropertyListLimits::Bounds bounds {static_cast<uint16_t>(kMaxNesting),
                                             static_cast<uint32_t>(std::min(bytes.size(), kMaxValues)),
                                             static_cast<uint32_t>(kMaxTextBytes)};
    if (!PropertyListLimits::IsWithinLimits(bytes, bounds))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    std::shared_ptr<void> owner(root, [](void* node) { plist_free(static_cast<plist_t>(node)); });
    if (plist_get_node_type(root) != PLIST_DICT)
        return std::nullopt;
    return PropertyDictionary(std::move(owner));
}

std::optional<PropertyDictionary> PropertyList::ReadDictionary(const std::string& path)
{
    std::optional<std::vector<uint8_t>> bytes = ReadFile(path, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    return DictionaryFromBytes(*bytes);
}

} // namespace plat
