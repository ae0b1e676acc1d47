#pragma once

#include <memory>
#include <string>

#include "Font.h"
#include "View.h"

namespace plat {

enum class LineBreakMode {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
};

enum class TextAlignment {
    Left,
    Center,
    Right,
};

/// A static text: not editable, not selectable, shown as plain text (never
/// as markup), in the system font, drawn from the top of its frame.
class Label : public View {
public:
    /// One line, clipped, in the 13-point system font, sized to fit.
    static std::shared_ptr<Label> LabelWithString(const std::string& text);

    std::string StringValue() const;
    /// Replaces the text; the frame stays as it is.
    void SetStringValue(const std::string& text);

    /// Where the lines stand within the frame's width; left by default.
    void SetAlignment(TextAlignment alignment);
    TextAlignment Alignment() const { return alignment_; }

    void SetFont(const Font& font);
    const Font& GetFont() const { return font_; }

    /// Wrapping modes break lines at the preferred maximum layout width: at
    /// word boundaries, and inside a word only where the word alone is wider
    /// than the line, so that every character is shown.
    void SetLineBreakMode(LineBreakMode mode);
    LineBreakMode GetLineBreakMode() const { return lineBreakMode_; }
    void SetPreferredMaxLayoutWidth(double width);
    double PreferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }

    /// The size the text needs: wrapped at the preferred maximum layout width
    /// when the label wraps, else on its own lines. Line breaks stay line breaks.
    Size FittingSize() const;
    /// Gives the frame the fitting size.
    void SizeToFit();

private:
    explicit Label(const std::string& text);

    Font font_ = Font::SystemFontOfSize(13);
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::ByClipping;
    double preferredMaxLayoutWidth_ = 0;
};

} // namespace plat
