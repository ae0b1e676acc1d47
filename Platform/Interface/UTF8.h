#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

/// Text made from bytes that should be UTF-8: every ill-formed sequence (a
/// cut inside a multi-byte character, a stray byte, an overlong form, a
/// surrogate, a value above U+10FFFF) becomes U+FFFD, one per maximal
/// ill-formed subpart as Unicode recommends; well-formed text stays as it is.
std::string MakeValidUTF8(std::string_view bytes);

/// The length of valid UTF-8 text in UTF-16 code units: characters outside
/// the Basic Multilingual Plane count two.
size_t UTF16Length(std::string_view text);

/// Appends the UTF-8 form of the code point `code` (at most U+10FFFF) to
/// `text`. A surrogate is encoded like any other code point, in three bytes,
/// as property-list writers do for one that stands alone.
void AppendUTF8(std::string& text, uint32_t code);

} // namespace plat
