#include "Format.h"

namespace plat {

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
