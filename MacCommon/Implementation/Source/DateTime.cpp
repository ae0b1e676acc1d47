#include "MACC_DateTime.h"

#include "DateFormatter.h"

std::string MACC_GetCurrentDateTimeStr()
{
    // A new formatter per call: nothing is shared between threads.
    return plat::DateFormatter("dd-MM-yyyy HH:mm:ss").Format(std::chrono::system_clock::now());
}
