/*
 * Returns the message, or the dynamic type's name when the message is null or empty.
 */
#include "zel/Exception.h"

namespace zel {

const char* Exception::what() const noexcept
{
    if (message_ && *message_ != '\0')
        return message_;
    return typeid(*this).name();
}

} // namespace zel
