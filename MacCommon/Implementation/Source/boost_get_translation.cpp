#include "boost_get_translation.h"

#include "zel/Exception.h"

#include <boost/locale/encoding_utf.hpp>
#include <boost/locale/message.hpp>
#include <boost/mpl/vector.hpp>

#include <exception>
#include <memory>
#include <optional>

namespace global {

uint64_t message_domains = 0;
std::locale translator_locale;

} // namespace global

namespace {

using TranslationException = zel::ExceptionEx<zel::RuntimeException, boost::mpl::vector1<std::exception>>;

// Surrogates, code points above 0x10FFFF and broken UTF-8 sequences are left out.
template <typename To, typename From>
std::basic_string<To> ConvertUtf(const std::basic_string<From>& text)
{
    return boost::locale::conv::utf_to_utf<To>(text, boost::locale::conv::skip);
}

// The first translation that differs from `utf8Id`, highest domain first.
std::optional<std::string> TranslationInDomains(const std::string& utf8Id)
{
    boost::locale::basic_message<char> message(utf8Id);
    for (uint64_t domain = global::message_domains; domain > 0; --domain) {
        std::string translated = message.str(global::translator_locale, static_cast<int32_t>(domain - 1));
        if (translated != utf8Id)
            return translated;
    }
    return std::nullopt;
}

// The toolkit exceptions do not own their texts, so the thrown exception and
// every copy of it share ownership of a copy of the caught what() text.
[[noreturn]] void ThrowAsToolkitException(const std::exception& caught)
{
    auto message = std::make_shared<const std::string>(caught.what());
    throw TranslationException(zel::RuntimeException(std::move(message), "", 0), std::exception(caught));
}

} // namespace

template <>
std::string boost_get_translation<char>(const char* id)
{
    if (!id)
        return {};
    std::optional<std::string> translated;
    try {
        translated = TranslationInDomains(id);
    } catch (const std::exception& caught) {
        ThrowAsToolkitException(caught);
    }
    if (translated)
        return *std::move(translated);
    return id;
}

template <>
std::wstring boost_get_translation<wchar_t>(const wchar_t* id)
{
    if (!id)
        return {};
    try {
        std::wstring wideId = id;
        if (auto translated = TranslationInDomains(ConvertUtf<char>(wideId)))
            return ConvertUtf<wchar_t>(*translated);
        // The id as given: what the conversion left out is still there.
        return wideId;
    } catch (const std::exception& caught) {
        ThrowAsToolkitException(caught);
    }
}
