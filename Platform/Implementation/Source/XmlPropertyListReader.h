#pragma once

#include "PropertyListReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Reads an XML property list where libplist 2.2 splits it: only double
/// quotes hide a '>' inside a tag, a comment ends at the first "-->", a
/// processing instruction at the first "?>" outside double quotes, a plain
/// value's text runs to its closing tag past comments and CDATA sections,
/// names compare as C strings, and values after an empty root container go
/// into it. Every value is counted, dictionary keys included.
class XmlPropertyListReader {
public:
    static PropertyListReader::Result Read(std::string_view text, const PropertyListBounds& bounds);

private:
    using Outcome = PropertyListReader::Outcome;

    enum class Step { Continue, Done, Malformed, PastTheBounds };
    enum class Element : uint8_t { PropertyList, Dictionary, Array };
    enum class Kind { Dictionary, Array, Integer, Real, True, False, String, Key, Data, Date };

    /// A start or end tag: its name as a C string, and how long it is in the text.
    struct Tag {
        std::string_view name;
        size_t length;
        bool empty;
    };

    XmlPropertyListReader(std::string_view text, const PropertyListBounds& bounds);

    PropertyListReader::Result Run();
    PropertyListReader::Result Finish(Step last);
    Step Markup();
    Step ProcessingInstruction();
    Step Declaration();
    Step DocumentType();
    Step StartOrEndTag();
    Step PropertyListStart(bool empty);
    Step PropertyListEnd();
    Step Closing(std::string_view name);
    Step Value(const Tag& tag);
    Step Container(Kind kind, bool empty);
    Step PlainValue(Kind kind, const Tag& tag);
    std::optional<PropertyValue> ReadPlainValue(Kind kind, const Tag& tag);
    Step AddToParent(PropertyValue value);
    bool BuildsRootEntries() const;

    enum class TextUse { Check, Raw, Decoded };
    bool ReadText(const Tag& tag, bool skipWhitespace, TextUse use, std::string& text);
    bool TakePiece(std::string_view piece, bool cdata, TextUse use, std::string& text) const;
    bool ReadClosingTag(const Tag& tag);

    void FindString(std::string_view marker, bool skipQuotes);
    void FindAny(std::string_view stops, bool skipQuotes);
    void SkipWhitespace();
    bool At(std::string_view prefix) const;
    bool Ended() const { return position_ >= text_.size(); }

    std::string_view text_;
    PropertyListBounds bounds_;
    size_t position_ = 0;
    /// The elements open, "plist" among them.
    std::vector<Element> open_;
    /// The containers from the root to the one the next value goes into.
    std::vector<Kind> parents_;
    std::optional<Kind> root_;
    std::optional<std::string> key_;
    bool contentSincePropertyList_ = false;
    uint64_t values_ = 0;
    std::shared_ptr<PropertyTable> entries_;
};

} // namespace plat
