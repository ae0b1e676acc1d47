#include "MACC_Exception.h"

#include <cstring>

const char* MACC_GetCompactSrcFileName(const char* srcFileName)
{
    const char* marker = std::strstr(srcFileName, "Implementation/");
    if (!marker)
        marker = std::strstr(srcFileName, "Interface/");

    // Start behind the "/" before the marker and the last byte of the folder
    // above it; without a marker, behind the path's last byte.
    const auto length = static_cast<std::ptrdiff_t>(std::strlen(srcFileName));
    std::ptrdiff_t start = marker ? (marker - srcFileName) - 3 : length - 2;
    for (std::ptrdiff_t i = start; i >= 0; --i) {
        if (srcFileName[i] == '/')
            return srcFileName + i + 1;
    }
    return srcFileName;
}

void MACC_RaiseExceptionWithMessage(const char* srcFileName, int32_t srcFileLine,
                                    const std::string& message)
{
    // The reason is built once and never used as a format again, so percent
    // signs in the message stay as they are.
    std::string reason = plat::Format("[%s,%i] %@", MACC_GetCompactSrcFileName(srcFileName),
                                      srcFileLine, message);
    throw plat::Exception(MACC_EXCEPTION_NAME, reason);
}
