// Axis-aligned rectangle: position of the minimum corner and size
// (viewports, sprite and GUI rectangles).
#pragma once

#include "Runtime/Core/Math/Vector2.h"

// Stores a corner and a size, and derives the far edges and centre on request. Nothing forces the
// size to be positive.
struct Rectf
{
    float x, y, width, height;

    Rectf() : x(0), y(0), width(0), height(0) {}
    Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    Vector2f GetPosition() const { return Vector2f(x, y); }
    Vector2f GetSize() const { return Vector2f(width, height); }
    Vector2f GetCenter() const { return Vector2f(x + width * 0.5f, y + height * 0.5f); }

    // The minimum edges are inside and the maximum edges outside, so a point on the border of two
    // adjoining rectangles belongs to one. With x 0 and width 10, 0 is in and 10 is out; a zero
    // width contains nothing.
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rectf& r) const { return !(*this == r); }
};
