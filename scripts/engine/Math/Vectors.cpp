// Vector2, Vector3 and Vector4: the members that are not inline (index
// access with its fixed messages, Equals, ToString, Angle); the classes'
// registrations come from their tables.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Math/ValueFormat.h"
#include "scripts/engine/Math/Vector4.h"

namespace KovexEngine
{
#include "scripts/engine/Math/Vector2.bindings.inc"
#include "scripts/engine/Math/Vector3.bindings.inc"
#include "scripts/engine/Math/Vector4.bindings.inc"

float Vector2_get_Item(Vector2* self, int32_t index, const ZarvikMethod*)
{
    // Index 0 is x and 1 is y. A negative index turns into a large unsigned number in
    // FloatComponent, so one comparison rejects it as well.
    return FloatComponent(&self->x, index, 2, kVector2IndexMessage);
}

void Vector2_set_Item(Vector2* self, int32_t index, float value, const ZarvikMethod*)
{
    // FloatComponent returns a reference, so the assignment writes straight into the vector; a bad
    // index raises before that.
    FloatComponent(&self->x, index, 2, kVector2IndexMessage) = value;
}

bool Vector2_Equals(Vector2* self, ZarvikObject* other, const ZarvikMethod*)
{
    // Stricter than ==, which has a tolerance: each component must match, though NaN matches NaN.
    // Null or an object of another class gives false.
    return BoxedFloatsEqual(self, other, 2);
}

ZarvikString* Vector2_ToString(Vector2* self, const ZarvikMethod*)
{
    // One decimal place, so (1, 2.5) prints as (1.0, 2.5) and vectors that differ slightly can
    // print alike.
    return FormatBoxedFloats(kVector2Format, {self->x, self->y});
}

float Vector3_get_Item(Vector3* self, int32_t index, const ZarvikMethod*)
{
    return FloatComponent(&self->x, index, 3, kVector3IndexMessage);
}

void Vector3_set_Item(Vector3* self, int32_t index, float value, const ZarvikMethod*)
{
    // Valid indices are 0 to 2; the count passed here is what keeps the write inside the struct.
    FloatComponent(&self->x, index, 3, kVector3IndexMessage) = value;
}

bool Vector3_Equals(Vector3* self, ZarvikObject* other, const ZarvikMethod*)
{
    // The count must match the number of floats in Vector3, since the comparison reads that many
    // from both sides.
    return BoxedFloatsEqual(self, other, 3);
}

ZarvikString* Vector3_ToString(Vector3* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kVector3Format, {self->x, self->y, self->z});
}

// A zero vector on either side gives a dot product of 0, so 90 degrees;
// rounding that pushes the dot product past +-1 is clamped.
float Vector3_Angle(ZarvikObject*, Vector3 from, Vector3 to, const ZarvikMethod*)
{
    MathfClassInit();
    // Both sides are normalised so that the dot product is the cosine whatever the lengths: (1, 0,
    // 0) and (0, 2, 0) give 0.
    const float dot = Vector3_Dot(nullptr, Vector3_Normalize(nullptr, from, nullptr),
                                  Vector3_Normalize(nullptr, to, nullptr), nullptr);
    // The arc cosine is undefined outside -1 to 1, hence the clamp. Its result runs from 0 to pi,
    // so the angle is 0 to 180 degrees and has no sign.
    return Mathf_Acos(nullptr, Mathf_Clamp(nullptr, dot, -1.0f, 1.0f, nullptr), nullptr) * kRadiansToDegrees;
}

float Vector4_get_Item(Vector4* self, int32_t index, const ZarvikMethod*)
{
    return FloatComponent(&self->x, index, 4, kVector4IndexMessage);
}

void Vector4_set_Item(Vector4* self, int32_t index, float value, const ZarvikMethod*)
{
    // Index 3 is w.
    FloatComponent(&self->x, index, 4, kVector4IndexMessage) = value;
}

bool Vector4_Equals(Vector4* self, ZarvikObject* other, const ZarvikMethod*)
{
    // Unlike Vector4_op_Inequality, this includes no tolerance, so two vectors can be unequal here
    // and yet not differ there.
    return BoxedFloatsEqual(self, other, 4);
}

ZarvikString* Vector4_ToString(Vector4* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kVector4Format, {self->x, self->y, self->z, self->w});
}
}
