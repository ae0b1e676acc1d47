#pragma once

#include <string>
#include <string_view>

namespace plat {

/// A set of Unicode characters.
class CharacterSet {
public:
    /// Letters, marks and numbers: the general categories L, M and N.
    static CharacterSet Alphanumeric();
    /// Every character that this set lacks.
    CharacterSet Inverted() const { return CharacterSet(kind_, !inverted_); }

    bool Contains(char32_t character) const;
    /// `text` (UTF-8) without its leading and trailing characters that are in
    /// this set; characters inside stay.
    std::string Trim(std::string_view text) const;

private:
    enum class Kind { Alphanumeric };
    CharacterSet(Kind kind, bool inverted) : kind_(kind), inverted_(inverted) {}

    Kind kind_;
    bool inverted_;
};

} // namespace plat
