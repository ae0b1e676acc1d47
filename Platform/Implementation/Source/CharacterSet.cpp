/*
 * Character sets tested by Unicode general category; Trim strips members from both ends of UTF-8
 * text.
 */
#include "CharacterSet.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace plat {
namespace {

bool IsAlphanumeric(char32_t character)
{
    const uint32_t categoryMask = U_GET_GC_MASK(static_cast<UChar32>(character));
    // Letters, marks and numbers of any script count as alphanumeric.
    return (categoryMask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

} // namespace

CharacterSet CharacterSet::Alphanumeric()
{
    return CharacterSet(Kind::Alphanumeric, false);
}

bool CharacterSet::Contains(char32_t character) const
{
    // inverted_ flips membership, turning the set into its complement.
    return IsAlphanumeric(character) != inverted_;
}

std::string CharacterSet::Trim(std::string_view text) const
{
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());

    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 character;
        // Ill-formed bytes decode as U+FFFD, which is not alphanumeric, so trimming with the
        // alphanumeric set stops there.
        U8_NEXT_OR_FFFD(data, next, length, character);
        if (!Contains(static_cast<char32_t>(character)))
            break;
        begin = next;
    }
    int32_t end = length;
    // end never passes begin, so text made only of members trims to an empty string. Example with
    // the alphanumeric set: "ab-cd" gives begin 2 and end 3, hence "-".
    while (end > begin) {
        int32_t previous = end;
        UChar32 character;
        U8_PREV_OR_FFFD(data, begin, previous, character);
        if (!Contains(static_cast<char32_t>(character)))
            break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

} // namespace plat
