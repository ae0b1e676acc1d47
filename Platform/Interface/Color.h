#pragma once

namespace plat {

/// An sRGB colour, components from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color Black() { return {0, 0, 0, 1}; }
    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace plat
