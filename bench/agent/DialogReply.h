#pragma once

#include <string>

/// What a requester got when the user closed a PIN dialog.
struct DialogReply {
    double receivedAt; ///< Now() when the requester had the whole reply
    std::string pin;   ///< the text of the PIN field
};
