#pragma once

namespace plat {

// View coordinates: points held as doubles, origin at the lower-left corner,
// y growing upward. One point is one device-independent pixel; the layer
// flips and rounds only where it hands a frame to the toolkit.

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    double MinX() const { return origin.x; }
    double MinY() const { return origin.y; }
    double MaxX() const { return origin.x + size.width; }
    double MaxY() const { return origin.y + size.height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace plat
