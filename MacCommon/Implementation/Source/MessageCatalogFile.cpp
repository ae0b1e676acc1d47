#include "MessageCatalogFile.h"

#include <algorithm>
#include <fstream>

namespace {

constexpr uint32_t kMagicNumber = 0x950412de;

// The header: seven words, of which the reader follows these.
constexpr uint64_t kHeaderSize = 28;
constexpr uint64_t kStringCountField = 8;
constexpr uint64_t kOriginalsField = 12;
constexpr uint64_t kTranslationsField = 16;
constexpr uint64_t kHashSizeField = 20;
constexpr uint64_t kHashOffsetField = 24;

// A string table entry is the string's length (without its NUL) and offset.
constexpr uint64_t kStringEntrySize = 8;
constexpr uint64_t kHashEntrySize = 4;

// The library compiles the plural formula by recursion as deep as the formula
// is long, on the caller's stack: 1024 bytes nest at most 512 levels, under
// 1 MiB of stack. Real formulas are a few dozen bytes.
constexpr size_t kLongestPluralFormula = 1024;

uint32_t LittleEndianWord(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint32_t BigEndianWord(const unsigned char* bytes)
{
    return uint32_t(bytes[3]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[0]) << 24;
}

} // namespace

std::optional<MessageCatalogFile> MessageCatalogFile::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return std::nullopt;
    // Like the library, look at the magic number before asking for the size:
    // a folder or a device opens as well but has no size worth reading.
    std::string magic(4, '\0');
    if (!file.read(magic.data(), 4) || !ByteOrderOf(magic))
        return MessageCatalogFile(std::string());
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    file.seekg(0);
    if (size < 0 || !file)
        return MessageCatalogFile(std::string());
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!file.read(bytes.data(), size))
        return MessageCatalogFile(std::string());
    return MessageCatalogFile(std::move(bytes));
}

MessageCatalogFile::MessageCatalogFile(std::string bytes)
    : bytes_(std::move(bytes))
    , byteOrder_(ByteOrderOf(bytes_))
{
}

bool MessageCatalogFile::IsWellFormed() const
{
    if (!byteOrder_ || !Holds(0, kHeaderSize))
        return false;
    uint32_t count = Word(kStringCountField);
    // The library takes the character set from the first translation even
    // when the catalog holds none.
    if (count == 0)
        return false;
    return HoldsStringTable(Word(kOriginalsField), count) && HoldsStringTable(Word(kTranslationsField), count)
        && HoldsHashTable(count) && HasShortPluralFormula();
}

std::optional<MessageCatalogFile::ByteOrder> MessageCatalogFile::ByteOrderOf(std::string_view bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
    if (LittleEndianWord(first) == kMagicNumber)
        return ByteOrder::Little;
    if (BigEndianWord(first) == kMagicNumber)
        return ByteOrder::Big;
    return std::nullopt;
}

// Only for offsets that Holds has checked.
uint32_t MessageCatalogFile::Word(uint64_t offset) const
{
    const auto* word = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
    return byteOrder_ == ByteOrder::Little ? LittleEndianWord(word) : BigEndianWord(word);
}

// Offsets and lengths are added in 64 bits: the library's 32-bit sums wrap
// around past the end of the file.
bool MessageCatalogFile::Holds(uint64_t offset, uint64_t length) const
{
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
}

bool MessageCatalogFile::HoldsStringTable(uint64_t tableOffset, uint32_t count) const
{
    if (!Holds(tableOffset, count * kStringEntrySize))
        return false;
    for (uint64_t index = 0; index < count; ++index) {
        if (!HoldsString(tableOffset + index * kStringEntrySize))
            return false;
    }
    return true;
}

// The library reads an original up to its NUL and a translation by its
// length, and gives the translation on as a NUL-terminated string.
bool MessageCatalogFile::HoldsString(uint64_t entryOffset) const
{
    uint64_t length = Word(entryOffset);
    uint64_t offset = Word(entryOffset + 4);
    return Holds(offset, length + 1) && bytes_[offset + length] == '\0';
}

bool MessageCatalogFile::HoldsHashTable(uint32_t count) const
{
    uint64_t size = Word(kHashSizeField);
    uint64_t offset = Word(kHashOffsetField);
    if (size == 0) // no table: the library looks nothing up in it
        return true;
    // The library steps through the table by a remainder of size - 2.
    if (size == 2 || !Holds(offset, size * kHashEntrySize))
        return false;
    for (uint64_t index = 0; index < size; ++index) {
        // An entry is a string's number plus one, 0 for an empty slot.
        if (Word(offset + index * kHashEntrySize) > count)
            return false;
    }
    return true;
}

// The formula as the library takes it from the header, the first translation
// up to its NUL: after "plural=", up to the first CR, LF or ";".
bool MessageCatalogFile::HasShortPluralFormula() const
{
    constexpr std::string_view kKey = "plural=";
    uint64_t headerOffset = Word(Word(kTranslationsField) + 4);
    std::string_view header(bytes_.data() + headerOffset);
    size_t start = header.find(kKey);
    if (start == std::string_view::npos)
        return true;
    start += kKey.size();
    size_t end = std::min(header.find_first_of("\r\n;", start), header.size());
    return end - start <= kLongestPluralFormula;
}
