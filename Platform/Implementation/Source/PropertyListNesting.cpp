/*
 * Decides whether a property list, XML or binary, nests no deeper than PropertyList::kMaxNesting,
 * without building it. XML text is scanned tag by tag with a running depth, skipping comments,
 * CDATA, declarations, processing instructions and quoted attribute values. A binary list is
 * opened by BinaryObjects, which reads the trailer and offset table and checks every count and
 * offset against the file. It is then walked from the root with an explicit stack, remembering
 * each finished object's height so that shared objects are walked once and cycles are caught.
 */
#include "PropertyListNesting.h"

#include "PropertyList.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace plat {
namespace {

constexpr size_t kMaxNesting = PropertyList::kMaxNesting;
static_assert(kMaxNesting < UINT16_MAX, "heights are kept in 16 bits");
constexpr std::string_view kBinaryMagic = "bplist00";
// The binary trailer is the file's last 32 bytes: offset and reference sizes at bytes 6 and 7,
// then object count, root index and offset-table start as 8-byte big-endian numbers at 8, 16 and
// 24.
constexpr size_t kTrailerSize = 32;

bool StartsWithAt(std::string_view text, size_t position, std::string_view prefix)
{
    // substr stops at the end of the text, so a prefix cut off there simply does not match.
    return text.substr(position, prefix.size()) == prefix;
}

// The '>' that ends the tag opened at `open`, skipping quoted attribute values.
size_t TagEnd(std::string_view text, size_t open)
{
    char quote = 0;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (quote != 0) {
            if (text[i] == quote)
                quote = 0;
        } else if (text[i] == '"' || text[i] == '\'') {
            quote = text[i];
        } else if (text[i] == '>') {
            return i;
        }
    }
    // An unclosed tag or quote gives npos, and XmlIsWithinLimit then stops and accepts.
    return std::string_view::npos;
}

