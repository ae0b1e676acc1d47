#include "HostilePropertyList.h"

#include "NestedPropertyList.h"
#include "PropertyList.h"

namespace {

constexpr size_t kDeep = 300000;
constexpr size_t kMaxNesting = plat::PropertyList::kMaxNesting;

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The XML list up to its "deep" key, and `depth` arrays opened after `opening`.
std::string XmlOpenedDeep(const std::string& opening, size_t depth)
{
    std::string text = NestedXmlPropertyList(0);
    text.resize(text.find("</dict>"));
    text += opening;
    for (size_t i = 0; i < depth; ++i)
        text += "<array>";
    return text;
}

// `text` with its last `depth` arrays, the dictionary and the list closed.
std::string XmlClosed(std::string text, size_t depth)
{
    for (size_t i = 0; i < depth; ++i)
        text += "</array>";
    return text + "</dict></plist>\n";
}

std::vector<HostilePropertyList> Make()
{
    return {
        // A single quote is no quote to libplist: the tag ends at its '>', and
        // a scanner that waits for the quote's end sees a tag that never ends.
        {"XmlTagLeftOpenByASingleQuote", XmlOpenedDeep("<array x='>", kDeep), false},
        {"XmlSingleQuoteInATag", XmlClosed(XmlOpenedDeep("<array x='>", kDeep), kDeep + 1), false},
        // A processing instruction or a document type ends at its own end,
        // not at a '>' inside double quotes: no comment starts in between.
        {"XmlQuotedEndInAProcessingInstruction", "<?x > \"<!--\" ?>" + NestedXmlPropertyList(kDeep), false},
        {"XmlQuotedEndInADocumentType", "<!DOCTYPE plist \"a>\" <!-- >" + NestedXmlPropertyList(kDeep), false},
        // A few hundred bytes that would make millions of values, and a
        // sharing list that makes fewer values than it has bytes.
        {"BinarySharedArraysFarBeyondTheFilesSize", Text(SharedArraysBinaryPropertyList(1 << 23)), false},
        {"BinarySharedArraysWithinTheFilesSize", Text(SharedArraysBinaryPropertyList(60)), true},
        // The deepest array at the limit's level, then one below it.
        {"XmlNestedToTheLimit", NestedXmlPropertyList(kMaxNesting - 1), true},
        {"BinaryNestedToTheLimit", Text(NestedBinaryPropertyList(kMaxNesting - 1)), true},
        {"XmlNestedPastTheLimit", NestedXmlPropertyList(kMaxNesting), false},
        {"BinaryNestedPastTheLimit", Text(NestedBinaryPropertyList(kMaxNesting)), false},
    };
}

} // namespace

const std::vector<HostilePropertyList>& HostilePropertyList::All()
{
    static const std::vector<HostilePropertyList> lists = Make();
    return lists;
}
