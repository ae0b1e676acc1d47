/*
 * Checks a binary property list against bounds on nesting, values and text bytes and, if it
 * passes, turns its root dictionary into a property table. Read opens the objects, then Walk goes
 * depth-first from the root using path_ as its stack. Enter checks and counts each object met for
 * the first time, Follow takes the next reference of the container on top, Revisit counts an
 * already finished object again from its stored totals, and Leave finishes a container. Complete
 * fills the per-object tables of height, values, text bytes and string flag that revisits and key
 * checks read later. The root is turned into entries only after the whole walk ends in Continue.
 */
#include "BinaryPropertyListReader.h"

#include <algorithm>

namespace plat {
namespace {

// A finished object always has a height of at least 1, because leaves get 1 and Leave adds one to
// the tallest child, so 0 can mean not yet met.
constexpr uint16_t kUnvisited = 0;
// Marks a container that is on the current path until Leave replaces the mark with its height;
// reaching such an object again means a cycle.
constexpr uint16_t kOnPath = UINT16_MAX;

} // namespace

PropertyListReader::Result BinaryPropertyListReader::Read(std::span<const uint8_t> bytes,
                                                          const PropertyListBounds& bounds)
{
    const std::optional<BinaryPropertyListObjects> objects = BinaryPropertyListObjects::Open(bytes);
    if (!objects)
        return {Outcome::Malformed, nullptr};
    // Each object a writer lists is a value of the tree; a longer table would
    // only make the walk's own tables large.
    if (objects->Count() > bounds.values)
        return {Outcome::PastTheBounds, nullptr};
    BinaryPropertyListReader reader(*objects, bounds);
    switch (reader.Walk()) {
    case Step::Malformed:
        return {Outcome::Malformed, nullptr};
    case Step::PastTheBounds:
        return {Outcome::PastTheBounds, nullptr};
    case Step::Continue:
        break;
    }
    // Describe cannot fail here: Walk entered the root first and would have returned Malformed.
    const Object root = *objects->Describe(objects->Root());
    if (root.kind != BinaryPropertyListObjects::Kind::Dictionary)
        return {Outcome::NotADictionary, nullptr};
    // Every key and value of the root was described and checked during the walk, which is why
    // RootEntries dereferences them without checks.
    return {Outcome::Dictionary, reader.RootEntries(root)};
}

BinaryPropertyListReader::BinaryPropertyListReader(const BinaryPropertyListObjects& objects,
                                                   const PropertyListBounds& bounds)
    : objects_(objects)
    , bounds_(bounds)
    , heights_(objects.Count(), kUnvisited)
    , values_(objects.Count(), 0)
    , textBytes_(objects.Count(), 0)
    , strings_(objects.Count(), false)
{
}

BinaryPropertyListReader::Step BinaryPropertyListReader::Walk()
{
    // Enter pushes only containers, so a root that is a leaf leaves path_ empty and the loop never
    // runs.
    Step step = Enter(objects_.Root());
    while (step == Step::Continue && !path_.empty()) {
        Visit& visit = path_.back();
        // All references of this container have been followed.
        if (visit.next == BinaryPropertyListObjects::References(visit.object))
            Leave();
        else
            step = Follow(visit);
    }
    return step;
}

// A dictionary's key is followed before its value, and must be a string.
BinaryPropertyListReader::Step BinaryPropertyListReader::Follow(Visit& visit)
{
    const std::optional<uint64_t> child = objects_.Reference(visit.object, visit.next);
    if (!child)
        return Step::Malformed;
    if (visit.object.kind == BinaryPropertyListObjects::Kind::Dictionary) {
        // Even slots are keys and odd slots their values; a dictionary of 2 entries has slots 0 to
        // 3, with keys at 0 and 2. A key has been entered or revisited before its value is
        // reached, so strings_ already holds its flag; a container key has the flag false and is
        // refused.
        if (visit.next % 2 == 0)
            visit.key = *child;
        else if (!strings_[visit.key])
            return Step::Malformed;
    }
    // Advanced before entering the child, so when the child container finishes the parent resumes
    // after it.
    ++visit.next;
    if (heights_[*child] == kUnvisited)
        return Enter(*child);
    return Revisit(*child);
}

// The depth is checked before anything of the object is read.
BinaryPropertyListReader::Step BinaryPropertyListReader::Enter(uint64_t index)
{
    // path_.size() is the depth of the object about to be entered, leaves included: with nesting
    // 2, a root holding strings passes, but a string inside a dictionary inside the root is
    // refused.
    if (path_.size() >= bounds_.nesting)
        return Step::PastTheBounds;
    const std::optional<Object> object = objects_.Describe(index);
    if (!object)
        return Step::Malformed;
    // Taken before this object is counted, so Leave's differences include the container itself as
    // well as everything below it.
    const uint64_t valuesBefore = valuesSoFar_;
    const uint64_t textBytesBefore = textBytesSoFar_;
    const uint64_t textBytes = BinaryPropertyListObjects::TextBytes(*object);
    // The object itself, one value plus its own text, is counted before any of its children.
    if (!Count(1, textBytes))
        return Step::PastTheBounds;
    if (object->kind == BinaryPropertyListObjects::Kind::Array
        || object->kind == BinaryPropertyListObjects::Kind::Dictionary) {
        heights_[index] = kOnPath;
        path_.push_back({index, *object, valuesBefore, textBytesBefore});
    } else {
        // A leaf is finished at once, with height 1 and only its own counts.
        Complete(index, 1, 1, textBytes, BinaryPropertyListObjects::IsString(*object));
    }
    return Step::Continue;
}

// An object met before: its copy is counted whole.
BinaryPropertyListReader::Step BinaryPropertyListReader::Revisit(uint64_t index)
{
    if (heights_[index] == kOnPath)
        return Step::Malformed; // a cycle
    // A copy would reach depth path_.size() plus its height; with path 3, height 2 and nesting 4,
    // 5 > 4 is refused.
    if (path_.size() + heights_[index] > bounds_.nesting)
        return Step::PastTheBounds;
    // The whole subtree is counted again, as each reference to it adds another copy.
    if (!Count(values_[index], textBytes_[index]))
        return Step::PastTheBounds;
    path_.back().tallestChild = std::max(path_.back().tallestChild, heights_[index]);
    return Step::Continue;
}

void BinaryPropertyListReader::Leave()
{
    const Visit visit = path_.back();
    path_.pop_back();
    // An empty container gets height 1. Its totals are the counts added since it was entered.
    Complete(visit.index, static_cast<uint16_t>(visit.tallestChild + 1), valuesSoFar_ - visit.valuesBefore,
             textBytesSoFar_ - visit.textBytesBefore, false);
}

// Sums stay within their bounds, so each fits the tables.
void BinaryPropertyListReader::Complete(uint64_t index, uint16_t height, uint64_t values, uint64_t textBytes,
                                        bool string)
{
    heights_[index] = height;
    values_[index] = static_cast<uint32_t>(values);
    textBytes_[index] = static_cast<uint32_t>(textBytes);
    strings_[index] = string;
    // After a pop, path_.back() is the parent; the root has none.
    if (!path_.empty())
        path_.back().tallestChild = std::max(path_.back().tallestChild, height);
}

bool BinaryPropertyListReader::Count(uint64_t values, uint64_t textBytes)
{
    valuesSoFar_ += values;
    textBytesSoFar_ += textBytes;
    // The sums grow before the check, and the caller stops at the first false.
    return valuesSoFar_ <= bounds_.values && textBytesSoFar_ <= bounds_.textBytes;
}

// The first entry under a key counts, as a lookup in libplist finds it. The
// root's keys and strings are part of the text counted.
std::shared_ptr<const PropertyTable> BinaryPropertyListReader::RootEntries(const Object& root) const
{
    // The table is handed all of the text counted during the walk.
    auto entries = std::make_shared<PropertyTable>(PropertyTable::Repeats::FirstCounts, textBytesSoFar_);
    for (uint64_t i = 0; i < BinaryPropertyListObjects::References(root); i += 2) {
        const Object key = *objects_.Describe(*objects_.Reference(root, i));
        const Object value = *objects_.Describe(*objects_.Reference(root, i + 1));
        entries->Add(objects_.Text(key), objects_.Value(value));
    }
    // Index runs once, after every entry has been added.
    entries->Index();
    return entries;
}

} // namespace plat
