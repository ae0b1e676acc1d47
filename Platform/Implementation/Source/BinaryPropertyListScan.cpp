/*
 * Decides whether a binary property list stays within nesting, value and text-byte bounds without
 * building its tree. Run walks depth-first from the root with path_ as its stack, and every
 * object, leaves included, is pushed as a Step that sums its own subtree. Finish stores a finished
 * object's height and totals and passes them to its parent through AddChild, and an object met
 * again adds those stored totals instead of being walked again. referenceBytesLeft_ starts at the
 * list's object bytes and shrinks by the reference bytes of each object entered.
 */
#include "BinaryPropertyListScan.h"

#include <algorithm>
#include <optional>

namespace plat {
namespace {

// A finished object always has a height of at least 1, so 0 can mean not yet met.
constexpr uint16_t kUnvisited = 0;
constexpr uint16_t kOnPath = UINT16_MAX;

} // namespace

bool BinaryPropertyListScan::IsWithinLimits(std::span<const uint8_t> bytes, const PropertyListLimits::Bounds& bounds)
{
    std::optional<BinaryPropertyListObjects> objects = BinaryPropertyListObjects::Open(bytes);
    // Every object a writer lists is a value of the tree; a longer table
    // would only make the walk's own tables large.
    if (!objects || objects->Count() > bounds.values)
        return false;
    return BinaryPropertyListScan(*objects, bounds).Run();
}

BinaryPropertyListScan::BinaryPropertyListScan(const BinaryPropertyListObjects& objects,
                                               const PropertyListLimits::Bounds& bounds)
    : objects_(objects)
    , bounds_(bounds)
    , heights_(objects.Count(), kUnvisited)
    , values_(objects.Count(), 0)
    , textBytes_(objects.Count(), 0)
    , referenceBytesLeft_(objects.ObjectBytes())
{
}

// Sums are checked at each step, so none can grow past twice its bound.
bool BinaryPropertyListScan::Run()
{
    if (!Enter(objects_.Root()))
        return false;
    while (!path_.empty()) {
        Step& step = path_.back();
        // Every reference has been read; a leaf with none finishes on its next turn of the loop.
        if (step.next == step.object.references) {
            if (!Finish())
                return false;
            continue;
        }
        // next is advanced inside the call, so the step reference is not used after Enter has
        // pushed onto path_.
        const std::optional<uint64_t> child = objects_.Reference(step.object, step.next++);
        if (!child || heights_[*child] == kOnPath)
            return false; // a cycle: libplist refuses it too
        if (heights_[*child] == kUnvisited) {
            if (!Enter(*child))
                return false;
        } else if (path_.size() + heights_[*child] > bounds_.nesting
                   || !AddChild(heights_[*child], values_[*child], textBytes_[*child])) {
            return false;
        }
    }
    return true;
}

// The depth is checked before anything of the object is read.
bool BinaryPropertyListScan::Enter(uint64_t index)
{
    // path_.size() is the depth of the object about to be entered.
    if (path_.size() >= bounds_.nesting)
        return false;
    const std::optional<Object> object = objects_.Describe(index);
    if (!object)
        return false;
    // For example, 10 references of 2 bytes take 20 bytes; once the sum passes the object bytes,
    // the containers' reference lists must overlap.
    const uint64_t referenceBytes = object->references * objects_.ReferenceSize();
    if (referenceBytes > referenceBytesLeft_)
        return false;
    referenceBytesLeft_ -= referenceBytes;
    heights_[index] = kOnPath;
    // values starts at 1 for the object itself, and textBytes at its own text.
    path_.push_back({index, *object, 0, 0, 1, object->textBytes});
    return true;
}

bool BinaryPropertyListScan::Finish()
{
    const Step step = path_.back();
    path_.pop_back();
    // The root has no parent for AddChild to check it against, so these checks are what bound it.
    if (step.values > bounds_.values || step.textBytes > bounds_.textBytes)
        return false;
    const uint16_t height = static_cast<uint16_t>(step.tallestChild + 1);
    heights_[step.index] = height;
    values_[step.index] = static_cast<uint32_t>(step.values);
    textBytes_[step.index] = static_cast<uint32_t>(step.textBytes);
    return path_.empty() || AddChild(height, step.values, step.textBytes);
}

bool BinaryPropertyListScan::AddChild(uint16_t height, uint64_t values, uint64_t textBytes)
{
    Step& parent = path_.back();
    parent.tallestChild = std::max(parent.tallestChild, height);
    parent.values += values;
    parent.textBytes += textBytes;
    return parent.values <= bounds_.values && parent.textBytes <= bounds_.textBytes;
}

} // namespace plat
