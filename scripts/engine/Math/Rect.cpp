// Rect: the members that are not inline; the registration comes from Rect.bindings.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
#include "scripts/engine/Math/Rect.bindings.inc"

ZarvikString* Rect_ToString(Rect* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kRectFormat, {self->x, self->y, self->width, self->height});
}

// A negative size moves the corner to the minimum and turns the size round.
Rect Rect_OrderMinMax(ZarvikObject*, Rect rect, const ZarvikMethod*)
{
    // A rectangle with x 10 and width -4 has xMin 10 and xMax 6. Setting xMin to 6 gives x 6 and
    // width 0, then setting xMax to 10 gives width 4.
    if (Rect_get_xMin(&rect, nullptr) > Rect_get_xMax(&rect, nullptr))
    {
        // Saved first, because Rect_set_xMin overwrites the x that Rect_get_xMin reads.
        const float xMin = Rect_get_xMin(&rect, nullptr);
        Rect_set_xMin(&rect, Rect_get_xMax(&rect, nullptr), nullptr);
        Rect_set_xMax(&rect, xMin, nullptr);
    }
    if (Rect_get_yMin(&rect, nullptr) > Rect_get_yMax(&rect, nullptr))
    {
        const float yMin = Rect_get_yMin(&rect, nullptr);
        Rect_set_yMin(&rect, Rect_get_yMax(&rect, nullptr), nullptr);
        Rect_set_yMax(&rect, yMin, nullptr);
    }
    return rect;
}

// With allowInverse both rectangles are put in order first; without it negative sizes reach
// Rect_Overlaps unchanged.
bool Rect_OverlapsInverse(Rect* self, Rect other, bool allowInverse, const ZarvikMethod*)
{
    // Ordering works on this copy, so the caller's rectangle keeps its sign.
    Rect own = *self;
    if (allowInverse)
    {
        own = Rect_OrderMinMax(nullptr, own, nullptr);
        other = Rect_OrderMinMax(nullptr, other, nullptr);
    }
    return Rect_Overlaps(&own, other, nullptr);
}

bool Rect_Equals(Rect* self, ZarvikObject* other, const ZarvikMethod*)
{
    // The 4 is the number of consecutive floats in Rect and has to match the struct.
    return BoxedFloatsEqual(self, other, 4);
}
}
