#include "XmlText.h"

#include "UTF8.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace plat {
namespace {

// Matched by their beginning only: "&ampere;" reads as "&".
constexpr std::array<std::pair<std::string_view, char>, 5> kNamedReferences = {{
    {"amp", '&'}, {"apos", '\''}, {"quot", '"'}, {"lt", '<'}, {"gt", '>'},
}};
// "&#" with up to seven characters after it.
constexpr size_t kLongestNumericReference = 8;
constexpr unsigned long kLastCodePoint = 0x10FFFF;

} // namespace

bool XmlText::AppendPiece(std::string& text, std::string_view piece, bool cdata)
{
    const std::string_view kept = piece.substr(0, piece.find('\0'));
    const size_t padding = piece.size() - kept.size();
    size_t next = 0;
    while (!cdata) {
        const size_t ampersand = kept.find('&', next);
        // A '&' in the piece's last place is kept as it is.
        if (ampersand == std::string_view::npos || ampersand + 1 >= piece.size())
            break;
        const size_t semicolon = kept.find(';', ampersand);
        if (semicolon == std::string_view::npos)
            return false;
        text.append(kept.substr(next, ampersand - next));
        if (!AppendReference(text, kept.substr(ampersand + 1, semicolon - ampersand - 1)))
            return false;
        next = semicolon + 1;
    }
    text.append(kept.substr(next));
    text.append(padding, '\0');
    return true;
}

bool XmlText::AppendReference(std::string& text, std::string_view name)
{
    if (name.empty())
        return false;
    for (const auto& [prefix, character] : kNamedReferences) {
        if (name.starts_with(prefix)) {
            text += character;
            return true;
        }
    }
    return name.front() == '#' && AppendNumericReference(text, name);
}

// "#65" or "#x41", the number read as strtoull reads it (space and a sign
// before the digits, "0x" after the 'x'); it must end at the ';'.
bool XmlText::AppendNumericReference(std::string& text, std::string_view name)
{
    if (name.size() > kLongestNumericReference)
        return false;
    const bool hexadecimal = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hexadecimal ? 2 : 1);
    if (digits.empty())
        return false;
    std::array<char, kLongestNumericReference + 1> terminated {};
    digits.copy(terminated.data(), digits.size());
    char* end = nullptr;
    const unsigned long long code = std::strtoull(terminated.data(), &end, hexadecimal ? 16 : 10);
    if (code == 0 || code > kLastCodePoint || end != terminated.data() + digits.size())
        return false;
    AppendUTF8(text, static_cast<uint32_t>(code));
    return true;
}

} // namespace plat
