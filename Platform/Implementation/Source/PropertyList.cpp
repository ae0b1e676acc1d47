#include "PropertyList.h"

#include "PropertyListLimits.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace plat {
namespace {

static_assert(PropertyList::kMaxNesting < UINT16_MAX && PropertyList::kMaxFileSize < UINT32_MAX,
              "the limits fit the sizes that PropertyListLimits keeps");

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
    if (bytes.empty() || bytes.size() > kMaxFileSize
        || !PropertyListLimits::IsWithinLimits(bytes, kMaxNesting, static_cast<uint32_t>(bytes.size())))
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
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<uintmax_t>(info.st_size) > kMaxFileSize)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return DictionaryFromBytes(bytes);
}

} // namespace plat
