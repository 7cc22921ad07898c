// KovexEngine.Rect: x, y, width and height, laid out as the engine's Rectf
// (x, y is the minimum corner while width and height are positive; they may
// be negative). All members are managed code.
#pragma once

#include "scripts/engine/Math/Vector2.h"

namespace KovexEngine
{
// The four floats must stay consecutive: Rect_Equals hands the struct to BoxedFloatsEqual, which
// walks it as an array of four floats.
struct Rect
{
    float x, y, width, height;
    // UnboxExactly compares an object's class with this pointer to decide whether the object holds
    // a Rect.
    static inline ZarvikClass* zarvik_class;
};

inline void Rect_ctor(Rect* self, float x, float y, float width, float height, const ZarvikMethod*)
{
    *self = {x, y, width, height};
}
inline void Rect_ctorCopy(Rect* self, Rect source, const ZarvikMethod*)
{
    *self = source;
}
// Edges 2, 3, 10 and 7 give x 2, y 3, width 8 and height 4. Edges passed in the wrong order are
// not swapped; they give a negative size.
inline Rect Rect_MinMaxRect(ZarvikObject*, float xmin, float ymin, float xmax, float ymax, const ZarvikMethod*)
{
    return {xmin, ymin, xmax - xmin, ymax - ymin};
}
inline float Rect_get_x(Rect* self, const ZarvikMethod*)
{
    return self->x;
}
// Moves the whole rectangle sideways, since the width stays. Rect_set_xMin moves only the one
// edge.
inline void Rect_set_x(Rect* self, float value, const ZarvikMethod*)
{
    self->x = value;
}
inline float Rect_get_y(Rect* self, const ZarvikMethod*)
{
    return self->y;
}
inline void Rect_set_y(Rect* self, float value, const ZarvikMethod*)
{
    self->y = value;
}
inline float Rect_get_width(Rect* self, const ZarvikMethod*)
{
    return self->width;
}
// The edge at x stays and the opposite one moves.
inline void Rect_set_width(Rect* self, float value, const ZarvikMethod*)
{
    self->width = value;
}
inline float Rect_get_height(Rect* self, const ZarvikMethod*)
{
    return self->height;
}
inline void Rect_set_height(Rect* self, float value, const ZarvikMethod*)
{
    self->height = value;
}
inline Vector2 Rect_get_position(Rect* self, const ZarvikMethod*)
{
    return {self->x, self->y};
}
// Holds for negative sizes too: x 10 and width -4 give a centre of 8, halfway between 10 and 6.
inline Vector2 Rect_get_center(Rect* self, const ZarvikMethod*)
{
    return {self->x + self->width * 0.5f, self->y + self->height * 0.5f};
}
inline Vector2 Rect_get_min(Rect* self, const ZarvikMethod*)
{
    return {self->x, self->y};
}
// The corner opposite x, y. On an axis with a negative size it lies below the result of
// Rect_get_min.
inline Vector2 Rect_get_max(Rect* self, const ZarvikMethod*)
{
    return {self->x + self->width, self->y + self->height};
}
inline Vector2 Rect_get_size(Rect* self, const ZarvikMethod*)
{
    return {self->width, self->height};
}
// Simply x, not the smaller of the two edges. Rect_OrderMinMax depends on this: it detects a
// negative width by xMin being greater than xMax.
inline float Rect_get_xMin(Rect* self, const ZarvikMethod*)
{
    return self->x;
}
// Keeps the opposite edge: the width grows by what x loses.
inline void Rect_set_xMin(Rect* self, float value, const ZarvikMethod*)
{
    // The far edge has to be computed before x changes. With x 2 and width 8, setting xMin to 5
    // keeps the edge at 10 and leaves width 5.
    const float xMax = self->x + self->width;
    self->width = xMax - value;
    self->x = value;
}
inline float Rect_get_yMin(Rect* self, const ZarvikMethod*)
{
    return self->y;
}
inline void Rect_set_yMin(Rect* self, float value, const ZarvikMethod*)
{
    // As in Rect_set_xMin, the far edge is taken from the old y and height before either is
    // written.
    const float yMax = self->y + self->height;
    self->height = yMax - value;
    self->y = value;
}
inline float Rect_get_xMax(Rect* self, const ZarvikMethod*)
{
    return self->x + self->width;
}
// x stays where it is, so a value below x gives a negative width.
inline void Rect_set_xMax(Rect* self, float value, const ZarvikMethod*)
{
    self->width = value - self->x;
}
inline float Rect_get_yMax(Rect* self, const ZarvikMethod*)
{
    return self->y + self->height;
}
// y stays where it is, so a value below y gives a negative height.
inline void Rect_set_yMax(Rect* self, float value, const ZarvikMethod*)
{
    self->height = value - self->y;
}
// Minimum inclusive, maximum exclusive: a negative size contains nothing.
inline bool Rect_Contains(Rect* self, Vector2 point, const ZarvikMethod*)
{
    // With x 0 and width 10, a point at 0 is inside and one at 10 is outside, so adjacent
    // rectangles do not both claim a shared edge. A NaN coordinate fails the comparisons.
    return point.x >= self->x && point.x < self->x + self->width && point.y >= self->y &&
           point.y < self->y + self->height;
}
// z is ignored.
inline bool Rect_ContainsVector3(Rect* self, Vector3 point, const ZarvikMethod*)
{
    return Rect_Contains(self, {point.x, point.y}, nullptr);
}
// Touching edges do not overlap.
inline bool Rect_Overlaps(Rect* self, Rect other, const ZarvikMethod*)
{
    // A rectangle of zero width strictly inside another still overlaps on that axis: x 5 and width
    // 0 against 0 to 10 pass as 5 > 0 and 5 < 10.
    return other.x + other.width > self->x && other.x < self->x + self->width && other.y + other.height > self->y &&
           other.y < self->y + self->height;
}
// The order is x, width, y, height.
inline int32_t Rect_GetHashCode(Rect* self, const ZarvikMethod*)
{
    // The right shifts act on signed values and so copy the sign bit in; only the left shift goes
    // through HashShiftLeft.
    return FloatHash(self->x) ^ HashShiftLeft(FloatHash(self->width), 2) ^ (FloatHash(self->y) >> 2) ^
           (FloatHash(self->height) >> 1);
}
// Exact, no tolerance: a NaN makes == false and != true.
inline bool Rect_op_Equality(ZarvikObject*, Rect a, Rect b, const ZarvikMethod*)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool Rect_op_Inequality(ZarvikObject*, Rect a, Rect b, const ZarvikMethod*)
{
    return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
}

}

#include "scripts/engine/Math/Rect.bindings.h"
