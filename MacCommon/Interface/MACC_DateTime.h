#pragma once

#include <string>

/// The current local date and time as "dd-MM-yyyy HH:mm:ss", in the user's
/// locale (its calendar and digits) and the machine's time zone.
std::string MACC_GetCurrentDateTimeStr();
