#include "UITestApplication.h"

#include "Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

int RunTestsWithApplication(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as ctest does to find them) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Unit tests draw offscreen unless told otherwise; they never need a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
