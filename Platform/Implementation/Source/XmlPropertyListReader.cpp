#include "XmlPropertyListReader.h"

#include "MakePropertyValue.h"
#include "XmlText.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include <locale.h>

namespace plat {
namespace {

constexpr std::string_view kWhitespace = " \t\r\n";

// As strtod reads it in the "C" locale, whatever locale the program chose.
double ParseReal(const std::string& text)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text.c_str(), nullptr, c);
}

// A sign of its own, then the rest as strtoull reads it in base 0: "-0x10" is -16.
int64_t ParseInteger(const std::string& text)
{
    const char* digits = text.c_str();
    const bool negative = *digits == '-';
    if (negative || *digits == '+')
        ++digits;
    const uint64_t magnitude = std::strtoull(digits, nullptr, 0);
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

} // namespace

PropertyListReader::Result XmlPropertyListReader::Read(std::string_view text, const PropertyListBounds& bounds)
{
    return XmlPropertyListReader(text, bounds).Run();
}

XmlPropertyListReader::XmlPropertyListReader(std::string_view text, const PropertyListBounds& bounds)
    : text_(text)
    , bounds_(bounds)
{
}

PropertyListReader::Result XmlPropertyListReader::Run()
{
    for (;;) {
        SkipWhitespace();
        if (Ended())
            return Finish(open_.empty() ? Step::Done : Step::Malformed);
        if (text_[position_] != '<')
            return Finish(Step::Malformed); // no text between elements
        ++position_;
        if (Ended())
            return Finish(Step::Malformed);
        const Step step = Markup();
        if (step != Step::Continue)
            return Finish(step);
    }
}

PropertyListReader::Result XmlPropertyListReader::Finish(Step last)
{
    if (last == Step::PastTheBounds)
        return {Outcome::PastTheBounds, nullptr};
    if (last == Step::Malformed || !root_)
        return {Outcome::Malformed, nullptr};
    if (*root_ != Kind::Dictionary)
        return {Outcome::NotADictionary, nullptr};
    entries_->Index();
    return {Outcome::Dictionary, entries_};
}

// From just past a '<'.
XmlPropertyListReader::Step XmlPropertyListReader::Markup()
{
    if (At("?"))
        return ProcessingInstruction();
    if (At("!"))
        return Declaration();
    return StartOrEndTag();
}

XmlPropertyListReader::Step XmlPropertyListReader::ProcessingInstruction()
{
    FindString("?>", true);
    if (!At("?>"))
        return Step::Malformed;
    position_ += 2;
    return Step::Continue;
}

// A comment or a document type; any other "<!" is refused.
XmlPropertyListReader::Step XmlPropertyListReader::Declaration()
{
    const size_t left = text_.size() - position_;
    if (left > 3 && At("!--")) {
        position_ += 3;
        FindString("-->", false);
        if (!At("-->"))
            return Step::Malformed;
        position_ += 3;
        return Step::Continue;
    }
    if (left > 8 && At("!DOCTYPE"))
        return DocumentType();
    return Step::Malformed;
}

// Ends at the first '>' outside double quotes, or, with an internal subset,
// at the first "]>" outside them; the text may end before either.
XmlPropertyListReader::Step XmlPropertyListReader::DocumentType()
{
    position_ += 8;
    while (!Ended()) {
        FindAny(" \t\r\n[>", true);
        if (Ended())
            return Step::Malformed;
        if (At("[")) {
            FindString("]>", true);
            if (!At("]>"))
                return Step::Malformed;
            position_ += 2;
            return Step::Continue;
        }
        if (At(">")) {
            ++position_;
            return Step::Continue;
        }
        SkipWhitespace();
    }
    return Step::Continue;
}

// The name ends at white space, '<' or '>'; the tag at the next '>' outside
// double quotes. The name counts up to a NUL character in it, and an empty
// element's name up to the '/' before its '>'.
XmlPropertyListReader::Step XmlPropertyListReader::StartOrEndTag()
{
    const size_t start = position_;
    FindAny(" \r\n\t<>", false);
    if (Ended())
        return Step::Malformed;
    const size_t length = position_ - start;
    if (!At(">"))
        FindAny("<>", true);
    if (!At(">"))
        return Step::Malformed;
    std::string_view name = text_.substr(start, length);
    name = name.substr(0, name.find('\0'));
    const bool empty = text_[position_ - 1] == '/';
    if (empty)
        name = name.substr(0, position_ - 1 - start);
    ++position_;

    if (name == "plist")
        return PropertyListStart(empty);
    if (name == "/plist")
        return PropertyListEnd();
    contentSincePropertyList_ = true;
    if (name.starts_with('/'))
        return Closing(name.substr(1));
    return Value({name, length, empty});
}

