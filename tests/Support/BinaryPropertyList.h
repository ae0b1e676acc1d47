#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The binary ("bplist00") form of an XML property list, made by libplist, so
/// that tests can hand the readers both forms of the same content.
/// Empty when `xml` is not a property list.
std::vector<uint8_t> BinaryPropertyListFromXml(const std::string& xml);
