/*
 * Turns triangle strips into triangle lists. Counting and both conversions share one walk over the
 * strip, so the count matches what the conversions write and can be used to size their output.
 */
#include "Runtime/Objects/Geometry/TriangleStrips.h"

namespace
{
inline bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    return a == b || b == c || a == c;
}

template <class Emit>
void ForEachStripTriangle(const uint16_t* strip, int count, Emit emit)
{
    // Fewer than three indices give no triangle.
    for (int k = 0; k + 2 < count; ++k)
    {
        const uint16_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // Parity follows the position in the strip, dropped triangles included, so joins do not
        // flip what comes after them. The strip 0 1 2 3 gives (0, 1, 2) and (2, 1, 3).
        if ((k & 1) == 0)
            emit(a, b, c);
        else
            emit(b, a, c);
    }
}
}

int CountTrianglesInStrip(const uint16_t* strip, int count)
{
    int triangles = 0;
    ForEachStripTriangle(strip, count, [&](uint16_t, uint16_t, uint16_t) { ++triangles; });
    return triangles;
}

void StripToTriangles(const uint16_t* strip, int count, dynamic_array<int>& triangles)
{
    // Counted first so that the appends need at most one reallocation; what the array already
    // holds stays in front.
    triangles.reserve(triangles.size() + 3 * static_cast<size_t>(CountTrianglesInStrip(strip, count)));
    ForEachStripTriangle(strip, count,
                         [&](uint16_t a, uint16_t b, uint16_t c)
                         {
                             triangles.push_back(a);
                             triangles.push_back(b);
                             triangles.push_back(c);
                         });
}

void StripToTrianglesU16(const uint16_t* strip, int count, uint16_t* triangles)
{
    ForEachStripTriangle(strip, count,
                         [&](uint16_t a, uint16_t b, uint16_t c)
                         {
                             *triangles++ = a;
                             *triangles++ = b;
                             *triangles++ = c;
                         });
}
