// Quaternion and Matrix4x4 constructions for scripts, the native curve and
// gradient behind the managed AnimationCurve and Gradient, and the native
// block of a RectOffset (four ints, left, right, top and bottom). Rotation
// order 4 (z, then x, then y) is the one scripts see everywhere. The bodies
// are declared from their tables in ManagedNativeEntries.h; the math belongs
// to Runtime/Core/Math.
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/QuaternionConversions.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ManagedNativeEntries.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "platform/zarvik/Layout.h"

namespace
{
constexpr float kAxisEpsilon = 1e-6f;
constexpr float kNormalizeEpsilon = 1e-5f;

// q / |q|, or the identity when q is shorter than 1e-5.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < kNormalizeEpsilon)
        return Quaternionf::identity();
    return q / length;
}

// The native block in the managed object's first (pointer) field.
template <class T>
T*& NativeBlockField(ScriptingObjectPtr self)
{
    return *static_cast<T**>(zarvik_box_data(CheckedPointer(self)));
}

// A missing block raises NullReferenceException "GetRef".
template <class T>
T& NativeBlock(ScriptingObjectPtr self)
{
    T* block = NativeBlockField<T>(self);
    if (block == nullptr)
        RaiseNullReferenceException("GetRef");
    return *block;
}
}

void Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis, Quaternionf* value)
{
    const float length = Magnitude(*axis);
    if (!(length > kAxisEpsilon))
    {
        *value = Quaternionf::identity();
        return;
    }
    const float half = angle / 360.0f * 2.0f * 3.1415927f * 0.5f;
    const float s = std::sin(half);
    *value = Quaternionf(axis->x / length * s, axis->y / length * s, axis->z / length * s, std::cos(half));
}

void Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up, Quaternionf* value)
{
    Quaternionf result = Quaternionf::identity();
    if (!LookRotationToQuaternion(*forward, *up, &result))
    {
        const float length = Magnitude(*forward);
        if (length > kNormalizeEpsilon)
        {
            Matrix3x3f rotation;
            FromToRotation(Vector3f(0.0f, 0.0f, 1.0f), *forward / length, rotation);
            result = MatrixToQuaternion(rotation);
        }
        else
        {
            LogString("Look rotation viewing vector is zero");
            result = Quaternionf::identity();
        }
    }
    *value = result;
}

void Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* value)
{
    *value = QuaternionSlerp(*a, *b, std::clamp(t, 0.0f, 1.0f));
}

// The conjugate: the sign bits of x, y and z flipped.
void Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* rotation, Quaternionf* value)
{
    *value = Quaternionf(-rotation->x, -rotation->y, -rotation->z, rotation->w);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* value)
{
    *value = QuaternionToEuler(NormalizedOrIdentity(*rotation), kRotationOrderZXY);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* value)
{
    *value = EulerToQuaternion(*euler, kRotationOrderZXY);
}

// The angle is 2 acos(w) of the normalised quaternion; w is held to [-1, 1]
// first, as rounding in the normalisation can push it past 1, which would
// make both the angle and the axis NaN.
void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf* rotation, Vector3f* axis, float* angle)
{
    const Quaternionf q = NormalizedOrIdentity(*rotation);
    const float w = std::clamp(q.w, -1.0f, 1.0f);
    *angle = 2.0f * std::acos(w);
    if (std::fabs(*angle) <= kAxisEpsilon)
    {
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
        return;
    }
    const float s = 1.0f / std::sqrt(1.0f - w * w);
    *axis = Vector3f(q.x * s, q.y * s, q.z * s);
}

// A singular matrix gives the zero matrix.
void Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f* matrix, Matrix4x4f* value)
{
    const Matrix4x4f copy = *matrix;
    Matrix4x4f::InvertFull(copy, *value);
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale,
                                        Matrix4x4f* value)
{
    value->SetTRS(*position, *rotation, *scale);
}

