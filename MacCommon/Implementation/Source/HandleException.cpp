#include "MACC_HandleException.h"

#include "MACC_Logger.h"

#include <cstdlib>
#include <string>

void MACC_HandleException(const std::exception& exception)
{
    MACC_LOG(MACC_LOG_ERROR, "Exception caught: \"%@\"", std::string(exception.what()));
    // exit, not the application's termination: no termination notice follows.
    std::exit(1);
}
