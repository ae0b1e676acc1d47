#pragma once

#include "UITestDriver.h"

#include <string>

/// Expects `layout` to show every character of `text` inside its label:
/// each line within the label's width, the label tall enough for all lines,
/// and a line broken inside a word only where that word alone fills it.
/// `text` holds no line break: the lines it is shown in come from wrapping.
void ExpectEveryCharacterShown(const plat::UITestDriver::TextLayout& layout, const std::string& text);

/// A word of `length` characters, none repeated next to each other, such as
/// a token that a card or a server hands out.
std::string LongToken(size_t length);
