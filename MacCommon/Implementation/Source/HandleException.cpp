#include "MACC_HandleException.h"

#include "MACC_Logger.h"
#include "ProcessExit.h"

#include <string>

void MACC_HandleException(const std::exception& exception)
{
    MACC_LOG(MACC_LOG_ERROR, "Exception caught: \"%@\"", std::string(exception.what()));
    // Not the application's termination: no termination notice follows. The
    // port's worker may still run, so no static object is destroyed under it.
    plat::ProcessExit::WithStatus(1);
}
