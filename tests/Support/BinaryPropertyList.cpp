/*
 * Converts XML property list text to binary through libplist; the result is empty when parsing
 * gives no root.
 */
#include "BinaryPropertyList.h"

#include <plist/plist.h>

#include <cstdlib>

std::vector<uint8_t> BinaryPropertyListFromXml(const std::string& xml)
{
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (!root)
        return {};
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // The tree is freed once it is serialized; the bytes are copied out before their buffer is
    // freed.
    plist_free(root);
    std::vector<uint8_t> result(bytes, bytes + length);
    free(bytes);
    return result;
}
