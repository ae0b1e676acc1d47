#include "UITestApplication.h"

#include "Application.h"

#include <gtest/gtest.h>

int RunTestsWithApplication(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    plat::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
