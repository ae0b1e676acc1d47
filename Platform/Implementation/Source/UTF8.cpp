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
        U8_NEXT_OR_FFFD(data, offset, length, character);
        char encoded[U8_MAX_LENGTH];
        int32_t encodedLength = 0;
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
        units += static_cast<size_t>(U16_LENGTH(character));
    }
    return units;
}

} // namespace plat
