#include "Format.h"
#include "MediaTime.h"

#include <gtest/gtest.h>

#include <string>

TEST(Format, StringPlaceholderTakesStringsAndCStrings)
{
    EXPECT_EQ(plat::Format("Input for: \"%@\" is %s", std::string("PIN"), "short"),
              "Input for: \"PIN\" is short");
}

TEST(Format, PrintfDirectivesKeepTheirMeaning)
{
    EXPECT_EQ(plat::Format("[%s,%i] %@", "a/b", -3, std::string("m")), "[a/b,-3] m");
    EXPECT_EQ(plat::Format("%X,%llX", 0xBEEFu, 0x1234ABCDull), "BEEF,1234ABCD");
    EXPECT_EQ(plat::Format("%u", 7u), "7");
}

TEST(Format, DoublePercentStaysLiteral)
{
    EXPECT_EQ(plat::ToPrintfFormat("100%%@ %@"), "100%%@ %s");
    EXPECT_EQ(plat::Format("100%%@ %@", "x"), "100%@ x");
}

TEST(Format, PercentInAnArgumentIsNotInterpretedAgain)
{
    EXPECT_EQ(plat::Format("%@", std::string("50%s %@")), "50%s %@");
}

TEST(Format, MismatchedFormatFallsBackInsteadOfCrashing)
{
    // A translated format whose placeholder asks for a number gets a string.
    EXPECT_FALSE(plat::TryFormat("Eingabe %d", std::string("PIN")).has_value());
    EXPECT_EQ(plat::Format("Eingabe %d", std::string("PIN")), "Eingabe %d");
    // Too few arguments.
    EXPECT_FALSE(plat::TryFormat("%@ and %@", "one").has_value());
    EXPECT_EQ(plat::FormatOr("%d und %@", "%@ and %i", "PIN", 4), "PIN and 4");
}

TEST(MediaTime, IsMonotonic)
{
    double first = plat::CurrentMediaTime();
    double second = plat::CurrentMediaTime();
    EXPECT_GT(first, 0.0);
    EXPECT_GE(second, first);
}
