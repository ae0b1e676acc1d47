#include "XmlPropertyListScan.h"

#include <algorithm>
#include <array>

namespace plat {
namespace {

constexpr std::string_view kWhitespace = " \t\r\n";
constexpr std::string_view kPropertyList = "plist";
constexpr std::array<std::string_view, 2> kContainers = {"dict", "array"};
constexpr std::array<std::string_view, 8> kPlainValues = {"key", "string", "integer", "real",
                                                          "true", "false", "data", "date"};

template <size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

bool XmlPropertyListScan::IsWithinLimits(std::string_view text, size_t maxNesting, uint64_t maxValues)
{
    return XmlPropertyListScan(text, maxNesting, maxValues).Run();
}

XmlPropertyListScan::XmlPropertyListScan(std::string_view text, size_t maxNesting, uint64_t maxValues)
    : text_(text)
    , maxNesting_(maxNesting)
    , maxValues_(maxValues)
{
}

bool XmlPropertyListScan::Run()
{
    for (;;) {
        SkipWhitespace();
        if (position_ >= text_.size())
            return open_.empty(); // the reader fails on an element left open
        if (text_[position_] != '<')
            return false; // the reader takes no text between elements
        ++position_;
        switch (Markup()) {
        case Step::Continue:
            continue;
        case Step::Done:
            return true;
        case Step::Refuse:
            return false;
        }
    }
}

// From just past a '<'.
XmlPropertyListScan::Step XmlPropertyListScan::Markup()
{
    if (At("?"))
        return ProcessingInstruction();
    if (At("!"))
        return Declaration();
    return Element();
}

XmlPropertyListScan::Step XmlPropertyListScan::ProcessingInstruction()
{
    if (!FindOutsideQuotes("?>"))
        return Step::Refuse;
    position_ += 2;
    return Step::Continue;
}

// A comment or a document type; the reader fails on any other "<!".
XmlPropertyListScan::Step XmlPropertyListScan::Declaration()
{
    if (At("!--")) {
        position_ += 3;
        if (!FindPlain("-->"))
            return Step::Refuse;
        position_ += 3;
        return Step::Continue;
    }
    if (!At("!DOCTYPE"))
        return Step::Refuse;
    position_ += 8;
    SkipUntilAnyOutsideQuotes("[>");
    if (At(">")) {
        ++position_;
        return Step::Continue;
    }
    // An internal subset ends at the first "]>" outside double quotes.
    if (!At("[") || !FindOutsideQuotes("]>"))
        return Step::Refuse;
    position_ += 2;
    return Step::Continue;
}

// The name ends at white space, '<' or '>'; the tag at the next '>' outside
// double quotes, and an empty element's '/' is cut off its name.
XmlPropertyListScan::Step XmlPropertyListScan::Element()
{
    const size_t nameStart = position_;
    SkipUntilAny(" \r\n\t<>");
    if (position_ >= text_.size())
        return Step::Refuse;
    std::string_view name = text_.substr(nameStart, position_ - nameStart);
    if (text_[position_] != '>')
        SkipUntilAnyOutsideQuotes("<>");
    if (position_ >= text_.size() || text_[position_] != '>')
        return Step::Refuse;
    const bool empty = text_[position_ - 1] == '/';
    if (empty)
        name = name.substr(0, position_ - 1 - nameStart);
    ++position_;
    // The reader compares names as C strings.
    if (name.find('\0') != std::string_view::npos)
        return Step::Refuse;

    if (name == kPropertyList)
        return PropertyListTag(empty);
    if (name == "/plist")
        return PropertyListEnd();
    contentSincePropertyList_ = true;
    if (name.starts_with('/'))
        return Closing(name.substr(1));
    return Value(name, empty);
}

// A "plist" element makes no value; the reader only keeps it open.
XmlPropertyListScan::Step XmlPropertyListScan::PropertyListTag(bool empty)
{
    contentSincePropertyList_ = false;
    if (open_.empty() && rootSeen_)
        return Step::Done; // the reader stops at a second list
    if (empty)
        return Step::Refuse;
    open_.push_back(kPropertyList);
    return Step::Continue;
}

XmlPropertyListScan::Step XmlPropertyListScan::PropertyListEnd()
{
    if (!contentSincePropertyList_ || open_.empty() || open_.back() != kPropertyList)
        return Step::Refuse;
    open_.pop_back();
    return Step::Continue;
}

// Every value goes into the last container opened, or the root container
// when none is open: the reader keeps adding to an empty root too.
XmlPropertyListScan::Step XmlPropertyListScan::Value(std::string_view name, bool empty)
{
    const bool container = IsOneOf(name, kContainers);
    if (!container && !IsOneOf(name, kPlainValues))
        return Step::Refuse;
    if (parentLevel_ + 1 > maxNesting_ || ++values_ > maxValues_)
        return Step::Refuse;
    const bool root = !rootSeen_;
    rootSeen_ = true;
    if (container) {
        if (root || !empty)
            ++parentLevel_;
        if (!empty)
            open_.push_back(name);
        return Step::Continue;
    }
    if (!empty && !SkipText(name))
        return Step::Refuse;
    return root ? Step::Done : Step::Continue; // the reader stops after a plain root
}

XmlPropertyListScan::Step XmlPropertyListScan::Closing(std::string_view name)
{
    if (open_.empty() || open_.back() != name)
        return Step::Refuse;
    open_.pop_back();
    return --parentLevel_ == 0 ? Step::Done : Step::Continue; // the reader stops at the root's end
}

// A plain value's text: up to its closing tag, past comments and CDATA
// sections; the reader fails on any other markup inside.
bool XmlPropertyListScan::SkipText(std::string_view name)
{
    for (;;) {
        if (!FindPlain("<"))
            return false;
        ++position_;
        if (At("/"))
            break;
        if (At("!--")) {
            position_ += 3;
            if (!FindPlain("-->"))
                return false;
            position_ += 3;
        } else if (At("![CDATA[")) {
            position_ += 8;
            if (!FindPlain("]]>"))
                return false;
            position_ += 3;
        } else {
            return false;
        }
    }
    ++position_;
    if (!At(name))
        return false;
    position_ += name.size();
    SkipWhitespace();
    if (!At(">"))
        return false;
    ++position_;
    return true;
}

bool XmlPropertyListScan::FindPlain(std::string_view marker)
{
    position_ = std::min(text_.find(marker, position_), text_.size());
    return position_ < text_.size();
}

bool XmlPropertyListScan::FindOutsideQuotes(std::string_view marker)
{
    for (; position_ < text_.size(); ++position_) {
        if (At(marker))
            return true;
        if (text_[position_] == '"') {
            ++position_;
            if (!FindPlain("\""))
                return false;
        }
    }
    return false;
}

void XmlPropertyListScan::SkipUntilAnyOutsideQuotes(std::string_view stops)
{
    for (; position_ < text_.size(); ++position_) {
        if (text_[position_] == '"') {
            ++position_;
            if (!FindPlain("\""))
                return;
        } else if (stops.find(text_[position_]) != std::string_view::npos) {
            return;
        }
    }
}

void XmlPropertyListScan::SkipUntilAny(std::string_view stops)
{
    position_ = std::min(text_.find_first_of(stops, position_), text_.size());
}

void XmlPropertyListScan::SkipWhitespace()
{
    position_ = std::min(text_.find_first_not_of(kWhitespace, position_), text_.size());
}

bool XmlPropertyListScan::At(std::string_view prefix) const
{
    return text_.substr(std::min(position_, text_.size())).starts_with(prefix);
}

} // namespace plat
