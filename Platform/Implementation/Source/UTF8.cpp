/*
 * Converts text to and from UTF-8 with ICU's macros. MakeValidUTF8 decodes the bytes and
 * re-encodes each code point, putting U+FFFD in place of every ill-formed sequence. UTF16Length
 * runs the same decoding and counts the UTF-16 units it would take. AppendUTF8 encodes a single
 * code point by hand.
 */
#include "UTF8.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace plat {

std::string MakeValidUTF8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t offset = 0;
    while (offset < length) {
        UChar32 character;
        // U8_NEXT_OR_FFFD always moves offset forward at least one byte, so the loop ends; an
        // ill-formed sequence comes back as U+FFFD.
        U8_NEXT_OR_FFFD(data, offset, length, character);
        char encoded[U8_MAX_LENGTH];
        int32_t encodedLength = 0;
        // The unchecked append is enough here, because character is either a decoded scalar value
        // or U+FFFD, and both fit in U8_MAX_LENGTH bytes.
        U8_APPEND_UNSAFE(encoded, encodedLength, character);
        text.append(encoded, static_cast<size_t>(encodedLength));
    }
    return text;
}

size_t UTF16Length(std::string_view text)
{
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    size_t units = 0;
    int32_t offset = 0;
    while (offset < length) {
        UChar32 character;
        U8_NEXT_OR_FFFD(data, offset, length, character);
        // Supplementary characters take two units and all others one: a 4-byte emoji counts 2, and
        // a stray 0xFF byte counts 1 as U+FFFD.
        units += static_cast<size_t>(U16_LENGTH(character));
    }
    return units;
}

// The byte count is chosen by range. For example, 0xE9 becomes 0xC3 0xA9, and 0x20AC becomes 0xE2
// 0x82 0xAC.
void AppendUTF8(std::string& text, uint32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace plat
