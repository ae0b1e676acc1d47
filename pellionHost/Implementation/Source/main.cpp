/*
 * Starts the platform application with PLNX_AppDelegate as its delegate.
 */
#include "ApplicationMain.h"
#include "PLNX_AppDelegate.h"

int main(int argc, char** argv)
{
    return plat::ApplicationMain<PLNX_AppDelegate>(argc, argv);
}
