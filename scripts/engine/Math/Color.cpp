// Color and Color32: the members that are not inline; the registrations come
// from their tables.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
#include "scripts/engine/Math/Color.bindings.inc"
#include "scripts/engine/Math/Color32.bindings.inc"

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
}
