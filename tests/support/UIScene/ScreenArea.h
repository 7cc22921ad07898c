// Where a UI level's things are on the screen and what colour they are
// drawn, as the levels describe them and the booted tests look for them.
#pragma once

namespace KovexEngine::UI::Testing
{
// A place as fractions of the screen from its bottom left.
struct Area
{
    float xMin, yMin, xMax, yMax;
};

// A colour, 8-bit.
struct Rgb
{
    int r, g, b;
};
}
