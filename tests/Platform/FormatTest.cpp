/*
 * Pins down plat::Format, which takes %@ as a string placeholder beside printf directives.
 * TryFormat yields an empty optional when the format does not fit its arguments, and FormatOr then
 * uses a second format. Format itself returns the format text unchanged on any refusal. Widths and
 * precisions are allowed up to 1000, and those taken from arguments are refused. The file also
 * checks that CurrentMediaTime is positive and does not go backwards.
 */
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
    // ToPrintfFormat leaves %% alone, so "%%@" stays literal and only the lone %@ becomes %s.
    EXPECT_EQ(plat::ToPrintfFormat("100%%@ %@"), "100%%@ %s");
    EXPECT_EQ(plat::Format("100%%@ %@", "x"), "100%@ x");
}

TEST(Format, PercentInAnArgumentIsNotInterpretedAgain)
{
    // The argument is copied in as text and is never parsed as a format.
    EXPECT_EQ(plat::Format("%@", std::string("50%s %@")), "50%s %@");
}

TEST(Format, MismatchedFormatFallsBackInsteadOfCrashing)
{
    // A translated format whose placeholder asks for a number gets a string.
    EXPECT_FALSE(plat::TryFormat("Eingabe %d", std::string("PIN")).has_value());
    EXPECT_EQ(plat::Format("Eingabe %d", std::string("PIN")), "Eingabe %d");
    // Too few arguments.
    EXPECT_FALSE(plat::TryFormat("%@ and %@", "one").has_value());
    // The first format wants a number where "PIN" is given, so the second format, "%@ and %i", is
    // used with the same arguments.
    EXPECT_EQ(plat::FormatOr("%d und %@", "%@ and %i", "PIN", 4), "PIN and 4");
}

TEST(Format, WidthsAndPrecisionsUpToTheBoundKeepTheirMeaning)
{
    EXPECT_EQ(plat::Format("%4s|%-3i|%03d|%.2s|%.3d", "ab", 7, 5, std::string("xyz"), 4), "  ab|7  |005|xy|004");
    // Positional arguments pick by index: %2$s takes "b" and %1$s takes "a".
    EXPECT_EQ(plat::Format("%2$s %1$s", "a", std::string("b")), "b a");
    // A width or precision of exactly 1000 is still allowed and gives 1000 characters.
    EXPECT_EQ(plat::Format("%1000s", "x").size(), 1000u);
    EXPECT_EQ(plat::Format("%.1000i", 5).size(), 1000u);
}

TEST(Format, FormatsThatWouldOutgrowTheirArgumentsAreRefused)
{
    const struct {
        const char* name;
        const char* format;
    } cases[] = {
        {"width", "%199999999s"},
        {"width one above the bound", "%1001s"},
        {"width after flags", "%-0199999999d"},
        {"width after an argument index", "%1$199999999s"},
        {"precision", "%.199999999d"},
        {"precision of a string", "%2$.1001s"},
        {"width on %@", "%199999999@"},
        {"width from an argument", "%*s"},
        {"precision from an argument", "%.*s"},
        {"more conversions than arguments", "%1$s%1$s%1$s"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Every case gets the same two arguments, a large number and "x", so only the format
        // decides the refusal.
        EXPECT_FALSE(plat::TryFormat(testCase.format, 199999999, "x").has_value());
        // Not EXPECT_EQ: a failure would print the huge text.
        EXPECT_TRUE(plat::Format(testCase.format, 199999999, "x") == testCase.format);
        // The fallback "%i,%@" fits those arguments in every case and yields "199999999,x".
        EXPECT_EQ(plat::FormatOr(testCase.format, "%i,%@", 199999999, "x"), "199999999,x");
    }
}

TEST(MediaTime, IsMonotonic)
{
    double first = plat::CurrentMediaTime();
    double second = plat::CurrentMediaTime();
    EXPECT_GT(first, 0.0);
    // Two back-to-back readings may be equal, so only a non-decrease is required.
    EXPECT_GE(second, first);
}