// Where markup that nests nothing (comment, CDATA, declaration, processing
// instruction) opened at `open` ends; npos when `open` starts a tag.
size_t EndOfMarkupWithoutNesting(std::string_view text, size_t open)
{
    if (StartsWithAt(text, open, "<!--")) {
        size_t end = text.find("-->", open + 4);
        // An unclosed comment or CDATA section swallows the rest of the text, so the scan ends
        // there.
        return end == std::string_view::npos ? text.size() : end + 3;
    }
    if (StartsWithAt(text, open, "<![CDATA[")) {
        size_t end = text.find("]]>", open + 9);
        return end == std::string_view::npos ? text.size() : end + 3;
    }
    // Checked after the two longer prefixes, which also start with "<!".
    if (StartsWithAt(text, open, "<!") || StartsWithAt(text, open, "<?")) {
        size_t end = text.find('>', open + 2);
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    return std::string_view::npos;
}

uint64_t ReadBigEndian(std::span<const uint8_t> bytes)
{
    uint64_t value = 0;
    // Each byte shifts the earlier ones up 8 bits, so {0x01, 0x02} gives 0x0102; callers pass at
    // most eight bytes, as Open and ReferenceCount keep sizes to 8.
    for (uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

/// The objects of a binary property list and the references between them,
/// read without trusting any count or offset in the file.
class BinaryObjects {
public:
    static std::optional<BinaryObjects> Open(std::span<const uint8_t> bytes);

    uint64_t Count() const { return count_; }
    uint64_t Root() const { return root_; }
    /// The objects that object `index` refers to; nothing when they cannot be read.
    std::optional<std::vector<uint64_t>> References(uint64_t index) const;

private:
    explicit BinaryObjects(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<uint64_t> Offset(uint64_t index) const;
    std::optional<uint64_t> ReferenceCount(uint64_t& position, uint8_t marker) const;

    // Only a view: the caller's bytes must outlive this object.
    std::span<const uint8_t> bytes_;
    size_t offsetSize_ = 0;
    size_t referenceSize_ = 0;
    uint64_t count_ = 0;
    uint64_t root_ = 0;
    // Start of the offset table, which holds count_ entries of offsetSize_ bytes each.
    uint64_t offsetTable_ = 0;
    // Where the trailer begins; every object and offset must lie before it.
    uint64_t objectsEnd_ = 0;
};

std::optional<BinaryObjects> BinaryObjects::Open(std::span<const uint8_t> bytes)
{
    // Fewer than 40 bytes leave no room for the magic and the trailer.
    if (bytes.size() < kBinaryMagic.size() + kTrailerSize)
        return std::nullopt;
    BinaryObjects objects(bytes);
    std::span<const uint8_t> trailer = bytes.last(kTrailerSize);
    objects.offsetSize_ = trailer[6];
    objects.referenceSize_ = trailer[7];
    objects.count_ = ReadBigEndian(trailer.subspan(8, 8));
    objects.root_ = ReadBigEndian(trailer.subspan(16, 8));
    objects.offsetTable_ = ReadBigEndian(trailer.subspan(24, 8));
    objects.objectsEnd_ = bytes.size() - kTrailerSize;
    const bool sizesValid = objects.offsetSize_ >= 1 && objects.offsetSize_ <= 8 && objects.referenceSize_ >= 1
        && objects.referenceSize_ <= 8;
    // The last test divides rather than multiplies, so a huge count cannot overflow, and it keeps
    // the whole table before the trailer. A table at 100 with the trailer at 130 and 2-byte
    // offsets allows at most 15 objects. root_ < count_ also rules out an empty list.
    if (!sizesValid || objects.root_ >= objects.count_ || objects.offsetTable_ > objects.objectsEnd_
        || objects.count_ > (objects.objectsEnd_ - objects.offsetTable_) / objects.offsetSize_)
        return std::nullopt;
    return objects;
}

std::optional<uint64_t> BinaryObjects::Offset(uint64_t index) const
{
    // In range because Open bounded the table, and every index comes from the root or from a
    // reference already checked to be below count_.
    uint64_t offset = ReadBigEndian(bytes_.subspan(offsetTable_ + index * offsetSize_, offsetSize_));
    // An object must start after the magic and before the trailer, so reading its marker byte is
    // in range.
    if (offset < kBinaryMagic.size() || offset >= objectsEnd_)
        return std::nullopt;
    return offset;
}

// The count in a container's marker, or in the integer that follows it;
// moves `position` past what it read.
std::optional<uint64_t> BinaryObjects::ReferenceCount(uint64_t& position, uint8_t marker) const
{
    ++position;
    // A low nibble below 15 is the count itself: marker 0xA3 gives 3.
    if ((marker & 0x0F) != 0x0F)
        return marker & 0x0F;
    // Otherwise an integer object must follow: marker 0x1n with n at most 3, giving 1, 2, 4 or 8
    // big-endian bytes.
    if (position >= objectsEnd_ || (bytes_[position] & 0xF0) != 0x10 || (bytes_[position] & 0x0F) > 3)
        return std::nullopt;
    const uint64_t size = uint64_t(1) << (bytes_[position] & 0x0F);
    // The integer's bytes, starting at position + 1, must end before the trailer.
    if (size > objectsEnd_ - position - 1)
        return std::nullopt;
    uint64_t count = ReadBigEndian(bytes_.subspan(position + 1, size));
    position += 1 + size;
    return count;
}

std::optional<std::vector<uint64_t>> BinaryObjects::References(uint64_t index) const
{
    std::optional<uint64_t> position = Offset(index);
    if (!position)
        return std::nullopt;
    const uint8_t marker = bytes_[*position];
    const uint8_t kind = marker >> 4;
    // Arrays and sets refer to their members, dictionaries to keys and values.
    const uint64_t perEntry = kind == 0xD ? 2 : (kind >= 0xA && kind <= 0xC ? 1 : 0);
    // Every other kind is a leaf with an empty reference list.
    if (perEntry == 0)
        return std::vector<uint64_t> {};
    std::optional<uint64_t> entries = ReferenceCount(*position, marker);
    // All entries' references must fit before the trailer; dividing keeps a huge count from
    // overflowing. With 40 bytes left, 4-byte references and a dictionary, at most 5 entries pass.
    if (!entries || *entries > (objectsEnd_ - *position) / referenceSize_ / perEntry)
        return std::nullopt;
    std::vector<uint64_t> references;
    references.reserve(*entries * perEntry);
    for (uint64_t i = 0; i < *entries * perEntry; ++i) {
        uint64_t reference = ReadBigEndian(bytes_.subspan(*position + i * referenceSize_, referenceSize_));
        // A reference outside the object table would index heights out of range later, so it fails
        // here.
        if (reference >= count_)
            return std::nullopt;
        references.push_back(reference);
    }
    return references;
}

} // namespace

bool PropertyListNesting::IsWithinLimit(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with(kBinaryMagic))
        return BinaryIsWithinLimit(bytes);
    return XmlIsWithinLimit(text);
}

// Counts every element, not only arrays and dictionaries: counting too much
// only refuses more.
bool PropertyListNesting::XmlIsWithinLimit(std::string_view text)
{
    size_t depth = 0;
    // Each search resumes where the last markup ended, so the text is read once from left to
    // right.
    for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open)) {
        if (size_t end = EndOfMarkupWithoutNesting(text, open); end != std::string_view::npos) {
            open = end;
            continue;
        }
        const size_t end = TagEnd(text, open);
        if (end == std::string_view::npos)
            return true;
        // A closing tag lowers the depth, never below 0 for stray closers. A self-closing tag such
        // as <true/> adds nothing. Any other tag adds a level, and reaching kMaxNesting + 1
        // refuses.
        if (text[open + 1] == '/')
            depth = depth > 0 ? depth - 1 : 0;
        else if (text[end - 1] != '/' && ++depth > kMaxNesting)
            return false;
        open = end + 1;
    }
    return true;
}

