/*
 * Checks a wrapped layout against its text line by line, and builds tokens whose neighbouring
 * characters always differ.
 */
#include "WrappedTextExpectations.h"

#include <gtest/gtest.h>

void ExpectEveryCharacterShown(const plat::UITestDriver::TextLayout& layout, const std::string& text)
{
    std::string shown;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const plat::UITestDriver::TextLine& line = layout.lines[i];
        SCOPED_TRACE("line " + std::to_string(i) + ": \"" + line.text + "\"");
        EXPECT_LE(line.width, layout.labelSize.width);
        shown += line.text;
        const bool last = i + 1 == layout.lines.size();
        // A break falls inside a word when neither side of it is a space. For example, "abc"
        // followed by "def" is allowed only if "abc" holds no space, meaning the word filled the
        // line alone.
        const bool brokenInsideAWord = !last && !line.text.empty() && line.text.back() != ' ' &&
                                       !layout.lines[i + 1].text.empty() && layout.lines[i + 1].text.front() != ' ';
        if (brokenInsideAWord) {
            EXPECT_EQ(line.text.find(' '), std::string::npos) << "a word that fits on a line of its own is not broken";
        }
    }
    EXPECT_EQ(shown, text);
    EXPECT_GE(layout.labelSize.height, layout.height) << "the label is tall enough for every line";
}

std::string LongToken(size_t length)
{
    const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string token;
    for (size_t i = 0; i < length; ++i)
        token += digits[(i * 7) % digits.size()];
    return token;
}
