/*
 * Table-driven tests of plat::MakeValidUTF8, plat::UTF16Length, and trimming with an inverted
 * alphanumeric plat::CharacterSet.
 */
#include "CharacterSet.h"
#include "UTF8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ConversionCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

TEST(UTF8Test, IllFormedSequencesBecomeReplacementCharacters)
{
    // fffd holds the three UTF-8 bytes of the replacement character, so expectations can be built
    // by concatenation.
    const std::string fffd = "\xEF\xBF\xBD";
    // A sequence cut off at the end gives a single replacement, while the overlong, surrogate and
    // out-of-range forms give one replacement per byte, as do stray continuation bytes.
    const ConversionCase cases[] = {
        {"plain ASCII", "PIN", "PIN"},
        {"well-formed text stays", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x94\x91", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x94\x91"},
        {"cut after the first of two bytes", "ab\xC3", "ab" + fffd},
        {"cut inside a four-byte character", "\xF0\x9F\x94", fffd},
        {"stray continuation bytes, one each", "\x80\x80", fffd + fffd},
        {"overlong form", "\xC0\xAF", fffd + fffd},
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"text after a bad byte survives", "\xFFok", fffd + "ok"},
    };
    // The case name is printed with a failure because the byte strings are hard to read.
    for (const auto& testCase : cases)
        EXPECT_EQ(plat::MakeValidUTF8(testCase.bytes), testCase.expected) << testCase.name;
}

TEST(UTF8Test, UTF16LengthCountsCharactersOutsideTheBMPTwice)
{
    EXPECT_EQ(plat::UTF16Length(""), 0u);
    EXPECT_EQ(plat::UTF16Length("1234"), 4u);
    EXPECT_EQ(plat::UTF16Length("\xC3\xBC\xE2\x82\xAC"), 2u);      // ü €
    // The last character takes four UTF-8 bytes and lies outside the BMP, so it counts as two
    // UTF-16 units: 1 + 1 + 2 = 4.
    EXPECT_EQ(plat::UTF16Length("12\xF0\x9F\x94\x91"), 4u);        // 1 2 🔑
}

TEST(CharacterSetTest, TrimmingNonAlphanumericsKeepsWhatIsInside)
{
    // With the inverted set, Trim removes characters from both ends only until it meets an
    // alphanumeric one. Inner spaces and punctuation stay, so the second case keeps "(" but loses
    // ")", ":" and the spaces.
    const plat::CharacterSet nonAlphanumeric = plat::CharacterSet::Alphanumeric().Inverted();
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"PIN:", "PIN"},
        {"  New PIN (again):  ", "New PIN (again"},
        {" .:;- ", ""},
        {"", ""},
        {"\xE2\x80\x9C" "Gr\xC3\xBC\xC3\x9F" "e\xE2\x80\x9D", "Gr\xC3\xBC\xC3\x9F" "e"},   // quotation marks go
        {"\xD9\xA1\xD9\xA2:", "\xD9\xA1\xD9\xA2"},        // Arabic-Indic digits are numbers
        {"e\xCC\x81!", "e\xCC\x81"},                      // a combining mark is kept
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(nonAlphanumeric.Trim(testCase.text), testCase.expected) << testCase.text;
}

} // namespace
