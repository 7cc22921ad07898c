// KovexEngine.Vector3: x, y and z, laid out as the engine's Vector3f, so a
// pointer to a managed value is a pointer to the native one and internal
// calls read and write it in place. Every operation is managed code; the
// arithmetic is inline, as managed callers in other files inline it.
#pragma once

#include "scripts/engine/Math/Mathf.h"
#include "scripts/engine/Math/ValueSupport.h"

namespace KovexEngine
{
// The three floats must stay consecutive and in this order, because the index access and Equals
// step through them from x as an array.
struct Vector3
{
    float x, y, z;
    static inline ZarvikClass* zarvik_class;
};

// Compile-time constants for C++ code; this one holds the same value as Vector3_get_up.
inline constexpr Vector3 kVector3Up = {0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kVector3Forward = {0.0f, 0.0f, 1.0f};

// Exact component equality, for C++ callers and tests (the managed == has a
// tolerance: Vector3_op_Equality).
inline bool operator==(const Vector3& a, const Vector3& b)
{
    // By the rules of float comparison, +0 equals -0 and a vector with a NaN is not equal even to
    // itself.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline void Vector3_ctor(Vector3* self, float x, float y, float z, const ZarvikMethod*)
{
    *self = {x, y, z};
}
// Leaves no old z behind: it is set to 0.
inline void Vector3_ctorXY(Vector3* self, float x, float y, const ZarvikMethod*)
{
    *self = {x, y, 0.0f};
}
// Each component moves the same fraction of its own distance: from (0, 0, 0) to (4, 8, 0) with t
// 0.5 gives (2, 4, 0).
inline Vector3 Vector3_Lerp(ZarvikObject*, Vector3 a, Vector3 b, float t, const ZarvikMethod*)
{
    MathfClassInit();
    // A t outside 0 to 1 is brought to the nearer end, so the function interpolates but does not
    // extrapolate.
    t = Mathf_Clamp01(nullptr, t, nullptr);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline Vector3 Vector3_Scale(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// Changes the vector in place, where Vector3_Scale returns a new one.
inline void Vector3_ScaleBy(Vector3* self, Vector3 scale, const ZarvikMethod*)
{
    self->x *= scale.x;
    self->y *= scale.y;
    self->z *= scale.z;
}
inline Vector3 Vector3_Cross(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    // The order of the arguments matters: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), and swapping
    // them gives (0, 0, -1). Parallel vectors give zero.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline int32_t Vector3_GetHashCode(Vector3* self, const ZarvikMethod*)
{
    // y shifts left and z shifts right by two, so the same numbers in another order usually give
    // another hash. The right shift is signed and keeps the sign of z's pattern.
    return FloatHash(self->x) ^ HashShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2);
}
inline float Vector3_Magnitude(ZarvikObject*, Vector3 a, const ZarvikMethod*)
{
    MathfClassInit();
    return Mathf_Sqrt(nullptr, a.x * a.x + a.y * a.y + a.z * a.z, nullptr);
}
inline float Vector3_get_magnitude(Vector3* self, const ZarvikMethod*)
{
    return Vector3_Magnitude(nullptr, *self, nullptr);
}
// No square root, which is enough for comparing lengths and is what == and != test against their
// squared tolerance.
inline float Vector3_SqrMagnitude(ZarvikObject*, Vector3 a, const ZarvikMethod*)
{
    return a.x * a.x + a.y * a.y + a.z * a.z;
}
inline float Vector3_get_sqrMagnitude(Vector3* self, const ZarvikMethod*)
{
    return Vector3_SqrMagnitude(nullptr, *self, nullptr);
}
// Longer than 1e-5: v / |v|; otherwise (a NaN length too) zero.
inline Vector3 Vector3_Normalize(ZarvikObject*, Vector3 value, const ZarvikMethod*)
{
    // Taken once and used for both the test and the three divisions: (0, 3, 4) has length 5 and
    // becomes (0, 0.6, 0.8).
    const float length = Vector3_Magnitude(nullptr, value, nullptr);
    // The test also keeps a zero length from being a divisor. Written as greater-than, it is false
    // for NaN, which sends that case to the zero vector.
    if (length > kNormalizeEpsilon)
        return {value.x / length, value.y / length, value.z / length};
    return {0.0f, 0.0f, 0.0f};
}
inline Vector3 Vector3_get_normalized(Vector3* self, const ZarvikMethod*)
{
    return Vector3_Normalize(nullptr, *self, nullptr);
}
// For two unit vectors this is the cosine of the angle between them, which is how Vector3_Angle
// uses it.
inline float Vector3_Dot(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float Vector3_Distance(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    MathfClassInit();
    // Only the length of the difference matters, so swapping a and b gives the same distance.
    const Vector3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return Mathf_Sqrt(nullptr, d.x * d.x + d.y * d.y + d.z * d.z, nullptr);
}
// a < b ? a : b per component, so a tie or a NaN takes b's component.
inline Vector3 Vector3_Min(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    return {Mathf_Min(nullptr, a.x, b.x, nullptr), Mathf_Min(nullptr, a.y, b.y, nullptr),
            Mathf_Min(nullptr, a.z, b.z, nullptr)};
}
// Works per component, so the result may equal neither argument: (1, 5, 0) and (4, 2, 0) give (4,
// 5, 0).
inline Vector3 Vector3_Max(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    return {Mathf_Max(nullptr, a.x, b.x, nullptr), Mathf_Max(nullptr, a.y, b.y, nullptr),
            Mathf_Max(nullptr, a.z, b.z, nullptr)};
}
inline Vector3 Vector3_get_zero(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 0.0f, 0.0f};
}
inline Vector3 Vector3_get_one(ZarvikObject*, const ZarvikMethod*)
{
    return {1.0f, 1.0f, 1.0f};
}
// Forward is +z, up is +y and right is +x; back, down and left are their negatives.
inline Vector3 Vector3_get_forward(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 0.0f, 1.0f};
}
inline Vector3 Vector3_get_back(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 0.0f, -1.0f};
}
inline Vector3 Vector3_get_up(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, 1.0f, 0.0f};
}
inline Vector3 Vector3_get_down(ZarvikObject*, const ZarvikMethod*)
{
    return {0.0f, -1.0f, 0.0f};
}
inline Vector3 Vector3_get_left(ZarvikObject*, const ZarvikMethod*)
{
    return {-1.0f, 0.0f, 0.0f};
}
inline Vector3 Vector3_get_right(ZarvikObject*, const ZarvikMethod*)
{
    return {1.0f, 0.0f, 0.0f};
}
inline Vector3 Vector3_op_Addition(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 Vector3_op_Subtraction(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 Vector3_op_UnaryNegation(ZarvikObject*, Vector3 a, const ZarvikMethod*)
{
    return {-a.x, -a.y, -a.z};
}
inline Vector3 Vector3_op_Multiply(ZarvikObject*, Vector3 a, float d, const ZarvikMethod*)
{
    return {a.x * d, a.y * d, a.z * d};
}
inline Vector3 Vector3_op_Division(ZarvikObject*, Vector3 a, float d, const ZarvikMethod*)
{
    // Division by zero raises nothing: components become infinite, or NaN where they were zero.
    return {a.x / d, a.y / d, a.z / d};
}
// Two comparisons, not one negated: a NaN makes both false.
inline bool Vector3_op_Equality(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    // The tolerance applies to the squared length of the whole difference, not to each component.
    // A difference of 8e-6 on x alone gives 6.4e-11 and passes; the same on both x and y gives
    // 1.28e-10 and fails.
    return Vector3_SqrMagnitude(nullptr, Vector3_op_Subtraction(nullptr, a, b, nullptr), nullptr) <
           kVectorEqualityTolerance;
}
inline bool Vector3_op_Inequality(ZarvikObject*, Vector3 a, Vector3 b, const ZarvikMethod*)
{
    // Uses the same squared distance with the opposite comparison, so for numbers other than NaN
    // exactly one of == and != is true. Both must keep the same tolerance.
    return Vector3_SqrMagnitude(nullptr, Vector3_op_Subtraction(nullptr, a, b, nullptr), nullptr) >=
           kVectorEqualityTolerance;
}

}

#include "scripts/engine/Math/Vector3.bindings.h"
