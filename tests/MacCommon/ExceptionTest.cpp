/*
 * Checks MACC_GetCompactSrcFileName, which shortens a source path to the part shown in messages,
 * and MACC_RaiseException with MACC_RAISE, which throw a plat::Exception named "MACC_Exception".
 * The path table pairs inputs with expected results, and each result must point into the input
 * rather than be a copy. The raise cases show the reason as the compact path and line in brackets,
 * followed by the formatted message.
 */
#include "MACC_Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CompactPathCase {
    const char* path;
    const char* expected;
};

class CompactSrcFileName : public testing::TestWithParam<CompactPathCase> {};

TEST_P(CompactSrcFileName, PointsIntoThePath)
{
    const CompactPathCase& c = GetParam();
    const char* result = MACC_GetCompactSrcFileName(c.path);
    EXPECT_STREQ(result, c.expected);
    // No copy: the result is a position inside the given text.
    EXPECT_GE(result, c.path);
    EXPECT_LE(result, c.path + std::strlen(c.path));
}

INSTANTIATE_TEST_SUITE_P(Paths, CompactSrcFileName, testing::Values(
    CompactPathCase { "/src/MacCommon/Implementation/Source/Logger", "MacCommon/Implementation/Source/Logger" },
    CompactPathCase { "/src/MacCommon/Interface/MACC_Logger", "MacCommon/Interface/MACC_Logger" },
    CompactPathCase { "/a/Interface/b/Implementation/c", "b/Implementation/c" },
    CompactPathCase { "/src/MyImplementation/x", "MyImplementation/x" },
    CompactPathCase { "/a/Implementation/x", "a/Implementation/x" },
    CompactPathCase { "MacCommon/Implementation/x", "MacCommon/Implementation/x" },
    CompactPathCase { "/src/tools/Logger", "Logger" },
    CompactPathCase { "/src/Implementation", "Implementation" },
    CompactPathCase { "/src/dir/", "dir/" },
    CompactPathCase { "Logger", "Logger" },
    CompactPathCase { "implementation/x/y", "y" }, // case counts
    CompactPathCase { "Implementation/x", "Implementation/x" }, // marker at offset 0: s < 0
    CompactPathCase { "/", "/" },
    CompactPathCase { "a", "a" },
    CompactPathCase { "", "" }));

// Returns the reason of the plat::Exception thrown and checks its name; if nothing is thrown, it
// records a failure and returns an empty string.
std::string ReasonOfRaise(const char* file, int32_t line, const char* format, const auto&... args)
{
    try {
        MACC_RaiseException(file, line, format, args...);
    } catch (const plat::Exception& exception) {
        EXPECT_EQ(exception.name(), "MACC_Exception");
        return exception.reason();
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

} // namespace

TEST(RaiseException, ReasonNamesCompactPathLineAndMessage)
{
    EXPECT_EQ(ReasonOfRaise("/x/Corvane/Implementation/Source/IPCServer", 56,
                            "CFMessagePortCreateLocal() has failed"),
              "[Corvane/Implementation/Source/IPCServer,56] CFMessagePortCreateLocal() has failed");
    EXPECT_EQ(ReasonOfRaise("/x/Corvane/Implementation/Source/AppDelegate", 192,
                            "OnDialogClose event callback called for an unknown dialog (identifier=%u)", 7u),
              "[Corvane/Implementation/Source/AppDelegate,192] OnDialogClose event callback called for an unknown dialog (identifier=7)");
}

TEST(RaiseException, PercentSignsInTheMessageStay)
{
    // The text goes in through %@, so its own %, %s and %@ come out as written.
    EXPECT_EQ(ReasonOfRaise("/a/Implementation/x", 1, "%@", std::string("100% %s %@")),
              "[a/Implementation/x,1] 100% %s %@");
}

TEST(RaiseException, LinesAreSignedDecimal)
{
    EXPECT_EQ(ReasonOfRaise("f", 0, "m"), "[f,0] m");
    // The line prints as signed decimal, so -12 keeps its minus sign.
    EXPECT_EQ(ReasonOfRaise("f", -12, "m"), "[f,-12] m");
}

TEST(RaiseException, IsCaughtAsAnyFailure)
{
    // EXPECT_THROW catching it as std::exception shows that plat::Exception derives from it.
    EXPECT_THROW(MACC_RAISE("Worker thread is not running"), std::exception);
    try {
        MACC_RAISE("x");
    } catch (const plat::Exception& exception) {
        // what() gives the same characters as reason().
        EXPECT_STREQ(exception.what(), exception.reason().c_str());
        // rfind from position 0 tests a prefix; this file's path has no marker, so only its name
        // stays before the line number.
        EXPECT_EQ(exception.reason().rfind("[ExceptionTest.cpp,", 0), 0u)
            << exception.reason();
    }
}