// The keys are copied in array order; invalid keys (time or value infinite
// or NaN) are dropped and the rest sorted by time.
void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurve* curve = KOVEX_NEW(AnimationCurve, MemLabel::ScriptingNativeRuntime)();
    NativeBlockField<AnimationCurve>(self) = curve;
    if (keys == nullptr)
        return;
    const auto* first = reinterpret_cast<const Keyframe*>(zarvik_array_data(keys));
    curve->Assign(first, first + keys->max_length);
    curve->StripInvalidKeys();
    curve->InvalidateCache();
    std::sort(curve->begin(), curve->end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve->InvalidateCache();
}

// The field is cleared, where a field left holding the freed block was
// freed again: the finaliser still runs after an explicit Cleanup (the
// collector's thread then freeing it a second time, at any moment up to the
// program's exit), and a later call would read freed memory.
void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    AnimationCurve*& curve = NativeBlockField<AnimationCurve>(self);
    if (curve != nullptr)
        KOVEX_DELETE(curve, MemLabel::ScriptingNativeRuntime);
    curve = nullptr;
}

float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time)
{
    return NativeBlock<AnimationCurve>(self).Evaluate(time);
}

void Gradient_CUSTOM_Init(ScriptingObjectPtr self)
{
    NativeBlockField<Gradient>(self) = KOVEX_NEW(Gradient, MemLabel::ScriptingNativeRuntime)();
}

// Cleared for the same reason as the curve's.
void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    Gradient*& gradient = NativeBlockField<Gradient>(self);
    if (gradient != nullptr)
        KOVEX_DELETE(gradient, MemLabel::ScriptingNativeRuntime);
    gradient = nullptr;
}

void RectOffset_CUSTOM_Init(ScriptingObjectPtr self)
{
    NativeBlockField<RectOffset>(self) = KOVEX_NEW(RectOffset, MemLabel::ScriptingNativeRuntime)();
}

// Cleared for the same reason as the curve's.
void RectOffset_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    RectOffset*& offset = NativeBlockField<RectOffset>(self);
    if (offset != nullptr)
        KOVEX_DELETE(offset, MemLabel::ScriptingNativeRuntime);
    offset = nullptr;
}

int32_t RectOffset_Get_Custom_PropLeft(ScriptingObjectPtr self)
{
    return NativeBlock<RectOffset>(self).left;
}

void RectOffset_Set_Custom_PropLeft(ScriptingObjectPtr self, int32_t value)
{
    NativeBlock<RectOffset>(self).left = value;
}

int32_t RectOffset_Get_Custom_PropRight(ScriptingObjectPtr self)
{
    return NativeBlock<RectOffset>(self).right;
}

void RectOffset_Set_Custom_PropRight(ScriptingObjectPtr self, int32_t value)
{
    NativeBlock<RectOffset>(self).right = value;
}

int32_t RectOffset_Get_Custom_PropTop(ScriptingObjectPtr self)
{
    return NativeBlock<RectOffset>(self).top;
}

void RectOffset_Set_Custom_PropTop(ScriptingObjectPtr self, int32_t value)
{
    NativeBlock<RectOffset>(self).top = value;
}

int32_t RectOffset_Get_Custom_PropBottom(ScriptingObjectPtr self)
{
    return NativeBlock<RectOffset>(self).bottom;
}

void RectOffset_Set_Custom_PropBottom(ScriptingObjectPtr self, int32_t value)
{
    NativeBlock<RectOffset>(self).bottom = value;
}

// The sums wrap as the managed int arithmetic does.
int32_t RectOffset_Get_Custom_PropHorizontal(ScriptingObjectPtr self)
{
    const RectOffset& offset = NativeBlock<RectOffset>(self);
    return static_cast<int32_t>(static_cast<uint32_t>(offset.left) + static_cast<uint32_t>(offset.right));
}

int32_t RectOffset_Get_Custom_PropVertical(ScriptingObjectPtr self)
{
    const RectOffset& offset = NativeBlock<RectOffset>(self);
    return static_cast<int32_t>(static_cast<uint32_t>(offset.top) + static_cast<uint32_t>(offset.bottom));
}
