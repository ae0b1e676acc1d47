#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

/// A property list made to hurt its reader, in the shape of NestedPropertyList:
/// `writeLogFile` true and `Quit` "Beenden" beside a hostile value, which
/// either keeps the whole list from being read or is read without harm. Or a
/// file that is no list at all: a link to a system file that cannot be read
/// as one.
struct HostilePropertyList {
    std::string name;
    bool readable;
    /// Builds the list's bytes; null for a link.
    std::function<std::string()> makeBytes;
    /// What the link points at; empty for a list of bytes.
    std::string linkTarget;

    /// Puts the list at `path`, its folder already made: its bytes, built
    /// now (they may take megabytes) and given back, or the link.
    std::optional<std::string> PlaceAt(const std::string& path) const;

    /// Every kind, named without building any: XML whose markup hides nesting
    /// from a careless scanner, binary lists whose shared objects multiply in
    /// the reader's tree or whose reference lists overlap, lists on either side
    /// of the bounds of nesting, values and text in both forms, lists that cost
    /// a careless reader time growing with their square, and files whose read
    /// fails or never ends.
    static const std::vector<HostilePropertyList>& All();
};

/// Names the list in test output.
inline void PrintTo(const HostilePropertyList& list, std::ostream* out)
{
    *out << list.name;
}

/// What a reader may take beyond what its process holds already: the programs
/// keep any one file well under this, and a child reading a hostile list is
/// limited to it.
constexpr size_t kPropertyListMemoryBudget = 256 * 1024 * 1024;
