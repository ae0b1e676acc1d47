#pragma once

/// The main function of a test program that needs the user interface: creates
/// the platform's application (offscreen under ctest) on the main thread,
/// then runs every test.
int RunTestsWithApplication(int argc, char** argv);
