#pragma once

namespace plat {

/// The desktop's system font, regular or bold, at a size in points (pixels).
struct Font {
    double size = 13;
    bool bold = false;

    static Font SystemFontOfSize(double size) { return {size, false}; }
    static Font BoldSystemFontOfSize(double size) { return {size, true}; }
    friend bool operator==(const Font&, const Font&) = default;
};

} // namespace plat
