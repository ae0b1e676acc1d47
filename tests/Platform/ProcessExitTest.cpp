/*
 * Checks that leaving through plat::ProcessExit::WithStatus still lets LeakSanitizer report a
 * leak. A forked child sends stderr to a scratch file, loses a hundred blocks and exits with
 * status 0. The test then expects a nonzero status and the leak message in that file. It is
 * skipped where the weak leak-check symbol is absent or leak detection is switched off.
 */
#include "ProcessExit.h"

#include "ForkedChild.h"
#include "ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Defined only in a build with LeakSanitizer.
extern "C" [[gnu::weak]] void __lsan_do_leak_check();

namespace {

// Volatile, so each store in LoseBlocks is kept; once it is set to null, no pointer to any block
// remains.
void* volatile lastBlock = nullptr;

[[gnu::noinline]] void LoseBlocks()
{
    for (int i = 0; i < 100; ++i)
        lastBlock = std::malloc(64);
    lastBlock = nullptr;
}

// Looks for detect_leaks=0 by plain substring search in either sanitizer's options.
bool LeakCheckSwitchedOff()
{
    for (const char* name : { "ASAN_OPTIONS", "LSAN_OPTIONS" }) {
        const char* options = std::getenv(name);
        if (options != nullptr && std::string(options).find("detect_leaks=0") != std::string::npos)
            return true;
    }
    return false;
}

std::string ReadFile(const std::string& path)
{
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The exit skips the atexit handlers, the leak check's usual place among them.
TEST(ProcessExitTest, ALeakIsStillReportedInABuildWithTheLeakCheck)
{
    // A weak symbol that is not defined compares equal to null, which is how a build without the
    // leak check shows itself.
    if (__lsan_do_leak_check == nullptr || LeakCheckSwitchedOff())
        GTEST_SKIP() << "this build has no leak check";
    ScratchFolder folder;
    const std::string report = folder.Join("stderr");
    const int status = RunInForkedChild([&]() -> int {
        // The leak report goes to stderr, so sending it to the scratch file lets the parent read
        // it back.
        freopen(report.c_str(), "w", stderr);
        LoseBlocks();
        // Expected not to return, which is why the lambda has no return statement; the child's
        // status comes from the exit and the leak check.
        plat::ProcessExit::WithStatus(0);
    });

    EXPECT_NE(status, 0);
    EXPECT_THAT(ReadFile(report), testing::HasSubstr("detected memory leaks"));
}

} // namespace
