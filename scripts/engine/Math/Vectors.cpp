// Vector2, Vector3 and Vector4: the members that are not inline (index
// access with its fixed messages, Equals, ToString, Angle) and the
// registration of the three classes.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Math/ValueFormat.h"
#include "scripts/engine/Math/Vector4.h"

namespace KovexEngine
{
float Vector2_get_Item(Vector2* self, int32_t index, const ZarvikMethod*)
{
    return FloatComponent(&self->x, index, 2, kVector2IndexMessage);
}

void Vector2_set_Item(Vector2* self, int32_t index, float value, const ZarvikMethod*)
{
    FloatComponent(&self->x, index, 2, kVector2IndexMessage) = value;
}

bool Vector2_Equals(Vector2* self, ZarvikObject* other, const ZarvikMethod*)
{
    return BoxedFloatsEqual(self, other, 2);
}

ZarvikString* Vector2_ToString(Vector2* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kVector2Format, {self->x, self->y});
}

float Vector3_get_Item(Vector3* self, int32_t index, const ZarvikMethod*)
{
    return FloatComponent(&self->x, index, 3, kVector3IndexMessage);
}

void Vector3_set_Item(Vector3* self, int32_t index, float value, const ZarvikMethod*)
{
    FloatComponent(&self->x, index, 3, kVector3IndexMessage) = value;
}

bool Vector3_Equals(Vector3* self, ZarvikObject* other, const ZarvikMethod*)
{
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
    const float dot = Vector3_Dot(nullptr, Vector3_Normalize(nullptr, from, nullptr),
                                  Vector3_Normalize(nullptr, to, nullptr), nullptr);
    return Mathf_Acos(nullptr, Mathf_Clamp(nullptr, dot, -1.0f, 1.0f, nullptr), nullptr) * kRadiansToDegrees;
}

float Vector4_get_Item(Vector4* self, int32_t index, const ZarvikMethod*)
{
    return FloatComponent(&self->x, index, 4, kVector4IndexMessage);
}

void Vector4_set_Item(Vector4* self, int32_t index, float value, const ZarvikMethod*)
{
    FloatComponent(&self->x, index, 4, kVector4IndexMessage) = value;
}

bool Vector4_Equals(Vector4* self, ZarvikObject* other, const ZarvikMethod*)
{
    return BoxedFloatsEqual(self, other, 4);
}

ZarvikString* Vector4_ToString(Vector4* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kVector4Format, {self->x, self->y, self->z, self->w});
}

// Members in declaration order.
void RegisterVector2(ZarvikImage* image)
{
    zarvik::ClassDef<Vector2>(image, "KovexEngine", "Vector2")
        .flags(kZarvikClassSealed)
        .field("x", &Vector2::x)
        .field("y", &Vector2::y)
        .method<&Vector2_ctor>(".ctor")
        .method<&Vector2_get_Item>("get_Item")
        .method<&Vector2_set_Item>("set_Item")
        .static_method<&Vector2_Lerp>("Lerp")
        .static_method<&Vector2_Scale>("Scale")
        .virtual_method<&Vector2_ToString>("ToString")
        .virtual_method<&Vector2_GetHashCode>("GetHashCode")
        .virtual_method<&Vector2_Equals>("Equals")
        .static_method<&Vector2_Dot>("Dot")
        .method<&Vector2_get_magnitude>("get_magnitude")
        .method<&Vector2_get_sqrMagnitude>("get_sqrMagnitude")
        .static_method<&Vector2_SqrMagnitude>("SqrMagnitude")
        .static_method<&Vector2_get_zero>("get_zero")
        .static_method<&Vector2_get_one>("get_one")
        .static_method<&Vector2_get_up>("get_up")
        .static_method<&Vector2_op_Addition>("op_Addition")
        .static_method<&Vector2_op_Subtraction>("op_Subtraction")
        .static_method<&Vector2_op_UnaryNegation>("op_UnaryNegation")
        .static_method<&Vector2_op_Multiply>("op_Multiply")
        .static_method<&Vector2_op_MultiplyScalarFirst>("op_Multiply")
        .static_method<&Vector2_op_Division>("op_Division")
        .static_method<&Vector2_op_Equality>("op_Equality")
        .static_method<&Vector2_op_Inequality>("op_Inequality")
        .static_method<&Vector2_op_ImplicitFromVector3>("op_Implicit")
        .static_method<&Vector2_op_ImplicitToVector3>("op_Implicit")
        .done();
}

