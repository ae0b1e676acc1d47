/*
 * Builds and parses request packets: the message number fills the first four bytes, least
 * significant byte first, and the data follows unchanged.
 */
#include "MessagePortWire.h"

#include <algorithm>

namespace plat::wire {

std::vector<uint8_t> EncodeRequest(int32_t messageNumber, std::span<const uint8_t> data)
{
    // The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF, and
    // DecodeMessageNumber turns that back into -1.
    auto number = static_cast<uint32_t>(messageNumber);
    std::vector<uint8_t> packet(kMessageNumberSize + data.size());
    for (size_t i = 0; i < kMessageNumberSize; ++i)
        packet[i] = static_cast<uint8_t>(number >> (8 * i));
    std::copy(data.begin(), data.end(), packet.begin() + kMessageNumberSize);
    return packet;
}

int32_t DecodeMessageNumber(std::span<const uint8_t> packet)
{
    uint32_t number = uint32_t(packet[0]) | uint32_t(packet[1]) << 8 | uint32_t(packet[2]) << 16
        | uint32_t(packet[3]) << 24;
    return static_cast<int32_t>(number);
}

} // namespace plat::wire
