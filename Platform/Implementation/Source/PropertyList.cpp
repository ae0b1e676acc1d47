/*
 * Loads a property list whose root is a dictionary, from a file or from bytes. ReadDictionary
 * reads a regular file of at most kMaxFileSize bytes. DictionaryFromBytes checks the size again,
 * then passes the bytes and the nesting, value-count and text-size limits to PropertyListReader.
 * Only a Dictionary outcome yields a result. PropertyValue's accessors inspect its variant and
 * treat bool, integer and real alike as numbers.
 */
#include "PropertyList.h"

#include "PropertyListReader.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// DictionaryFromBytes narrows these limits to exactly these widths, so they must fit.
static_assert(PropertyList::kMaxNesting < UINT16_MAX && PropertyList::kMaxValues < UINT32_MAX
                  && PropertyList::kMaxTextBytes < UINT32_MAX,
              "the limits fit the sizes that PropertyListBounds keeps");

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
    // One byte beyond the reported size, and at least 4096. A file that reads exactly its size
    // then meets end of file without a resize, and files that report 0 still start with room to
    // read.
    std::vector<uint8_t> bytes(std::max<size_t>(static_cast<size_t>(info.st_size) + 1, 4096));
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The buffer is full and already larger than maxSize, so at least maxSize + 1 bytes
            // were read and the file is too large.
            if (bytes.size() > maxSize)
                return std::nullopt;
            // Growth is capped at maxSize + 1, since one byte past the limit is enough to tell.
            // With maxSize 10000 the sizes run 4096, 8192, then 10001.
            bytes.resize(std::min(bytes.size() * 2, maxSize + 1));
        }
        const ssize_t got = read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    // Reached by a file that filled exactly maxSize + 1 bytes and then hit end of file.
    if (filled > maxSize)
        return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

} // namespace

bool PropertyValue::IsNumber() const
{
    return std::holds_alternative<bool>(value) || std::holds_alternative<int64_t>(value)
        || std::holds_alternative<double>(value);
}

bool PropertyValue::BoolValue() const
{
    // An integer or real counts as true when non-zero, so 0 and 0.0 are false and -1 is true;
    // values that are not numbers give false.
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
    return entries_->Find(key);
}

std::optional<PropertyDictionary> PropertyList::DictionaryFromBytes(std::span<const uint8_t> bytes)
{
    // Empty input is refused before parsing; the size check repeats ReadFile's, so bytes from any
    // source meet the same limit.
    if (bytes.empty() || bytes.size() > kMaxFileSize)
        return std::nullopt;
    // The narrowing casts are exact because of the static_assert above.
    const PropertyListBounds bounds {static_cast<uint16_t>(kMaxNesting), static_cast<uint32_t>(kMaxValues),
                                     static_cast<uint32_t>(kMaxTextBytes)};
    PropertyListReader::Result read = PropertyListReader::Read(bytes, bounds);
    // Any outcome other than Dictionary gives nothing, whatever the reason.
    if (read.outcome != PropertyListReader::Outcome::Dictionary)
        return std::nullopt;
    return PropertyDictionary(std::move(read.dictionary));
}

std::optional<PropertyDictionary> PropertyList::ReadDictionary(const std::string& path)
{
    std::optional<std::vector<uint8_t>> bytes = ReadFile(path, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    return DictionaryFromBytes(*bytes);
}

} // namespace plat
