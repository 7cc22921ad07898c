// KovexEngine.Vector2: x and y, laid out as the engine's Vector2f, so a
// pointer to a managed value is a pointer to the native one. Every operation
// is managed code; the arithmetic is inline, as managed callers in other
// files inline it.
#pragma once

#include "scripts/engine/Math/Mathf.h"
#include "scripts/engine/Math/ValueSupport.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
// x and y must stay consecutive and in this order: the index access and Equals step from x as
// through an array of two floats.
struct Vector2
{
    float x, y;
    static inline ZarvikClass* zarvik_class;
};

inline void Vector2_ctor(Vector2* self, float x, float y, const ZarvikMethod*)
{
    self->x = x;
    self->y = y;
}
// With a.x 2, b.x 10 and t 0.25 the result's x is 2 + 8 * 0.25 = 4.
inline Vector2 Vector2_Lerp(ZarvikObject*, Vector2 a, Vector2 b, float t, const ZarvikMethod*)
{
    MathfClassInit();
    // Clamping keeps t between 0 and 1, so the result does not run past either end: a t of 1.5
    // acts as 1.
    t = Mathf_Clamp01(nullptr, t, nullptr);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
// Component by component, not a dot product: (2, 3) and (4, 5) give (8, 15).
inline Vector2 Vector2_Scale(ZarvikObject*, Vector2 a, Vector2 b, const ZarvikMethod*)
{
    return {a.x * b.x, a.y * b.y};
}
inline int32_t Vector2_GetHashCode(Vector2* self, const ZarvikMethod*)
{
    // The shift of y makes the order count, so (1, 2) and (2, 1) do not hash alike as they would
    // with a plain xor.
    return FloatHash(self->x) ^ HashShiftLeft(FloatHash(self->y), 2);
}
inline float Vector2_Dot(ZarvikObject*, Vector2 a, Vector2 b, const ZarvikMethod*)
{
    return a.x * b.x + a.y * b.y;
}
inline float Vector2_get_magnitude(Vector2* self, const ZarvikMethod*)
{
    MathfClassInit();
    return Mathf_Sqrt(nullptr, self->x * self->x + self->y * self->y, nullptr);
}
// Spares the square root when lengths are only compared: (3, 4) gives 25, where the magnitude is
// 5.
inline float Vector2_get_sqrMagnitude(Vector2* self, const ZarvikMethod*)
{
    return self->x * self->x + self->y * self->y;
}
inline float Vector2_SqrMagnitude(ZarvikObject*, Vector2 a, const ZarvikMethod*)
{
    return a.x * a.x + a.y * a.y;
}
inline Vector2 Vector2_get_zero(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 0.0f};
}
inline Vector2 Vector2_get_one(ZarvikObject*, const ZarvikMethod*)
{
    return {1.0f, 1.0f};
}
inline Vector2 Vector2_get_up(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 1.0f};
}
inline Vector2 Vector2_op_Addition(ZarvikObject*, Vector2 a, Vector2 b, const ZarvikMethod*)
{
    return {a.x + b.x, a.y + b.y};
}
inline Vector2 Vector2_op_Subtraction(ZarvikObject*, Vector2 a, Vector2 b, const ZarvikMethod*)
{
    return {a.x - b.x, a.y - b.y};
}
inline Vector2 Vector2_op_UnaryNegation(ZarvikObject*, Vector2 a, const ZarvikMethod*)
{
    return {-a.x, -a.y};
}
inline Vector2 Vector2_op_Multiply(ZarvikObject*, Vector2 a, float d, const ZarvikMethod*)
{
    return {a.x * d, a.y * d};
}
inline Vector2 Vector2_op_MultiplyScalarFirst(ZarvikObject*, float d, Vector2 a, const ZarvikMethod*)
{
    return {a.x * d, a.y * d};
}
inline Vector2 Vector2_op_Division(ZarvikObject*, Vector2 a, float d, const ZarvikMethod*)
{
    // A d of zero raises nothing; the floating-point division gives an infinity, or NaN for a zero
    // component.
    return {a.x / d, a.y / d};
}
// Two comparisons, not one negated: a NaN makes both false.
inline bool Vector2_op_Equality(ZarvikObject*, Vector2 a, Vector2 b, const ZarvikMethod*)
{
    // Compares the squared distance, so no root is needed. Vectors 5e-6 apart give 2.5e-11 and
    // count as equal; 2e-5 apart give 4e-10 and do not. Equality is therefore not transitive along
    // a chain of close vectors.
    return Vector2_SqrMagnitude(nullptr, Vector2_op_Subtraction(nullptr, a, b, nullptr), nullptr) <
           kVectorEqualityTolerance;
}
inline bool Vector2_op_Inequality(ZarvikObject*, Vector2 a, Vector2 b, const ZarvikMethod*)
{
    // A squared distance exactly at the tolerance counts as different. Two equal infinities
    // subtract to NaN, so they are neither equal nor unequal.
    return Vector2_SqrMagnitude(nullptr, Vector2_op_Subtraction(nullptr, a, b, nullptr), nullptr) >=
           kVectorEqualityTolerance;
}
// z is dropped, so a Vector3 that goes through Vector2 and back returns with z 0.
inline Vector2 Vector2_op_ImplicitFromVector3(ZarvikObject*, Vector3 v, const ZarvikMethod*)
{
    return {v.x, v.y};
}
inline Vector3 Vector2_op_ImplicitToVector3(ZarvikObject*, Vector2 v, const ZarvikMethod*)
{
    return {v.x, v.y, 0.0f};
}

}

#include "scripts/engine/Math/Vector2.bindings.h"
