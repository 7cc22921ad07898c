// Color and Color32: the members that are not inline, and the registration
// of both classes.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
ZarvikString* Color_ToString(Color* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kColorFormat, {self->r, self->g, self->b, self->a});
}

// The Vector4 hash of (r, g, b, a).
int32_t Color_GetHashCode(Color* self, const ZarvikMethod*)
{
    Vector4 channels = Color_op_ImplicitToVector4(nullptr, *self, nullptr);
    return Vector4_GetHashCode(&channels, nullptr);
}

bool Color_Equals(Color* self, ZarvikObject* other, const ZarvikMethod*)
{
    return BoxedFloatsEqual(self, other, 4);
}

// The message is Vector3's.
float Color_get_Item(Color* self, int32_t index, const ZarvikMethod*)
{
    return FloatComponent(&self->r, index, 4, kVector3IndexMessage);
}

void Color_set_Item(Color* self, int32_t index, float value, const ZarvikMethod*)
{
    FloatComponent(&self->r, index, 4, kVector3IndexMessage) = value;
}

ZarvikString* Color32_ToString(Color32* self, const ZarvikMethod*)
{
    return FormatBoxedBytes(kColor32Format, {self->r, self->g, self->b, self->a});
}

void RegisterColor(ZarvikImage* image)
{
    zarvik::ClassDef<Color>(image, "KovexEngine", "Color")
        .flags(kZarvikClassSealed)
        .field("r", &Color::r)
        .field("g", &Color::g)
        .field("b", &Color::b)
        .field("a", &Color::a)
        .method<&Color_ctor>(".ctor")
        .method<&Color_ctorRGB>(".ctor")
        .virtual_method<&Color_ToString>("ToString")
        .virtual_method<&Color_GetHashCode>("GetHashCode")
        .virtual_method<&Color_Equals>("Equals")
        .static_method<&Color_Lerp>("Lerp")
        .static_method<&Color_get_red>("get_red")
        .static_method<&Color_get_green>("get_green")
        .static_method<&Color_get_blue>("get_blue")
        .static_method<&Color_get_white>("get_white")
        .static_method<&Color_get_black>("get_black")
        .static_method<&Color_get_yellow>("get_yellow")
        .static_method<&Color_get_cyan>("get_cyan")
        .static_method<&Color_get_magenta>("get_magenta")
        .static_method<&Color_get_gray>("get_gray")
        .static_method<&Color_get_grey>("get_grey")
        .static_method<&Color_get_clear>("get_clear")
        .method<&Color_get_Item>("get_Item")
        .method<&Color_set_Item>("set_Item")
        .static_method<&Color_op_Multiply>("op_Multiply")
        .static_method<&Color_op_ImplicitToVector4>("op_Implicit")
        .done();
    zarvik::ClassDef<Color32>(image, "KovexEngine", "Color32")
        .flags(kZarvikClassSealed)
        .field("r", &Color32::r)
        .field("g", &Color32::g)
        .field("b", &Color32::b)
        .field("a", &Color32::a)
        .method<&Color32_ctor>(".ctor")
        .virtual_method<&Color32_ToString>("ToString")
        .static_method<&Color32_op_ImplicitFromColor>("op_Implicit")
        .static_method<&Color32_op_ImplicitToColor>("op_Implicit")
        .done();
}
}