// A "plist" element makes no value; it only stays open.
XmlPropertyListReader::Step XmlPropertyListReader::PropertyListStart(bool empty)
{
    contentSincePropertyList_ = false;
    if (open_.empty() && root_)
        return Step::Done; // a second list is not read
    if (empty)
        return Step::Malformed;
    open_.push_back(Element::PropertyList);
    return Step::Continue;
}

XmlPropertyListReader::Step XmlPropertyListReader::PropertyListEnd()
{
    if (!contentSincePropertyList_ || open_.empty() || open_.back() != Element::PropertyList)
        return Step::Malformed;
    open_.pop_back();
    return Step::Continue;
}

XmlPropertyListReader::Step XmlPropertyListReader::Closing(std::string_view name)
{
    if (open_.empty() || open_.back() == Element::PropertyList
        || name != (open_.back() == Element::Dictionary ? "dict" : "array"))
        return Step::Malformed;
    open_.pop_back();
    parents_.pop_back();
    key_.reset();
    return parents_.empty() ? Step::Done : Step::Continue; // nothing after the root is read
}

XmlPropertyListReader::Step XmlPropertyListReader::Value(const Tag& tag)
{
    static constexpr std::array<std::pair<std::string_view, Kind>, 10> kKinds = {{
        {"dict", Kind::Dictionary}, {"array", Kind::Array}, {"integer", Kind::Integer},
        {"real", Kind::Real}, {"true", Kind::True}, {"false", Kind::False},
        {"string", Kind::String}, {"key", Kind::Key}, {"data", Kind::Data}, {"date", Kind::Date},
    }};
    const auto known = std::find_if(kKinds.begin(), kKinds.end(), [&](const auto& kind) { return kind.first == tag.name; });
    if (known == kKinds.end())
        return Step::Malformed;
    if (parents_.size() + 1 > bounds_.nesting || ++values_ > bounds_.values)
        return Step::PastTheBounds;
    if (known->second == Kind::Dictionary || known->second == Kind::Array)
        return Container(known->second, tag.empty);
    return PlainValue(known->second, tag);
}

// Values go into the last container opened, or into the root when it is
// empty: the root takes values as long as the text goes on. No text that
// the root keeps is longer than the list's.
XmlPropertyListReader::Step XmlPropertyListReader::Container(Kind kind, bool empty)
{
    const bool root = !root_;
    if (root) {
        root_ = kind;
        if (kind == Kind::Dictionary)
            entries_ = std::make_shared<PropertyTable>(PropertyTable::Repeats::LastCounts, text_.size());
    } else if (Step added = AddToParent(MakePropertyValue(PropertyValue::Other {})); added != Step::Continue) {
        return added;
    }
    if (root || !empty)
        parents_.push_back(kind);
    if (!empty)
        open_.push_back(kind == Kind::Dictionary ? Element::Dictionary : Element::Array);
    return Step::Continue;
}

// A key in a dictionary names the next value; a second key in a row is that
// value, a string.
XmlPropertyListReader::Step XmlPropertyListReader::PlainValue(Kind kind, const Tag& tag)
{
    std::optional<PropertyValue> value = ReadPlainValue(kind, tag);
    if (!value)
        return Step::Malformed;
    if (kind == Kind::Key && !tag.empty && !key_ && root_ && parents_.back() == Kind::Dictionary) {
        key_ = std::move(*std::get_if<std::string>(&value->value));
        return Step::Continue;
    }
    if (!root_) {
        root_ = kind;
        return Step::Done; // nothing after a plain root is read
    }
    return AddToParent(std::move(*value));
}

std::optional<PropertyValue> XmlPropertyListReader::ReadPlainValue(Kind kind, const Tag& tag)
{
    std::string text;
    const auto read = [&](bool skipWhitespace, TextUse use) {
        return tag.empty || ReadText(tag, skipWhitespace, use, text);
    };
    switch (kind) {
    case Kind::Integer:
        return read(true, TextUse::Raw) ? std::optional(MakePropertyValue(ParseInteger(text))) : std::nullopt;
    case Kind::Real:
        return read(true, TextUse::Raw) ? std::optional(MakePropertyValue(ParseReal(text))) : std::nullopt;
    case Kind::True:
    case Kind::False:
        return read(true, TextUse::Check) ? std::optional(MakePropertyValue(kind == Kind::True)) : std::nullopt;
    case Kind::String:
    case Kind::Key:
        return read(false, TextUse::Decoded) ? std::optional(MakePropertyValue(std::move(text))) : std::nullopt;
    default:
        return read(true, TextUse::Check) ? std::optional(MakePropertyValue(PropertyValue::Other {})) : std::nullopt;
    }
}

