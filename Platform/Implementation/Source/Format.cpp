#include "Format.h"

#include <algorithm>

namespace plat {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Checks the part of a conversion between "%" and its length or type letter:
/// argument index, flags, width and precision. A leading number followed by
/// "$" is an argument index; every other number is a width or precision.
bool IsBoundedSpec(std::string_view spec)
{
    for (size_t i = 0; i < spec.size();) {
        if (spec[i] == '*')
            return false;
        if (!IsDigit(spec[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        int value = 0;
        for (; i < spec.size() && IsDigit(spec[i]); ++i)
            value = std::min(value * 10 + (spec[i] - '0'), kMaxFieldWidth + 1);
        const bool isArgumentIndex = start == 0 && i < spec.size() && spec[i] == '$';
        if (!isArgumentIndex && value > kMaxFieldWidth)
            return false;
    }
    return true;
}

/// Skips a conversion's length letters and its type as fmt reads them:
/// "h", "hh", "l", "ll", "j", "z", "t" or "L", then one character.
size_t SkipLengthAndType(std::string_view format, size_t i)
{
    if (i < format.size() && (format[i] == 'h' || format[i] == 'l')) {
        const char length = format[i++];
        if (i < format.size() && format[i] == length)
            ++i;
    } else if (i < format.size() && std::string_view("jztL").find(format[i]) != std::string_view::npos) {
        ++i;
    }
    return std::min(i + 1, format.size());
}

} // namespace

// Reads conversions where fmt does: fmt takes a conversion's spec from the
// characters below and fails on a type it does not know, so up to its first
// failure it formats exactly the conversions checked here.
bool IsBoundedPrintfFormat(std::string_view printfFormat, size_t argumentCount)
{
    constexpr std::string_view kSpecCharacters = "0123456789$-+ #.*";
    size_t conversions = 0;
    for (size_t i = printfFormat.find('%'); i != std::string_view::npos; i = printfFormat.find('%', i)) {
        ++i;
        if (i < printfFormat.size() && printfFormat[i] == '%') {
            ++i;
            continue;
        }
        const size_t specEnd = std::min(printfFormat.find_first_not_of(kSpecCharacters, i), printfFormat.size());
        if (!IsBoundedSpec(printfFormat.substr(i, specEnd - i)) || ++conversions > argumentCount)
            return false;
        i = SkipLengthAndType(printfFormat, specEnd);
    }
    return true;
}

std::string ToPrintfFormat(std::string_view format)
{
    std::string result;
    result.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        result += c;
        if (c != '%' || i + 1 >= format.size())
            continue;
        char next = format[++i];
        // "%%" is a literal percent sign: copy it whole so a following "@" stays plain.
        result += next == '@' ? 's' : next;
    }
    return result;
}

} // namespace plat
