#include "PropertyList.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace plat {
namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

std::string TakeString(char* text)
{
    std::string result = text ? text : "";
    free(text);
    return result;
}

std::optional<PropertyValue> Convert(plist_t node, int depth);

// Builds the value in place; a temporary PropertyValue trips GCC 12's
// maybe-uninitialized analysis of the variant.
template <typename T>
std::optional<PropertyValue> Make(T&& content)
{
    std::optional<PropertyValue> result(std::in_place);
    result->value.emplace<std::decay_t<T>>(std::forward<T>(content));
    return result;
}

std::optional<PropertyValue> ConvertArray(plist_t node, int depth)
{
    PropertyValue::Array array;
    uint32_t size = plist_array_get_size(node);
    for (uint32_t i = 0; i < size; ++i) {
        auto item = Convert(plist_array_get_item(node, i), depth + 1);
        if (!item)
            return std::nullopt;
        array.push_back(*std::move(item));
    }
    return Make(std::move(array));
}

std::optional<PropertyValue> ConvertDictionary(plist_t node, int depth)
{
    PropertyValue::Dictionary dictionary;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &key, &item);
        if (!item) {
            free(key);
            break;
        }
        std::string name = TakeString(key);
        auto converted = Convert(item, depth + 1);
        if (!converted) {
            free(iterator);
            return std::nullopt;
        }
        dictionary.emplace(std::move(name), *std::move(converted));
    }
    free(iterator);
    return Make(std::move(dictionary));
}

std::optional<PropertyValue> Convert(plist_t node, int depth)
{
    if (!node || depth > PropertyList::kMaxDepth)
        return std::nullopt;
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
        char* text = nullptr;
        plist_get_string_val(node, &text);
        return Make(TakeString(text));
    }
    case PLIST_ARRAY:
        return ConvertArray(node, depth);
    case PLIST_DICT:
        return ConvertDictionary(node, depth);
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

std::optional<PropertyValue> PropertyList::FromBytes(std::span<const uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > kMaxFileSize)
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<uint32_t>(bytes.size()), &root);
    PlistHandle handle(root);
    return Convert(handle.get(), 0);
}

std::optional<PropertyValue> PropertyList::ReadFile(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<uintmax_t>(info.st_size) > kMaxFileSize)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FromBytes(bytes);
}

std::optional<PropertyValue::Dictionary> PropertyList::ReadDictionary(const std::string& path)
{
    auto root = ReadFile(path);
    if (!root || !root->Dict())
        return std::nullopt;
    return *root->Dict();
}

} // namespace plat
