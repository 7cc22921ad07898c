// What the math value types share: the hash of one float component, the
// float equality of Equals(object) and the index error with its fixed
// message. Everything here runs on every component access, so it is inline.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/zarvik/ManagedCode.h"

namespace KovexEngine
{
// The squared-distance tolerance of the vectors' == and != (and of Bounds):
// 1e-5 x 1e-5 rounded to single precision, one step below 1e-10f.
inline constexpr float kVectorEqualityTolerance = 9.99999944e-11f;
static_assert(std::bit_cast<uint32_t>(kVectorEqualityTolerance) == 0x2EDBE6FEu);
static_assert(std::bit_cast<uint32_t>(1e-10f) == 0x2EDBE6FFu);
// Vectors shorter than this normalise to zero (also Ray and Plane).
inline constexpr float kNormalizeEpsilon = 1e-5f;
inline constexpr float kRadiansToDegrees = 57.29578f;
inline constexpr float kDegreesToRadians = 0.017453292f;

// A component's 32-bit pattern read as a signed integer: +0 and -0 differ.
inline int32_t FloatHash(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// h << n as the managed code computes it: the bits move, the sign bit may be
// lost (the shift is done unsigned, which is the same pattern).
inline int32_t HashShiftLeft(int32_t hash, int count)
{
    return static_cast<int32_t>(static_cast<uint32_t>(hash) << count);
}

// Float equality of Equals(object): NaN equals NaN, +0 equals -0.
inline bool FloatEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// IndexOutOfRangeException carrying the type's fixed message.
[[noreturn]] inline void RaiseValueIndexError(const char* message)
{
    ZarvikRaiseException(
        zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "IndexOutOfRangeException", message));
}

// Component index of a value type whose components are consecutive floats;
// any other index (negative included) raises with the type's message, and
// nothing is written.
inline float& FloatComponent(float* first, int32_t index, int32_t count, const char* message)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count))
        RaiseValueIndexError(message);
    return first[index];
}

// The boxed value of exactly this value type inside other, or null.
template <class T>
inline const T* UnboxExactly(ZarvikObject* other)
{
    if (other == nullptr || other->klass != T::zarvik_class)
        return nullptr;
    return static_cast<const T*>(zarvik_object_unbox(other));
}

// Equals(object) of a value type of count consecutive float components.
template <class T>
inline bool BoxedFloatsEqual(const T* self, ZarvikObject* other, int count)
{
    const T* that = UnboxExactly<T>(other);
    if (that == nullptr)
        return false;
    const auto* a = reinterpret_cast<const float*>(self);
    const auto* b = reinterpret_cast<const float*>(that);
    for (int i = 0; i < count; ++i)
        if (!FloatEquals(a[i], b[i]))
            return false;
    return true;
}

// The messages of the index errors (Vector3's is also Color's).
inline constexpr const char* kVector2IndexMessage = "Invalid Vector2 index!";
inline constexpr const char* kVector3IndexMessage = "Invalid Vector3 index!";
inline constexpr const char* kVector4IndexMessage = "Invalid Vector4 index!";
inline constexpr const char* kMatrixIndexMessage = "Invalid matrix index!";
}