void RegisterVector3(ZarvikImage* image)
{
    zarvik::ClassDef<Vector3>(image, "KovexEngine", "Vector3")
        .flags(kZarvikClassSealed)
        .field("x", &Vector3::x)
        .field("y", &Vector3::y)
        .field("z", &Vector3::z)
        .method<&Vector3_ctor>(".ctor")
        .method<&Vector3_ctorXY>(".ctor")
        .static_method<&Vector3_Lerp>("Lerp")
        .method<&Vector3_get_Item>("get_Item")
        .method<&Vector3_set_Item>("set_Item")
        .static_method<&Vector3_Scale>("Scale")
        .method<&Vector3_ScaleBy>("Scale")
        .static_method<&Vector3_Cross>("Cross")
        .virtual_method<&Vector3_GetHashCode>("GetHashCode")
        .virtual_method<&Vector3_Equals>("Equals")
        .static_method<&Vector3_Normalize>("Normalize")
        .method<&Vector3_get_normalized>("get_normalized")
        .virtual_method<&Vector3_ToString>("ToString")
        .static_method<&Vector3_Dot>("Dot")
        .static_method<&Vector3_Angle>("Angle")
        .static_method<&Vector3_Distance>("Distance")
        .static_method<&Vector3_Magnitude>("Magnitude")
        .method<&Vector3_get_magnitude>("get_magnitude")
        .static_method<&Vector3_SqrMagnitude>("SqrMagnitude")
        .method<&Vector3_get_sqrMagnitude>("get_sqrMagnitude")
        .static_method<&Vector3_Min>("Min")
        .static_method<&Vector3_Max>("Max")
        .static_method<&Vector3_get_zero>("get_zero")
        .static_method<&Vector3_get_one>("get_one")
        .static_method<&Vector3_get_forward>("get_forward")
        .static_method<&Vector3_get_back>("get_back")
        .static_method<&Vector3_get_up>("get_up")
        .static_method<&Vector3_get_down>("get_down")
        .static_method<&Vector3_get_left>("get_left")
        .static_method<&Vector3_get_right>("get_right")
        .static_method<&Vector3_op_Addition>("op_Addition")
        .static_method<&Vector3_op_Subtraction>("op_Subtraction")
        .static_method<&Vector3_op_UnaryNegation>("op_UnaryNegation")
        .static_method<&Vector3_op_Multiply>("op_Multiply")
        .static_method<&Vector3_op_Division>("op_Division")
        .static_method<&Vector3_op_Equality>("op_Equality")
        .static_method<&Vector3_op_Inequality>("op_Inequality")
        .done();
}

void RegisterVector4(ZarvikImage* image)
{
    zarvik::ClassDef<Vector4>(image, "KovexEngine", "Vector4")
        .flags(kZarvikClassSealed)
        .field("x", &Vector4::x)
        .field("y", &Vector4::y)
        .field("z", &Vector4::z)
        .field("w", &Vector4::w)
        .method<&Vector4_ctor>(".ctor")
        .method<&Vector4_get_Item>("get_Item")
        .method<&Vector4_set_Item>("set_Item")
        .virtual_method<&Vector4_GetHashCode>("GetHashCode")
        .virtual_method<&Vector4_Equals>("Equals")
        .virtual_method<&Vector4_ToString>("ToString")
        .static_method<&Vector4_Dot>("Dot")
        .static_method<&Vector4_Distance>("Distance")
        .static_method<&Vector4_Magnitude>("Magnitude")
        .static_method<&Vector4_SqrMagnitude>("SqrMagnitude")
        .method<&Vector4_get_sqrMagnitude>("get_sqrMagnitude")
        .static_method<&Vector4_get_zero>("get_zero")
        .static_method<&Vector4_op_Subtraction>("op_Subtraction")
        .static_method<&Vector4_op_Multiply>("op_Multiply")
        .static_method<&Vector4_op_Division>("op_Division")
        .static_method<&Vector4_op_Inequality>("op_Inequality")
        .static_method<&Vector4_op_ImplicitFromVector3>("op_Implicit")
        .static_method<&Vector4_op_ImplicitFromVector2>("op_Implicit")
        .done();
}
}