XmlPropertyListReader::Step XmlPropertyListReader::AddToParent(PropertyValue value)
{
    if (parents_.back() == Kind::Dictionary) {
        if (!key_)
            return Step::Malformed;
        if (BuildsRootEntries())
            entries_->Add(*key_, value);
    }
    key_.reset();
    return Step::Continue;
}

bool XmlPropertyListReader::BuildsRootEntries() const
{
    return parents_.size() == 1 && root_ == Kind::Dictionary;
}

// A plain value's text, up to its closing tag, in pieces: the runs of text
// between comments, and CDATA sections. Any other markup inside is refused.
bool XmlPropertyListReader::ReadText(const Tag& tag, bool skipWhitespace, TextUse use, std::string& text)
{
    if (skipWhitespace)
        SkipWhitespace();
    for (;;) {
        const size_t pieceStart = position_;
        position_ = std::min(text_.find('<', position_), text_.size());
        const std::string_view piece = text_.substr(pieceStart, position_ - pieceStart);
        if (Ended() || ++position_ >= text_.size())
            return false;
        if (At("/")) {
            ++position_;
            return ReadClosingTag(tag) && TakePiece(piece, false, use, text);
        }
        if (!At("!") || ++position_ + 1 >= text_.size())
            return false;
        if (At("--")) {
            if (!TakePiece(piece, false, use, text))
                return false;
            position_ += 2;
            FindString("-->", false);
            if (!At("-->"))
                return false;
            position_ += 3;
            continue;
        }
        if (!At("[") || ++position_ + 8 >= text_.size() || !At("CDATA[") || !TakePiece(piece, false, use, text))
            return false;
        position_ += 6;
        const size_t cdataStart = position_;
        FindString("]]>", false);
        if (!At("]]>") || !TakePiece(text_.substr(cdataStart, position_ - cdataStart), true, use, text))
            return false;
        position_ += 3;
    }
}

bool XmlPropertyListReader::TakePiece(std::string_view piece, bool cdata, TextUse use, std::string& text) const
{
    switch (use) {
    case TextUse::Check:
        return true;
    case TextUse::Raw:
        text.append(piece);
        return true;
    case TextUse::Decoded:
        return XmlText::AppendPiece(text, piece, cdata);
    }
    return false;
}

// The tag's name as a C string, and as many characters as it has in its
// start tag, then a '>' after optional white space.
bool XmlPropertyListReader::ReadClosingTag(const Tag& tag)
{
    if (position_ + tag.length >= text_.size())
        return false;
    const std::string_view name = text_.substr(position_, tag.length);
    if (!name.starts_with(tag.name) || (tag.name.size() < tag.length && name[tag.name.size()] != '\0'))
        return false;
    position_ += tag.length;
    SkipWhitespace();
    if (!At(">"))
        return false;
    ++position_;
    return true;
}

// Stops at `marker`, or where the text has no room left for it.
void XmlPropertyListReader::FindString(std::string_view marker, bool skipQuotes)
{
    while (position_ + marker.size() < text_.size()) {
        if (At(marker))
            return;
        if (skipQuotes && text_[position_] == '"') {
            position_ = std::min(text_.find('"', position_ + 1), text_.size());
            if (Ended())
                return;
        }
        ++position_;
    }
}

void XmlPropertyListReader::FindAny(std::string_view stops, bool skipQuotes)
{
    while (!Ended()) {
        if (skipQuotes && text_[position_] == '"') {
            position_ = std::min(text_.find('"', position_ + 1), text_.size());
            if (Ended())
                return;
        }
        if (stops.find(text_[position_]) != std::string_view::npos)
            return;
        ++position_;
    }
}

void XmlPropertyListReader::SkipWhitespace()
{
    position_ = std::min(text_.find_first_not_of(kWhitespace, position_), text_.size());
}

bool XmlPropertyListReader::At(std::string_view prefix) const
{
    return text_.substr(std::min(position_, text_.size())).starts_with(prefix);
}

} // namespace plat
