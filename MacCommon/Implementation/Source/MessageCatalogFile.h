#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The bytes of one GNU gettext catalog (.mo) file, checked for the structure
/// that Boost.Locale's reader takes on trust: it follows the offsets inside the
/// file without checking them, so a malformed catalog makes it read outside
/// the file.
class MessageCatalogFile {
public:
    /// The file at `path`, read as Boost.Locale reads it; nothing when it
    /// cannot be opened for reading. A file without the magic number, or one
    /// that cannot be read whole, holds no bytes.
    static std::optional<MessageCatalogFile> Read(const std::string& path);

    explicit MessageCatalogFile(std::string bytes);

    /// Whether the magic number is there, the header, both string tables,
    /// every string with the NUL right behind it and the hash table lie inside
    /// the file, every hash entry names one of the strings, and the plural
    /// formula is short enough to compile.
    bool IsWellFormed() const;

private:
    enum class ByteOrder { Little, Big };
    static std::optional<ByteOrder> ByteOrderOf(std::string_view bytes);

    uint32_t Word(uint64_t offset) const;
    bool Holds(uint64_t offset, uint64_t length) const;
    bool HoldsStringTable(uint64_t tableOffset, uint32_t count) const;
    bool HoldsString(uint64_t entryOffset) const;
    bool HoldsHashTable(uint32_t count) const;
    bool HasShortPluralFormula() const;

    std::string bytes_;
    std::optional<ByteOrder> byteOrder_; // nothing without the magic number
};
