#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace global {

/// Number of message domains of translator_locale that boost_get_translation
/// asks: indexes 0 to message_domains - 1.
extern uint64_t message_domains;
/// The locale whose message catalogs boost_get_translation asks; at first a
/// copy of the global locale, without catalogs.
extern std::locale translator_locale;

} // namespace global

/// The translation of `id` in the highest domain of global::translator_locale
/// whose result differs from `id`; `id` itself where none does, the empty text
/// for a null `id`. CharType is char (UTF-8) or wchar_t (one code point per
/// element). A std::exception from the message library comes out as
/// zel::ExceptionEx<zel::RuntimeException, boost::mpl::vector1<std::exception>>.
template <typename CharType>
std::basic_string<CharType> boost_get_translation(const CharType* id);

template <>
std::string boost_get_translation<char>(const char* id);
template <>
std::wstring boost_get_translation<wchar_t>(const wchar_t* id);
