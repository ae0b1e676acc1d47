#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Property lists whose root dictionary holds `writeLogFile` true and `Quit`
/// "Beenden" (a switch for the preference file, a text for a string table)
/// and, under "deep", a hostile value beside them. Written by hand, since
/// libplist itself cannot be trusted with such shapes.

/// `depth` arrays each inside the last, so the deepest lies at level depth + 1.
std::string NestedXmlPropertyList(size_t depth);
std::vector<uint8_t> NestedBinaryPropertyList(size_t depth);
/// Arrays that each hold the next one twice, so that the tree libplist builds,
/// with a copy for every reference, has exactly `values` values (at least 7),
/// dictionary keys counted, from a file of a few hundred bytes.
std::vector<uint8_t> SharedArraysBinaryPropertyList(uint64_t values);
/// One string of `length` bytes that an array refers to `references` times:
/// libplist copies it for every reference.
std::vector<uint8_t> SharedStringBinaryPropertyList(size_t references, size_t length);
/// An array of `references` one-byte references to one boolean.
std::vector<uint8_t> ManyReferencesBinaryPropertyList(size_t references);
/// An array of arrays of booleans, `values` values in all.
std::string ManyValuesXmlPropertyList(size_t values);
/// A string of `references` character references "&amp;", 5 bytes each.
std::string EntityStringXmlPropertyList(size_t references);
/// `keys` more keys beside `writeLogFile` and `Quit` in the root dictionary,
/// each with the value true, that all hash alike in libplist (djb2): up to
/// 131072 of them.
std::string CollidingKeysXmlPropertyList(size_t keys);
std::vector<uint8_t> CollidingKeysBinaryPropertyList(size_t keys);
/// `depth` arrays each inside the last around one array of `references`
/// references to one boolean.
std::vector<uint8_t> DeepThenWideBinaryPropertyList(size_t depth, size_t references);
/// 8000 arrays, each inside the last, whose reference lists overlap: each
/// runs on over the headers of all deeper arrays to one tail of a million
/// references, in 2.3 MB. A reader that keeps each list it walks holds
/// gigabytes.
std::vector<uint8_t> OverlappingContainersBinaryPropertyList();
