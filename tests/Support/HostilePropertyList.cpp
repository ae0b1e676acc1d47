#include "HostilePropertyList.h"

#include "NestedPropertyList.h"
#include "PropertyList.h"

#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr size_t kDeep = 300000;
constexpr size_t kMaxNesting = plat::PropertyList::kMaxNesting;
// The root dictionary, its three keys, its two plain values and the array
// that holds the hostile values.
constexpr size_t kValuesBeside = 7;
constexpr size_t kMaxValues = plat::PropertyList::kMaxValues;
// Beside the shared string, the keys and "Beenden" hold 27 bytes of text.
constexpr size_t kSharedStringLength = 4096;
static_assert(plat::PropertyList::kMaxTextBytes == kSharedStringLength * kSharedStringLength);
// Arrays around one wide array whose members lie at the nesting bound, and
// as many members as the value bound leaves.
constexpr size_t kDeepThenWideArrays = kMaxNesting - 3;
constexpr size_t kDeepThenWideReferences = kMaxValues - (kValuesBeside - 1) - kDeepThenWideArrays - 1;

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

HostilePropertyList List(std::string name, bool readable, std::function<std::string()> makeBytes)
{
    return {std::move(name), readable, std::move(makeBytes), {}};
}

HostilePropertyList Link(std::string name, std::string target)
{
    return {std::move(name), false, nullptr, std::move(target)};
}

std::vector<HostilePropertyList> Make()
{
    return {
        // A single quote is no quote to libplist: the tag ends at its '>', and
        // a scanner that waits for the quote's end sees a tag that never ends.
        List("XmlTagLeftOpenByASingleQuote", false, [] { return XmlOpenedDeep("<array x='>", kDeep); }),
        List("XmlSingleQuoteInATag", false, [] { return XmlClosed(XmlOpenedDeep("<array x='>", kDeep), kDeep + 1); }),
        // A processing instruction or a document type ends at its own end,
        // not at a '>' inside double quotes: no comment starts in between.
        List("XmlQuotedEndInAProcessingInstruction", false,
             [] { return "<?x > \"<!--\" ?>" + NestedXmlPropertyList(kDeep); }),
        List("XmlQuotedEndInADocumentType", false,
             [] { return "<!DOCTYPE plist \"a>\" <!-- >" + NestedXmlPropertyList(kDeep); }),
        // A few hundred bytes that stand for millions of values, and sharing
        // lists of a few hundred bytes on either side of the value bound.
        List("BinarySharedArraysFarBeyondTheValueBound", false, [] { return Text(SharedArraysBinaryPropertyList(1 << 23)); }),
        List("BinarySharedArraysToTheValueBound", true, [] { return Text(SharedArraysBinaryPropertyList(kMaxValues)); }),
        List("BinarySharedArraysPastTheValueBound", false,
             [] { return Text(SharedArraysBinaryPropertyList(kMaxValues + 1)); }),
        // The deepest array at the limit's level, then one below it.
        List("XmlNestedToTheLimit", true, [] { return NestedXmlPropertyList(kMaxNesting - 1); }),
        List("BinaryNestedToTheLimit", true, [] { return Text(NestedBinaryPropertyList(kMaxNesting - 1)); }),
        List("XmlNestedPastTheLimit", false, [] { return NestedXmlPropertyList(kMaxNesting); }),
        List("BinaryNestedPastTheLimit", false, [] { return Text(NestedBinaryPropertyList(kMaxNesting)); }),
        // Reference lists that each run on over all deeper ones: a walk that
        // kept each list would hold gigabytes.
        List("BinaryOverlappingContainers", false, [] { return Text(OverlappingContainersBinaryPropertyList()); }),
        // A string copied for each reference: the text bound, and a gigabyte
        // of copies from 64 KB.
        List("BinarySharedStringToTheTextBound", true,
             [] { return Text(SharedStringBinaryPropertyList(kSharedStringLength, kSharedStringLength - 1)); }),
        List("BinarySharedStringPastTheTextBound", false,
             [] { return Text(SharedStringBinaryPropertyList(kSharedStringLength, kSharedStringLength)); }),
        List("BinarySharedStringOfAGigabyte", false, [] { return Text(SharedStringBinaryPropertyList(32000, 32000)); }),
        // Values that cost a byte or a few each in the file and a hundred in
        // the tree: the value bound in both forms, and a file full of them.
        List("BinaryManyReferencesToTheValueBound", true,
             [] { return Text(ManyReferencesBinaryPropertyList(kMaxValues - kValuesBeside)); }),
        List("BinaryManyReferencesPastTheValueBound", false,
             [] { return Text(ManyReferencesBinaryPropertyList(kMaxValues - kValuesBeside + 1)); }),
        List("XmlManyValuesToTheValueBound", true, [] { return ManyValuesXmlPropertyList(kMaxValues - kValuesBeside); }),
        List("XmlManyValuesPastTheValueBound", false,
             [] { return ManyValuesXmlPropertyList(kMaxValues - kValuesBeside + 1); }),
        List("BinaryManyReferencesFillingTheFile", false,
             [] { return Text(ManyReferencesBinaryPropertyList(plat::PropertyList::kMaxFileSize - 200)); }),
        // Work that grows with the square of the list in a reader that
        // decodes each character reference by moving the rest of the text,
        // keys all in one bucket of a hash table, or a walk that looks for
        // cycles along the whole path of each value.
        List("XmlEntityStringOf4MB", true, [] { return EntityStringXmlPropertyList(800000); }),
        List("XmlEntityStringFillingTheFile", true,
             [] { return EntityStringXmlPropertyList((plat::PropertyList::kMaxFileSize - 256) / 5); }),
        List("XmlCollidingKeys", true, [] { return CollidingKeysXmlPropertyList(80000); }),
        List("BinaryCollidingKeys", true, [] { return Text(CollidingKeysBinaryPropertyList(80000)); }),
        List("BinaryDeepThenWide", true,
             [] { return Text(DeepThenWideBinaryPropertyList(kDeepThenWideArrays, kDeepThenWideReferences)); }),
        // A damaged disk: the read fails. And a file that says it is empty
        // but reads on far past the size bound.
        Link("FileWhoseReadFails", "/proc/self/mem"),
        Link("FileThatReadsOnPastItsSize", "/proc/self/pagemap"),
    };
}

} // namespace

std::optional<std::string> HostilePropertyList::PlaceAt(const std::string& path) const
{
    if (!makeBytes) {
        if (symlink(linkTarget.c_str(), path.c_str()) != 0)
            throw std::runtime_error("cannot link " + path);
        return std::nullopt;
    }
    std::string bytes = makeBytes();
    std::ofstream(path, std::ios::binary) << bytes;
    return bytes;
}

const std::vector<HostilePropertyList>& HostilePropertyList::All()
{
    static const std::vector<HostilePropertyList> lists = Make();
    return lists;
}
