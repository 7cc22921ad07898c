// KovexEngine.Vector4: x, y, z and w, laid out as the engine's Vector4f.
// Every operation is managed code; the arithmetic is inline.
#pragma once

#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
// Four consecutive floats in this order; the index access and Equals rely on it when they step
// from x as through an array.
struct Vector4
{
    float x, y, z, w;
    static inline ZarvikClass* zarvik_class;
};

inline void Vector4_ctor(Vector4* self, float x, float y, float z, float w, const ZarvikMethod*)
{
    *self = {x, y, z, w};
}
inline int32_t Vector4_GetHashCode(Vector4* self, const ZarvikMethod*)
{
    // Each component enters with its own shift (none, left 2, right 2, right 1), the same pattern
    // that Rect uses for x, width, y and height.
    return FloatHash(self->x) ^ HashShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2) ^
           (FloatHash(self->w) >> 1);
}
inline float Vector4_Dot(ZarvikObject*, Vector4 a, Vector4 b, const ZarvikMethod*)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Vector4_SqrMagnitude(ZarvikObject*, Vector4 a, const ZarvikMethod*)
{
    // w counts like the other components, so (1, 2, 2, 4) gives 1 + 4 + 4 + 16 = 25.
    return a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w;
}
inline float Vector4_get_sqrMagnitude(Vector4* self, const ZarvikMethod*)
{
    return Vector4_SqrMagnitude(nullptr, *self, nullptr);
}
inline float Vector4_Magnitude(ZarvikObject*, Vector4 a, const ZarvikMethod*)
{
    MathfClassInit();
    // The square root of the sum above: 25 gives 5.
    return Mathf_Sqrt(nullptr, Vector4_SqrMagnitude(nullptr, a, nullptr), nullptr);
}
inline Vector4 Vector4_op_Subtraction(ZarvikObject*, Vector4 a, Vector4 b, const ZarvikMethod*)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float Vector4_Distance(ZarvikObject*, Vector4 a, Vector4 b, const ZarvikMethod*)
{
    // The length of the difference over all four components, so two values that differ only in w
    // are still apart.
    return Vector4_Magnitude(nullptr, Vector4_op_Subtraction(nullptr, a, b, nullptr), nullptr);
}
inline Vector4 Vector4_get_zero(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 0.0f, 0.0f, 0.0f};
}
inline Vector4 Vector4_op_Multiply(ZarvikObject*, Vector4 a, float d, const ZarvikMethod*)
{
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
inline Vector4 Vector4_op_Division(ZarvikObject*, Vector4 a, float d, const ZarvikMethod*)
{
    // No check for a zero d: the result then holds infinities or NaNs.
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}
// There is no == for Vector4.
inline bool Vector4_op_Inequality(ZarvikObject*, Vector4 a, Vector4 b, const ZarvikMethod*)
{
    // Has the vectors' usual tolerance: a squared distance below it counts as the same. A NaN
    // makes the comparison false, so such vectors are not reported as different.
    return Vector4_SqrMagnitude(nullptr, Vector4_op_Subtraction(nullptr, a, b, nullptr), nullptr) >=
           kVectorEqualityTolerance;
}
inline Vector4 Vector4_op_ImplicitFromVector3(ZarvikObject*, Vector3 v, const ZarvikMethod*)
{
    // w becomes 0, not 1. Code that needs a homogeneous point has to set w itself.
    return {v.x, v.y, v.z, 0.0f};
}
inline Vector4 Vector4_op_ImplicitFromVector2(ZarvikObject*, Vector2 v, const ZarvikMethod*)
{
    // Both z and w become 0.
    return {v.x, v.y, 0.0f, 0.0f};
}

}

#include "scripts/engine/Math/Vector4.bindings.h"
