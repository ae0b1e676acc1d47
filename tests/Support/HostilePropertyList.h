#pragma once

#include <ostream>
#include <string>
#include <vector>

/// A property list made to hurt its reader, in the shape of NestedPropertyList:
/// `writeLogFile` true and `Quit` "Beenden" beside a hostile value, which
/// either keeps the whole list from being read or is read without harm.
struct HostilePropertyList {
    std::string name;
    std::string bytes;
    bool readable;

    /// Every kind: XML whose markup hides nesting from a careless scanner,
    /// binary lists whose shared arrays multiply in the reader's tree, and
    /// nesting on either side of the limit in both forms.
    static const std::vector<HostilePropertyList>& All();
};

/// Names the list in test output instead of dumping its bytes.
inline void PrintTo(const HostilePropertyList& list, std::ostream* out)
{
    *out << list.name;
}