// A walk from the root that remembers each finished object's height, so an
// object referred to many times is walked once.
bool PropertyListNesting::BinaryIsWithinLimit(std::span<const uint8_t> bytes)
{
    std::optional<BinaryObjects> objects = BinaryObjects::Open(bytes);
    if (!objects)
        return false;
    constexpr uint16_t kUnvisited = 0;
    // Known heights are at least 1 and never reach UINT16_MAX, so 0 marks an unvisited object and
    // UINT16_MAX one on the current path.
    constexpr uint16_t kOnPath = UINT16_MAX;
    // One slot per object; Open bounded Count by the file's size, so this vector stays
    // proportionate to the input.
    std::vector<uint16_t> heights(objects->Count(), kUnvisited);
    // One level of the walk: the object, its references, the next one to visit and the tallest
    // child height finished so far.
    struct Step {
        uint64_t index;
        std::vector<uint64_t> references;
        size_t next = 0;
        uint16_t tallestChild = 0;
    };
    std::vector<Step> path;

    auto enter = [&](uint64_t index) {
        std::optional<std::vector<uint64_t>> references = objects->References(index);
        // With kMaxNesting objects already on the path this one would lie at level kMaxNesting +
        // 1, the root being level 1.
        if (!references || path.size() >= kMaxNesting)
            return false;
        // Marked before its children are visited, so a reference back to it from below is seen as
        // a cycle.
        heights[index] = kOnPath;
        path.push_back({index, std::move(*references)});
        return true;
    };
    if (!enter(objects->Root()))
        return false;
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next == step.references.size()) {
            // One more than the tallest child, so a leaf gets 1; heights stay at most kMaxNesting,
            // so the cast cannot wrap.
            const uint16_t height = static_cast<uint16_t>(step.tallestChild + 1);
            heights[step.index] = height;
            path.pop_back();
            if (!path.empty())
                path.back().tallestChild = std::max(path.back().tallestChild, height);
            continue;
        }
        const uint64_t child = step.references[step.next++];
        if (heights[child] == kOnPath)
            return false; // a cycle: libplist refuses it too
        if (heights[child] == kUnvisited) {
            // enter may grow path and move its elements, so step is not used after this call; the
            // loop fetches path.back() afresh.
            if (!enter(child))
                return false;
        } else if (path.size() + heights[child] > kMaxNesting) {
            return false;
        } else {
            // The stored height stands in for a second walk of a shared object.
            step.tallestChild = std::max(step.tallestChild, heights[child]);
        }
    }
    return true;
}

} // namespace plat
