// Rect: the members that are not inline, and the class's registration.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
ZarvikString* Rect_ToString(Rect* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kRectFormat, {self->x, self->y, self->width, self->height});
}

// A negative size moves the corner to the minimum and turns the size round.
Rect Rect_OrderMinMax(ZarvikObject*, Rect rect, const ZarvikMethod*)
{
    if (Rect_get_xMin(&rect, nullptr) > Rect_get_xMax(&rect, nullptr))
    {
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

bool Rect_OverlapsInverse(Rect* self, Rect other, bool allowInverse, const ZarvikMethod*)
{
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
    return BoxedFloatsEqual(self, other, 4);
}

void RegisterRect(ZarvikImage* image)
{
    zarvik::ClassDef<Rect>(image, "KovexEngine", "Rect")
        .flags(kZarvikClassSealed)
        .field("m_XMin", &Rect::x, kZarvikFieldPrivate)
        .field("m_YMin", &Rect::y, kZarvikFieldPrivate)
        .field("m_Width", &Rect::width, kZarvikFieldPrivate)
        .field("m_Height", &Rect::height, kZarvikFieldPrivate)
        .method<&Rect_ctor>(".ctor")
        .method<&Rect_ctorCopy>(".ctor")
        .static_method<&Rect_MinMaxRect>("MinMaxRect")
        .method<&Rect_get_x>("get_x")
        .method<&Rect_set_x>("set_x")
        .method<&Rect_get_y>("get_y")
        .method<&Rect_set_y>("set_y")
        .method<&Rect_get_position>("get_position")
        .method<&Rect_get_center>("get_center")
        .method<&Rect_get_min>("get_min")
        .method<&Rect_get_max>("get_max")
        .method<&Rect_get_width>("get_width")
        .method<&Rect_set_width>("set_width")
        .method<&Rect_get_height>("get_height")
        .method<&Rect_set_height>("set_height")
        .method<&Rect_get_size>("get_size")
        .method<&Rect_get_xMin>("get_xMin")
        .method<&Rect_set_xMin>("set_xMin")
        .method<&Rect_get_yMin>("get_yMin")
        .method<&Rect_set_yMin>("set_yMin")
        .method<&Rect_get_xMax>("get_xMax")
        .method<&Rect_set_xMax>("set_xMax")
        .method<&Rect_get_yMax>("get_yMax")
        .method<&Rect_set_yMax>("set_yMax")
        .virtual_method<&Rect_ToString>("ToString")
        .method<&Rect_Contains>("Contains")
        .method<&Rect_ContainsVector3>("Contains")
        .static_method<&Rect_OrderMinMax>("OrderMinMax")
        .method<&Rect_Overlaps>("Overlaps")
        .method<&Rect_OverlapsInverse>("Overlaps")
        .virtual_method<&Rect_GetHashCode>("GetHashCode")
        .virtual_method<&Rect_Equals>("Equals")
        .static_method<&Rect_op_Inequality>("op_Inequality")
        .static_method<&Rect_op_Equality>("op_Equality")
        .done();
}
}
