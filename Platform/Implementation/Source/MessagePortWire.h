#pragma once

// The packets of a message port's socket (SOCK_SEQPACKET, so one packet is one
// message). Integers are little-endian.
//   request: message number (signed 32-bit) | data (0 to kMaxMessageSize bytes)
//   reply:   kind (1 byte: kReplyData or kNoReplyData) | data (only with kReplyData)

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat::wire {

inline constexpr size_t kMessageNumberSize = 4;
inline constexpr uint8_t kNoReplyData = 0;
inline constexpr uint8_t kReplyData = 1;

std::vector<uint8_t> EncodeRequest(int32_t messageNumber, std::span<const uint8_t> data);
/// The message number of a request packet of at least kMessageNumberSize bytes.
int32_t DecodeMessageNumber(std::span<const uint8_t> packet);

} // namespace plat::wire
