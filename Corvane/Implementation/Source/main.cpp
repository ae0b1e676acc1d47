#include "ApplicationMain.h"
#include "CRVN_AppDelegate.h"

int main(int argc, char** argv)
{
    return plat::ApplicationMain<CRVN_AppDelegate>(argc, argv);
}
