#pragma once

#include "PropertyList.h"

#include <type_traits>
#include <utility>

namespace plat {

/// A value built in place; a temporary PropertyValue trips GCC 12's
/// maybe-uninitialized analysis of the variant.
template <typename T>
PropertyValue MakePropertyValue(T&& content)
{
    PropertyValue result;
    result.value.emplace<std::decay_t<T>>(std::forward<T>(content));
    return result;
}

} // namespace plat
