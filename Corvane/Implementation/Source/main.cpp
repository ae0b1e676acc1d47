/*
 * Exits with status 1 below the least open-file limit, otherwise runs the application with
 * CRVN_AppDelegate.
 */
#include "ApplicationMain.h"
#include "CRVN_AppDelegate.h"
#include "CRVN_OpenFileLimitCheck.h"

int main(int argc, char** argv)
{
    CRVN_OpenFileLimitCheck::RefuseToStartBelowTheLeast();
    return plat::ApplicationMain<CRVN_AppDelegate>(argc, argv);
}
