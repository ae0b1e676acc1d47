#pragma once

// What the measurements send to the agent.

#include "DialogMessages.h"

#include <string>
#include <vector>

/// The port the agent serves.
inline constexpr const char* kAgentPortName = "T8NWQ3HZ5B.IPC.CRVN";

/// A PIN request as a token driver sends it: caution icon, one PIN field,
/// OK and Cancel.
MessageData MakePinRequest(const std::string& title);

/// Messages that fail the message check in each of its ways; the agent
/// answers each with "no reply data".
std::vector<MessageData> MakeMalformedRequests();
