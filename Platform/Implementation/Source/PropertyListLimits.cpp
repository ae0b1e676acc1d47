#include "PropertyListLimits.h"

#include "BinaryPropertyListObjects.h"
#include "XmlPropertyListScan.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace plat {

bool PropertyListLimits::IsWithinLimits(std::span<const uint8_t> bytes, uint16_t maxNesting, uint32_t maxValues)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("bplist00"))
        return BinaryIsWithinLimits(bytes, maxNesting, maxValues);
    return XmlPropertyListScan::IsWithinLimits(text, maxNesting, maxValues);
}

// A walk from the root that remembers, for each finished object, its height
// and the number of values in one copy of it, so that an object referred to
// many times is walked once and counted each time. Sums are checked at each
// step, so none can grow past twice the bound.
bool PropertyListLimits::BinaryIsWithinLimits(std::span<const uint8_t> bytes, uint16_t maxNesting,
                                              uint32_t maxValues)
{
    std::optional<BinaryPropertyListObjects> objects = BinaryPropertyListObjects::Open(bytes);
    if (!objects)
        return false;
    constexpr uint16_t kUnvisited = 0;
    constexpr uint16_t kOnPath = UINT16_MAX;
    std::vector<uint16_t> heights(objects->Count(), kUnvisited);
    std::vector<uint32_t> values(objects->Count(), 0);
    struct Step {
        uint64_t index;
        std::vector<uint64_t> references;
        size_t next = 0;
        uint16_t tallestChild = 0;
        uint64_t values = 1;
    };
    std::vector<Step> path;

    auto enter = [&](uint64_t index) {
        std::optional<std::vector<uint64_t>> references = objects->References(index);
        if (!references || path.size() >= maxNesting)
            return false;
        heights[index] = kOnPath;
        path.push_back({index, std::move(*references)});
        return true;
    };
    auto addChild = [&](uint16_t height, uint64_t childValues) {
        Step& parent = path.back();
        parent.tallestChild = std::max(parent.tallestChild, height);
        parent.values += childValues;
        return parent.values <= maxValues;
    };
    if (!enter(objects->Root()))
        return false;
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next == step.references.size()) {
            const uint16_t height = static_cast<uint16_t>(step.tallestChild + 1);
            heights[step.index] = height;
            values[step.index] = static_cast<uint32_t>(step.values);
            const uint64_t finishedValues = step.values;
            path.pop_back();
            if (!path.empty() && !addChild(height, finishedValues))
                return false;
            continue;
        }
        const uint64_t child = step.references[step.next++];
        if (heights[child] == kOnPath)
            return false; // a cycle: libplist refuses it too
        if (heights[child] == kUnvisited) {
            if (!enter(child))
                return false;
        } else if (path.size() + heights[child] > maxNesting || !addChild(heights[child], values[child])) {
            return false;
        }
    }
    return true;
}

} // namespace plat
