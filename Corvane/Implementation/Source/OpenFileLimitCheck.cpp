#include "CRVN_OpenFileLimitCheck.h"

#include "CRVN_AppDelegate.h"
#include "MACC_Config.h"
#include "MACC_Logger.h"
#include "OpenFileLimit.h"
#include "ProcessExit.h"

void CRVN_OpenFileLimitCheck::RefuseToStartBelowTheLeast()
{
    const uint64_t limit = plat::OpenFileLimit::Current();
    if (limit >= kLeastOpenFiles)
        return;
    // The line goes where the launch's lines go: the launch has not set the logger up yet.
    MACC_Config::Load();
    MACC_Logger::SetComponentName(CRVN_AppDelegate::kComponentName);
    MACC_Logger::SetWriteToFile(MACC_Config::WriteLogFile());
    MACC_LOG(MACC_LOG_ERROR, "%s cannot start: its limit of open files (RLIMIT_NOFILE) is %llu, and it needs at least %llu",
             CRVN_AppDelegate::kComponentName, static_cast<unsigned long long>(limit),
             static_cast<unsigned long long>(kLeastOpenFiles));
    plat::ProcessExit::WithStatus(1);
}
