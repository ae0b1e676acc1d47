#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

/// Measures the tree that libplist's XML reader would build from a text,
/// without building it. It splits the text exactly where that reader does:
/// only double quotes hide a '>' inside a tag, a comment ends at the first
/// "-->", a processing instruction at the first "?>" outside double quotes,
/// and the text of a plain value is read up to its closing tag, past comments
/// and CDATA sections. Anything the reader would fail on is refused, so that
/// no guess is ever taken for a measure, and so is a tree past the limits.
class XmlPropertyListScan {
public:
    /// Whether libplist would build a tree from `text` with no value deeper
    /// than `maxNesting` (the root value is level 1) and at most `maxValues`
    /// values, dictionary keys included. False too when it would fail to read it.
    static bool IsWithinLimits(std::string_view text, size_t maxNesting, uint64_t maxValues);

private:
    enum class Step { Continue, Done, Refuse };

    XmlPropertyListScan(std::string_view text, size_t maxNesting, uint64_t maxValues);

    bool Run();
    Step Markup();
    Step ProcessingInstruction();
    Step Declaration();
    Step Element();
    Step PropertyListTag(bool empty);
    Step PropertyListEnd();
    Step Value(std::string_view name, bool empty);
    Step Closing(std::string_view name);
    bool SkipText(std::string_view name);

    bool FindPlain(std::string_view marker);
    bool FindOutsideQuotes(std::string_view marker);
    void SkipUntilAnyOutsideQuotes(std::string_view stops);
    void SkipUntilAny(std::string_view stops);
    void SkipWhitespace();
    bool At(std::string_view prefix) const;

    std::string_view text_;
    size_t maxNesting_;
    uint64_t maxValues_;
    size_t position_ = 0;
    /// The names of the elements open, as the reader keeps them.
    std::vector<std::string_view> open_;
    /// The level of the value that the next value goes into; 0 before the root.
    size_t parentLevel_ = 0;
    uint64_t values_ = 0;
    bool rootSeen_ = false;
    bool contentSincePropertyList_ = false;
};

} // namespace plat
